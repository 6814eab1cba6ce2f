// Button events: press, long press, repeat and release, offered to a chain of
// handlers. A handler that takes an event stops it from reaching the handlers
// behind it; a release goes only to the handler that took the press.
#pragma once

#include <cstdint>

// Button numbers; button n is bit n - 1 of the ScanButtons() mask.
enum ButtonNumber : uint8_t {
    BUT_NONE = 0,
    BUT_TRIM_LV_NEG,  // "TRIMLV-"
    BUT_TRIM_LV_POS,
    BUT_TRIM_RV_NEG,
    BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG,
    BUT_TRIM_LH_POS,
    BUT_TRIM_RH_NEG,
    BUT_TRIM_RH_POS,
    BUT_TRIM_L_NEG,  // "TRIM_L-"
    BUT_TRIM_L_POS,
    BUT_TRIM_R_NEG,
    BUT_TRIM_R_POS,
    BUT_LEFT,   // 13
    BUT_RIGHT,  // 14
    BUT_DOWN,   // 15
    BUT_UP,     // 16
    BUT_ENTER,  // 17
    BUT_EXIT,   // 18
    BUT_LAST,
};

// The ScanButtons() bit of button n; 0 for none and for numbers past the mask
// (a trim record may name any byte).
constexpr uint32_t CHAN_ButtonMask(unsigned button) {
    return (button >= 1 && button <= 32) ? 1u << (button - 1) : 0;
}

constexpr uint32_t BUTTON_NAV_MASK = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                                     CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) |
                                     CHAN_ButtonMask(BUT_ENTER) | CHAN_ButtonMask(BUT_EXIT);
constexpr uint32_t BUTTON_LR_ENTER_MASK =
    CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) | CHAN_ButtonMask(BUT_ENTER);
constexpr uint32_t BUTTON_UD_ENTER_MASK =
    CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_ENTER);
constexpr uint32_t BUTTON_ENTER_ONLY_MASK = CHAN_ButtonMask(BUT_ENTER);
static_assert(BUTTON_NAV_MASK == 0x3F000 && BUTTON_LR_ENTER_MASK == 0x13000 &&
                  BUTTON_UD_ENTER_MASK == 0x1C000 && BUTTON_ENTER_ONLY_MASK == 0x10000,
              "the masks callers are documented with");

// Event flags; a subscription uses the same bits.
enum ButtonFlags : uint8_t {
    BUTTON_PRESS = 0x01,
    BUTTON_RELEASE = 0x02,
    BUTTON_LONGPRESS = 0x04,      // held over 500 ms, then every 100 ms
    BUTTON_HAD_LONGPRESS = 0x40,  // on a release that ends a long press (0x42)
    BUTTON_PRIORITY = 0x80,       // subscription only: head of the chain
};

// Non-zero: the event is taken.
using ButtonCallback = int (*)(uint32_t buttons, uint8_t flags, void* data);

// One registration; the registering module owns the memory, which must stay
// valid while it is registered.
struct ButtonListener {
    uint32_t mask;
    uint8_t flags;
    ButtonCallback callback;
    void* data;
    ButtonListener* next;
};

// Back to power-on: empty chain, no hold in progress.
void BUTTON_Init();
// Links `listener` (moving it if already linked): at the head with
// BUTTON_PRIORITY, else at the tail. Returns 1.
int BUTTON_RegisterCallback(ButtonListener* listener, uint32_t mask, uint8_t flags, ButtonCallback callback,
                            void* data);
void BUTTON_UnregisterCallback(ButtonListener* listener);
// No further long-press events until the buttons are released and pressed again.
void BUTTON_InterruptLongPress();
// Scans the buttons and dispatches what changed; once per event-loop pass.
void BUTTON_Handler();
// Called on every reported press before the listeners (app/ binds the
// backlight dimmer); nullptr: nothing.
void BUTTON_SetPressHook(void (*hook)());
