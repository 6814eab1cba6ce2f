// The window's keyboard and mouse as the transmitter's controls: which key
// presses which button, moves which stick or knob, flips which switch, and
// the mouse as the touch panel. Pure, so it is tested without a window; the
// window hands it the toolkit's key codes and event text.
#pragma once

#include <array>
#include <cstdint>

// The toolkit's key codes (X keysyms) for the keys that are not characters.
inline constexpr int KEY_ESCAPE = 0xff1b;
inline constexpr int KEY_ENTER = 0xff0d;
inline constexpr int KEY_KP_ENTER = 0xff8d;
inline constexpr int KEY_LEFT = 0xff51;
inline constexpr int KEY_UP = 0xff52;
inline constexpr int KEY_RIGHT = 0xff53;
inline constexpr int KEY_DOWN = 0xff54;

inline constexpr int KEYMAP_NUM_BUTTONS = 18;

// Index = button bit. Letters are the shifted (trim) keys; 13 is Return.
// clang-format off
inline constexpr std::array<uint16_t, KEYMAP_NUM_BUTTONS + 1> keymap = {
    'A', 'Q', 'D', 'E', 'S', 'W', 'F', 'R', 'G', 'T', 'H', 'Y',
    KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_UP, 13, KEY_ESCAPE, 0};
// clang-format on

// What a key that is not a button does.
struct KeyAction {
    enum Kind : uint8_t { NONE, ANALOG, SWITCH, POWER } kind;
    uint8_t target;  // analog input 1..8, or the EmuSwitch
    int8_t step;     // analog: +1 / -1 position
};

// Button bit 0..17 for a key, or -1. With Shift a lower-case letter counts as
// its capital; the toolkit's Enter key codes count as Return.
int KEYMAP_GetButton(int key, bool shift);
// The effect of a plain key (the toolkit's key code, letters in lower case).
KeyAction KEYMAP_Action(int key);

// Forgets which key holds which button (the window is new).
void KEYMAP_Init();
// A key went down: presses its button (looked up by the event text's first
// character, then by the key code) or acts on the controls.
void KEYMAP_KeyDown(int key, const char* text, bool shift);
// A key went up: releases the button that key pressed. Decided by the key
// code alone, case-folded, because the toolkit's text on a release is that
// of the last key typed, not of the key released.
void KEYMAP_KeyUp(int key);
// The window lost the keyboard: no key is held any more.
void KEYMAP_ReleaseAll();

// The mouse over the window as the touch panel: (x, y) are window pixels, the
// display box starts at row image_ypos and is w x h.
void KEYMAP_MouseDown(int x, int y, int image_ypos, int w, int h);
void KEYMAP_MouseUp();
