// Labels: static or callback text, pressable when given a press callback.
// GUI_DrawLabelHelper is the text drawing that buttons, text selectors and
// keyboard keys share.
#pragma once

#include "core/label_desc.h"
#include "gui/gui_object.h"

// The text to show; `data` is the widget's callback data.
using GuiStrCallback = const char* (*)(GuiObject* obj, const void* data);
// press_type: GUI_TOUCH_PRESS or GUI_TOUCH_RELEASE.
using GuiLabelPressCallback = void (*)(GuiObject* obj, int8_t press_type, const void* data);

struct GuiLabel : GuiObject {
    LabelDesc desc;
    GuiStrCallback strCallback;  // none: cb_data is the text itself
    GuiLabelPressCallback pressCallback;
    const void* cb_data;
};

GuiObject* GUI_CreateLabelBox(GuiLabel* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const LabelDesc* desc, GuiStrCallback strCallback,
                              GuiLabelPressCallback pressCallback, const void* data);
void GUI_DrawLabel(GuiObject* obj);
int GUI_TouchLabel(GuiObject* obj, const GuiPoint* point, int8_t press_type);
void GUI_SetLabelDesc(GuiLabel* obj, const LabelDesc* desc);

// Draws `text` at (x, y) in the current font; a size of 0 is the text's own.
// A selected label (style neither fill nor inverted) and every inverted one
// get the marker character in front instead of a cleared box.
void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char* text,
                         const LabelDesc* desc, bool is_selected);

// The marker character in front of selected texts and pressed keys.
constexpr uint32_t GUI_MARKER_CHAR = 28;
