// The on-screen keyboard: a full-screen modal editor for a name or a number,
// driven by its own button handler.
#pragma once

#include "core/buttons.h"
#include "gui/gui_object.h"

using GuiKeyboardDoneCallback = void (*)(GuiObject* obj, void* data);

enum KeyboardType : uint8_t { KEYBOARD_ALPHA = 0, KEYBOARD_NUM = 1, KEYBOARD_SPECIAL = 2 };

struct GuiKeyboard : GuiObject {
    uint8_t last_row;
    uint8_t last_col;
    uint8_t lastchar;  // the current key; 0 none
    char* text;        // the caller's buffer
    int32_t max_size;  // longest text (letters), largest value (numbers)
    uint8_t flags;     // bit 0 capitals, bit 1 key cursor shown
    uint8_t layout;
    ButtonListener action;
    GuiKeyboardDoneCallback CallBack;
    void* cb_data;  // the address of an int result (1 done, 0 Exit), or none
};

// `text` must hold max_size + 1 bytes for the letter layout (a longer text is
// cut to max_size), or the decimal digits of max_size for the number layout.
// The done callback must remove the keyboard.
GuiObject* GUI_CreateKeyboard(GuiKeyboard* obj, KeyboardType type, char* text, int32_t max_size,
                              GuiKeyboardDoneCallback CallBack, void* cb_data);
void GUI_DrawKeyboard(GuiObject* obj);
// A touch screen would pick a key here; this transmitter has none.
int GUI_TouchKeyboard(GuiObject* obj, const GuiPoint* point, int8_t press_type);
