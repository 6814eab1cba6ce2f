// List boxes: a plain list of strings with its own highlighted entry, moved
// by its own button handler.
#pragma once

#include "core/buttons.h"
#include "core/label_desc.h"
#include "gui/gui_object.h"
#include "gui/scrollbar.h"

using GuiListboxStrCallback = const char* (*)(uint8_t idx, void* data);
using GuiListboxSelectCallback = void (*)(GuiObject* obj, uint16_t selected, void* data);

// Picks the key pair that moves the highlight; it counts only for boxes made with a style record.
enum { LISTBOX_KEY_UPDOWN = 0, LISTBOX_KEY_RIGHTLEFT = 1 };

// The rows shown run from cur_pos to cur_pos + entries_per_page - 1. Key steps that leave this
// range move cur_pos and the scrollbar together.
struct GuiListbox : GuiObject {
    LabelDesc desc;
    // Row height in units, measured from the font at creation and never 0.
    uint8_t text_height;
    // Lowered to item_count when the whole list fits, so no row is drawn without an entry.
    uint8_t entries_per_page;
    uint8_t item_count;
    uint8_t cur_pos;  // first entry shown
    // Signed because -1 means no selection.
    int16_t selected;
    GuiScrollbar scrollbar;
    GuiListboxStrCallback string_cb;
    // Runs when the highlight moves, and on Enter if longpress_cb is null.
    GuiListboxSelectCallback select_cb;
    // Runs on Enter and on a long touch of the highlighted entry.
    GuiListboxSelectCallback longpress_cb;
    void* cb_data;
    uint8_t style_default;  // made without a style record
    uint8_t key_style;
    ButtonListener action;
};

GuiObject* GUI_CreateListBoxPlateText(GuiListbox* obj, uint16_t x, uint16_t y, uint16_t width,
                                      uint16_t height, int item_count, int16_t selected,
                                      const LabelDesc* desc, uint8_t key_style,
                                      GuiListboxStrCallback string_cb, GuiListboxSelectCallback select_cb,
                                      GuiListboxSelectCallback longpress_cb, void* data);
GuiObject* GUI_CreateListBox(GuiListbox* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             int item_count, int16_t selected, GuiListboxStrCallback string_cb,
                             GuiListboxSelectCallback select_cb, GuiListboxSelectCallback longpress_cb,
                             void* data);
void GUI_ListBoxSelect(GuiListbox* obj, uint16_t selected);
void GUI_DrawListbox(GuiObject* obj, bool redraw_all);
int GUI_TouchListbox(GuiObject* obj, const GuiPoint* point, int8_t long_press);
