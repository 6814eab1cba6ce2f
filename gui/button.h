// Buttons: selectable text that acts when Enter is released on it.
#pragma once

#include "gui/gui_object.h"
#include "gui/label.h"

using GuiButtonCallback = void (*)(GuiObject* obj, const void* data);

// The size record of a button kind; kind 0 (text) is 1 x 1 with no image.
struct GuiButtonSize {
    uint16_t width, height;
};

enum { BUTTON_KIND_TEXT = 0 };

struct GuiButton : GuiObject {
    LabelDesc desc;
    const GuiButtonSize* image;  // the kind's size record, or none
    GuiStrCallback strCallback;  // none: cb_data is the text itself
    GuiButtonCallback CallBack;
    const void* cb_data;
    uint8_t enable;
};

GuiObject* GUI_CreateButton(GuiButton* obj, uint16_t x, uint16_t y, unsigned kind, GuiStrCallback strCallback,
                            GuiButtonCallback CallBack, const void* data);
GuiObject* GUI_CreateButtonPlateText(GuiButton* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                     const LabelDesc* desc, GuiStrCallback strCallback,
                                     GuiButtonCallback CallBack, const void* data);
void GUI_DrawButton(GuiObject* obj);
void GUI_ButtonEnable(GuiObject* obj, bool enable);
bool GUI_IsButtonEnabled(GuiObject* obj);
uint16_t GUI_ButtonWidth(unsigned kind);
uint16_t GUI_ButtonHeight(unsigned kind);
