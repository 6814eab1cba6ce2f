// Scrollable row lists: a window onto rows that the screen builds on demand.
// Only the visible rows exist as objects, in a list of their own; they are
// rebuilt when the selection moves past the top or bottom of the view.
#pragma once

#include "gui/gui_object.h"
#include "gui/scrollbar.h"

// Builds row `absrow` (shown as the relrow-th row) at unit row y; returns the
// number of selectable objects it created.
using GuiRowCallback = int (*)(int absrow, int relrow, int y, void* data);
// The object to select in a built row; col -1: the last one.
using GuiGetObjCallback = GuiObject* (*)(int relrow, int col, void* data);
// Lines that a row takes.
using GuiSizeCallback = int (*)(int absrow, void* data);

constexpr int GUI_MAX_ITEMS = 255;  // what the 8-bit counters hold

struct GuiScrollable : GuiObject {
    uint8_t item_count;
    uint8_t row_height;
    uint8_t num_selectable;
    uint8_t cur_row;
    uint8_t visible_rows;
    uint8_t max_visible_rows;
    GuiObject* head;      // the rows' own object list
    GuiObject* overflow;  // first object of a row built past the bottom (not counted), or none
    GuiScrollbar scrollbar;
    GuiRowCallback row_cb;
    GuiGetObjCallback getobj_cb;
    GuiSizeCallback size_cb;
    void* cb_data;
};

GuiObject* GUI_CreateScrollable(GuiScrollable* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                uint8_t row_height, int item_count, GuiRowCallback row_cb,
                                GuiGetObjCallback getobj_cb, GuiSizeCallback size_cb, void* data);
void GUI_DrawScrollable(GuiObject* obj);
void GUI_RemoveScrollableObjs(GuiObject* obj);
GuiScrollable* GUI_FindScrollableParent(GuiObject* obj);
GuiObject* GUI_ScrollableGetNextSelectable(GuiScrollable* scrollable, GuiObject* obj);
GuiObject* GUI_ScrollableGetPrevSelectable(GuiScrollable* scrollable, GuiObject* obj);
GuiObject* GUI_GetScrollableObj(GuiScrollable* scrollable, int row, int col);
GuiObject* GUI_ShowScrollableRowCol(GuiScrollable* scrollable, int row, int col);
// row_offset: first row x 256 + index among the row's selectable objects.
GuiObject* GUI_ShowScrollableRowOffset(GuiScrollable* scrollable, int row_offset);
// Counts the selectable objects of the rows in view again: a screen that
// shows or hides row objects calls it, so Up and Down follow what is shown.
void GUI_ScrollableRecount(GuiScrollable* scrollable);
int GUI_ScrollableGetObjRowOffset(GuiScrollable* scrollable, GuiObject* obj);
int GUI_ScrollableCurrentRow(GuiScrollable* scrollable);
int GUI_ScrollableVisibleRows(GuiScrollable* scrollable);
