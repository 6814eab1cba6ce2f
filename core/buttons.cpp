#include "core/buttons.h"

#include "hal/clock.h"
#include "hal/inputs.h"

namespace {
void no_hook() {}
void (*press_hook)() = no_hook;
constexpr uint32_t LONGPRESS_FIRST_MS = 500;
constexpr uint32_t LONGPRESS_REPEAT_MS = 100;

ButtonListener* buttonHEAD;
ButtonListener* buttonPressed;  // took the last press: the only one offered its release
uint8_t interrupt_longpress;

uint32_t last_buttons;
uint32_t last_buttons_pressed;
uint32_t long_press_at;
uint8_t longpress_release;

void exec_callbacks(uint32_t buttons, uint8_t flags) {
    for (ButtonListener* l = buttonHEAD; l;) {
        // A callback may unlink itself (a keyboard finishing, a dialog
        // closing): take the link first so the walk goes on safely.
        ButtonListener* next = l->next;
        const bool wanted =
            (l->mask & buttons) && (l->flags & flags) && (!(flags & BUTTON_RELEASE) || l == buttonPressed);
        if (wanted && l->callback(buttons, flags, l->data)) {
            if (flags & BUTTON_PRESS) buttonPressed = l;
            return;
        }
        l = next;
    }
}
}  // namespace

void BUTTON_Init() {
    buttonHEAD = nullptr;
    buttonPressed = nullptr;
    interrupt_longpress = 0;
    last_buttons = 0;
    last_buttons_pressed = 0;
    long_press_at = 0;
    longpress_release = 0;
}

void BUTTON_UnregisterCallback(ButtonListener* listener) {
    if (!listener) return;
    for (ButtonListener** p = &buttonHEAD; *p; p = &(*p)->next) {
        if (*p == listener) {
            *p = listener->next;
            listener->next = nullptr;
            break;
        }
    }
    // Its record may be reused for another widget: no stale release for it.
    if (buttonPressed == listener) buttonPressed = nullptr;
}

int BUTTON_RegisterCallback(ButtonListener* listener, uint32_t mask, uint8_t flags, ButtonCallback callback,
                            void* data) {
    const ButtonListener* pressed = buttonPressed;
    BUTTON_UnregisterCallback(listener);
    if (pressed == listener) buttonPressed = listener;  // a move keeps the hold's owner
    if (flags & BUTTON_PRIORITY) {
        listener->next = buttonHEAD;
        buttonHEAD = listener;
    } else {
        ButtonListener** p = &buttonHEAD;
        while (*p) p = &(*p)->next;
        *p = listener;
        listener->next = nullptr;
    }
    listener->mask = mask;
    listener->flags = flags;
    listener->callback = callback;
    listener->data = data;
    return 1;
}

void BUTTON_SetPressHook(void (*hook)()) { press_hook = hook ? hook : no_hook; }

void BUTTON_InterruptLongPress() { interrupt_longpress = 1; }

void BUTTON_Handler() {
    const uint32_t now = CLOCK_getms();
    const uint32_t b = ScanButtons();
    const uint32_t pressed = b & ~last_buttons;
    const uint32_t released = last_buttons & ~b;

    // A button pressed while another is in a long press is not reported.
    if (pressed && !longpress_release) {
        press_hook();
        last_buttons_pressed = pressed;
        long_press_at = now + LONGPRESS_FIRST_MS;
        longpress_release = 0;
        // Reset before the handlers run: one that changes the page or closes
        // a dialog on this press may stop the hold from repeating into what
        // comes next.
        interrupt_longpress = 0;
        exec_callbacks(pressed, BUTTON_PRESS);
    }
    if (released) {
        interrupt_longpress = 0;
        if (longpress_release) {
            exec_callbacks(released, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
            longpress_release = 0;
        } else {
            exec_callbacks(released, BUTTON_RELEASE);
        }
    }
    // Strictly after the deadline, compared as a signed difference so the
    // clock's wrap neither stops nor floods the repeats.
    if (b && b == last_buttons && !interrupt_longpress && CLOCK_Reached(now, long_press_at + 1)) {
        exec_callbacks(last_buttons_pressed, BUTTON_LONGPRESS);
        longpress_release = 1;
        long_press_at += LONGPRESS_REPEAT_MS;
    }
    last_buttons = b;
}
