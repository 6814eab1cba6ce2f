// Rectangles: a filled or outlined box, with an optional draw callback.
#pragma once

#include "core/label_desc.h"
#include "gui/gui_object.h"

using GuiRectCallback = void (*)(GuiObject* obj, const void* data);

// CallBack may be null. When set, it gets cb_data unchanged at the end of every draw, not just the
// first.
struct GuiRect : GuiObject {
    LabelDesc desc;
    GuiRectCallback CallBack;
    const void* cb_data;
};

// A plain rectangle: the same as GUI_CreateRectCB with a null callback and null data.
GuiObject* GUI_CreateRect(GuiRect* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                          const LabelDesc* desc);
GuiObject* GUI_CreateRectCB(GuiRect* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const LabelDesc* desc, GuiRectCallback CallBack, const void* data);
void GUI_DrawRect(GuiObject* obj);
