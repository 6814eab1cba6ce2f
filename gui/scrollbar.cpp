// The scrollbar of scrollables and list boxes.
#include "gui/scrollbar.h"

#include "gui/cell_glyphs.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "hal/display.h"

// Holds a list position and shows it as a one-unit-wide column of character cells. Creation clears
// the whole record and starts at position 0; later positions arrive through the setter, which asks
// for a redraw only when the value changed. Drawing then turns position and item count into the
// row where the thumb starts.
GuiObject* GUI_CreateScrollbar(GuiScrollbar* obj, uint16_t x, uint16_t y, uint16_t height, uint8_t num_items,
                               GuiObject* parent, GuiScrollbarCallback press_cb, void* data) {
    *obj = GuiScrollbar{};
    gui_init_object(obj, x, y, 1, height, GuiType::Scrollbar, 0);
    obj->state = 10;
    obj->num_items = num_items;
    obj->cur_pos = 0;
    obj->parent = parent;
    obj->callback = press_cb;
    obj->cb_data = data;
    return obj;
}

void GUI_SetScrollbar(GuiScrollbar* obj, uint8_t pos) {
    if (obj->cur_pos == pos) return;
    obj->cur_pos = pos;
    _GUI_Redraw(obj);
}

uint8_t GUI_GetScrollbarNumItems(GuiScrollbar* obj) { return obj->num_items; }

// Drawn in character cells (rectangles are not drawn outside a canvas): a
// narrow track over the box with the thumb as full cells.
void GUI_DrawScrollbar(GuiObject* obj) {
    auto* bar = static_cast<GuiScrollbar*>(obj);
    // One item or none leaves nothing to scroll, and the division by num_items - 1 below needs at
    // least two.
    if (bar->num_items < 2) return;
    const GuiBox& b = obj->box;
    const int pos = bar->cur_pos < bar->num_items ? bar->cur_pos : bar->num_items - 1;
    const int thumb = b.height < SCROLLBAR_THUMB_HEIGHT ? b.height : SCROLLBAR_THUMB_HEIGHT;
    // The last item puts the thumb flush with the bottom: height 16, thumb 6 and 11 items give row
    // 5 for position 5 and row 10 for position 10.
    const int top = pos * (b.height - thumb) / (bar->num_items - 1);
    for (int i = 0; i < b.height; i++) {
        const TrackPart part = i == 0              ? TrackPart::Top
                               : i == b.height - 1 ? TrackPart::Bottom
                                                   : TrackPart::Middle;
        const unsigned glyph = i >= top && i < top + thumb ? CELL_Full() : CELL_Track(part);
        for (int c = 0; c < b.width; c++) LCD_DrawCell(b.x + c, b.y + i, glyph);
    }
}

int GUI_TouchScrollbar(GuiObject*, const GuiPoint*, int8_t) { return 0; }
