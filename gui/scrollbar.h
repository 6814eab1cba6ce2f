// The scrollbar: a one-unit column showing a list's position.
#pragma once

#include "gui/gui_object.h"

// (owner, position, direction, data) -> new position.
using GuiScrollbarCallback = int (*)(GuiObject* parent, uint8_t pos, int8_t direction, void* data);

struct GuiScrollbar : GuiObject {
    uint8_t state;
    uint8_t num_items;
    uint8_t cur_pos;
    GuiObject* parent;
    GuiScrollbarCallback callback;
    void* cb_data;
};

GuiObject* GUI_CreateScrollbar(GuiScrollbar* obj, uint16_t x, uint16_t y, uint16_t height, uint8_t num_items,
                               GuiObject* parent, GuiScrollbarCallback press_cb, void* data);
void GUI_SetScrollbar(GuiScrollbar* obj, uint8_t pos);
uint8_t GUI_GetScrollbarNumItems(GuiScrollbar* obj);
void GUI_DrawScrollbar(GuiObject* obj);
// No touch screen: the scrollbar only shows the position.
int GUI_TouchScrollbar(GuiObject* obj, const GuiPoint* point, int8_t press_type);

constexpr uint16_t SCROLLBAR_THUMB_HEIGHT = 6;
