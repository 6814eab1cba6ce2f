/*
 * Turns key and mouse events into button bits, stick steps, switch flips and touch coordinates. A
 * key going down is looked up among the buttons first, by its text and then by its code, and
 * reaches the action table only when neither names a button. Each press notes its folded key in
 * `holder`, which key-up searches, so a release finds its button even when the two events look
 * different. The mouse handlers store calibrated coordinates that the SPITouch functions hand out.
 */
#include "emulator/common/keymap.h"

#include <cstring>

#include "emulator/common/emu_inputs.h"
#include "hal/peripherals.h"

namespace {
constexpr int NO_KEY = 0;

// The folded key code that pressed each button, so that its release is found
// whatever text or modifiers the release comes with.
std::array<int, KEYMAP_NUM_BUTTONS> holder;

// Touch panel: mouse state mapped through the calibration (16.16 scales).
uint8_t touch;
uint16_t touch_x, touch_y;
int32_t calibration[4] = {65536, 65536, 0, 0};

bool is_lower(int key) { return key >= 'a' && key <= 'z'; }

// One name for a key however it was typed: letters in upper case, the
// toolkit's Enter keys as Return.
int fold(int key) {
    if (is_lower(key)) return key - 32;
    if (key == KEY_ENTER || key == KEY_KP_ENTER) return 13;
    return key;
}

// The closing 0 of `keymap` ends the scan, so a key of 0 is never found. The index returned is the
// button bit.
int find(int key) {
    for (int i = 0; keymap[i]; i++)
        if (keymap[i] == key) return i;
    return -1;
}

struct ActionEntry {
    char key;
    KeyAction action;
};
// Letters are lower case here while `keymap` holds capitals: a plain 'q' finds no button and steps
// input 2 up, but with Shift it becomes 'Q', button 1, and never gets this far.
constexpr ActionEntry actions[] = {
    {'r', {KeyAction::ANALOG, 1, +1}},
    {'f', {KeyAction::ANALOG, 1, -1}},
    {'q', {KeyAction::ANALOG, 2, +1}},
    {'a', {KeyAction::ANALOG, 2, -1}},
    {'e', {KeyAction::ANALOG, 3, +1}},
    {'d', {KeyAction::ANALOG, 3, -1}},
    {'w', {KeyAction::ANALOG, 4, +1}},
    {'s', {KeyAction::ANALOG, 4, -1}},
    {'t', {KeyAction::ANALOG, 5, +1}},
    {'g', {KeyAction::ANALOG, 5, -1}},
    {'y', {KeyAction::ANALOG, 6, +1}},
    {'h', {KeyAction::ANALOG, 6, -1}},
    {'u', {KeyAction::ANALOG, 7, +1}},
    {'j', {KeyAction::ANALOG, 7, -1}},
    {'i', {KeyAction::ANALOG, 8, +1}},
    {'k', {KeyAction::ANALOG, 8, -1}},
    {'x', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::RUD_DR), 0}},
    {'c', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::ELE_DR), 0}},
    {'v', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::AIL_DR), 0}},
    {'z', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::GEAR), 0}},
    {'b', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::MIX), 0}},
    {'n', {KeyAction::SWITCH, static_cast<uint8_t>(EmuSwitch::FMODE), 0}},
    {'\'', {KeyAction::POWER, 0, 0}},
    {'\\', {KeyAction::POWER, 0, 0}},
};

void press(int button, int key) {
    EMU_SetButton(button, true);
    holder[button] = fold(key);
}

void release(int button) {
    EMU_SetButton(button, false);
    holder[button] = NO_KEY;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A scale of 65536 is 1.0. With scale 32768 and offset 5, pixel 100 becomes 100 * 32768 / 65536 +
// 5 = 55.
uint16_t calibrate(int v, int32_t scale, int32_t offset) {
    // 64 bits: any calibration the firmware stores must not overflow.
    return static_cast<uint16_t>(static_cast<int64_t>(v) * scale / 65536 + offset);
}
}  // namespace

int KEYMAP_GetButton(int key, bool shift) {
    if (shift && is_lower(key)) key -= 32;
    if (key == KEY_ENTER || key == KEY_KP_ENTER) key = 13;
    return key ? find(key) : -1;
}

KeyAction KEYMAP_Action(int key) {
    for (const auto& a : actions)
        if (a.key == key) return a.action;
    return {KeyAction::NONE, 0, 0};
}

// Clears the bookkeeping only; unlike KEYMAP_ReleaseAll it tells the controls nothing about
// buttons.
void KEYMAP_Init() {
    holder.fill(NO_KEY);
    touch = 0;
    touch_x = touch_y = 0;
    calibration[0] = calibration[1] = 65536;
    calibration[2] = calibration[3] = 0;
}

void KEYMAP_KeyDown(int key, const char* text, bool shift) {
    // Unsigned, so a byte above 127 does not turn negative. Null or empty text gives 0, which
    // matches no button.
    const int first = text ? static_cast<unsigned char>(text[0]) : 0;
    int b = KEYMAP_GetButton(first, shift);
    // The arrows and Escape have codes above 0xff that no single text byte can equal, so they are
    // found only by this second lookup.
    if (b < 0) b = KEYMAP_GetButton(key, shift);
    if (b >= 0) {
        press(b, key);
        return;
    }
    if (text && (strcmp(text, "'") == 0 || strcmp(text, "\\") == 0)) {
        EMU_SetPowerDown();
        return;
    }
    const KeyAction a = KEYMAP_Action(key);
    switch (a.kind) {
        case KeyAction::ANALOG: EMU_StepAnalog(a.target, a.step); break;
        case KeyAction::SWITCH: EMU_ToggleSwitch(static_cast<EmuSwitch>(a.target)); break;
        case KeyAction::POWER: EMU_SetPowerDown(); break;
        case KeyAction::NONE: break;
    }
}

void KEYMAP_KeyUp(int key) {
    const int k = fold(key);
    // NO_KEY also marks a free slot in `holder`; without this return a code of 0 would match every
    // button that is not held.
    if (k == NO_KEY) return;
    const int b = find(k);
    if (b >= 0) release(b);
    // Runs through all slots, since one key can hold several buttons if its text changed between
    // presses.
    for (int i = 0; i < KEYMAP_NUM_BUTTONS; i++)
        if (holder[i] == k) release(i);
}

void KEYMAP_ReleaseAll() {
    for (int i = 0; i < KEYMAP_NUM_BUTTONS; i++) release(i);
}

void KEYMAP_MouseDown(int x, int y, int image_ypos, int w, int h) {
    // A point outside the display box counts as its nearest edge pixel: x = w becomes w - 1, and a
    // row above image_ypos becomes 0.
    x = clamp(x, 0, w - 1);
    y = clamp(y - image_ypos, 0, h - 1);
    touch = 1;
    touch_x = calibrate(x, calibration[0], calibration[2]);
    touch_y = calibrate(y, calibration[1], calibration[3]);
}

void KEYMAP_MouseUp() { touch = 0; }

void SPITouch_Init() {}

// Takes effect at the next mouse press; coordinates already stored are not recomputed.
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoff, int32_t yoff) {
    calibration[0] = xscale;
    calibration[1] = yscale;
    calibration[2] = xoff;
    calibration[3] = yoff;
}

int SPITouch_IRQ() { return touch; }

// x fills the low 16 bits and y the high ones: (10, 20) reads as 0x0014000A.
uint32_t SPITouch_GetCoords() { return touch_x | (static_cast<uint32_t>(touch_y) << 16); }
