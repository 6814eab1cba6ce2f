// Bar graphs: a bar between min and max, or a trim track of characters.
#include "gui/bargraph.h"

#include "core/theme.h"
#include "gui/cell_glyphs.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
constexpr uint32_t TRIM_DOT = 0, TRIM_LEFT_END = 27, TRIM_RIGHT_END = 28, TRIM_TOP_END = 29,
                   TRIM_BOTTOM_END = 30;

// The marker's offset along a track of `length` units, in whole two-unit characters.
int trim_offset(int length, int32_t value, int32_t min, int32_t range) {
    return (((length - 2) / 2) * (value - min) + range / 2) / range * 2;
}

// A bar in character cells: a rectangle of pixels is not drawn outside a
// canvas on this display. `fill` pixels of the box are lit, from the bottom
// (vertical) or from the left; the cells beyond are blanked.
void draw_bar_cells(int x, int y, int w, int h, bool vertical, int64_t fill) {
    for (int cy = 0; cy < h; cy++)
        for (int cx = 0; cx < w; cx++) {
            // Pixels of this cell's column (or row) below the bar's end.
            const int64_t before =
                vertical ? int64_t{h - 1 - cy} * CELL_PIXELS_H : int64_t{cx} * CELL_PIXELS_W;
            const int size = vertical ? CELL_PIXELS_H : CELL_PIXELS_W;
            const int64_t lit = fill - before;
            if (lit >= size)
                LCD_DrawCell(x + cx, y + cy, CELL_Full());
            else if (lit <= 0)
                LCD_ClearCell(x + cx, y + cy);
            else
                LCD_DrawCell(
                    x + cx, y + cy,
                    vertical ? CELL_FromBottom(static_cast<int>(lit)) : CELL_FromLeft(static_cast<int>(lit)));
        }
}
}  // namespace

GuiObject* GUI_CreateBarGraph(GuiBarGraph* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              int16_t min, int16_t max, uint8_t direction, GuiBarGraphCallback Callback,
                              void* cb_data) {
    *obj = GuiBarGraph{};
    gui_init_object(obj, x, y, width, height, GuiType::BarGraph, 0);
    obj->min = min;
    obj->max = max;
    obj->direction = direction;
    obj->CallBack = Callback;
    obj->cb_data = cb_data;
    return obj;
}

void GUI_DrawBarGraph(GuiObject* obj) {
    auto* bar = static_cast<GuiBarGraph*>(obj);
    const int x = obj->box.x, y = obj->box.y, w = obj->box.width, h = obj->box.height;
    const bool trim = bar->direction >= TRIM_HORIZONTAL;
    // The outline of a trim track is its end characters; a bar has none, its
    // lit cells are the picture.
    if (trim) LCD_DrawRect(x, y, w, h, Display.trim.outline_color);

    const int32_t min = bar->min, max = bar->max;
    int32_t value = bar->CallBack ? bar->CallBack(bar->cb_data) : 0;
    if (value > max) value = max;
    if (value < min) value = min;
    // An empty range has no position to show.
    const int32_t range = max - min;
    if (range <= 0) return;

    LCD_SetFont(Display.labels[DEFAULT_FONT_INDEX].font);
    switch (bar->direction) {
        case BAR_HORIZONTAL:
            draw_bar_cells(x, y, w, h, false, int64_t{w} * CELL_PIXELS_W * (value - min) / range);
            break;
        case BAR_VERTICAL:
            draw_bar_cells(x, y, w, h, true, int64_t{h} * CELL_PIXELS_H * (value - min) / range);
            break;
        case TRIM_HORIZONTAL:
        case TRIM_INVHORIZONTAL: {
            for (int i = x + 2; i < x + w - 2; i += 2) LCD_PrintCharXY(i, y, TRIM_DOT);
            LCD_PrintCharXY(x, y, TRIM_LEFT_END);
            LCD_PrintCharXY(x + w - 2, y, TRIM_RIGHT_END);
            LCD_PrintCharXY(x + w / 2, y, '+');
            const int d = trim_offset(w, value, min, range);
            const int32_t centre = (max + min) / 2;
            const uint32_t mark = value == centre ? TRIM_TOP_END : value > centre ? '<' : '>';
            LCD_PrintCharXY(bar->direction == TRIM_HORIZONTAL ? x + d : x + w - d - 2, y, mark);
            break;
        }
        case TRIM_VERTICAL: {
            for (int i = y + 2; i < y + h - 2; i += 2) LCD_PrintCharXY(x, i, TRIM_DOT);
            LCD_PrintCharXY(x, y + h / 2, '+');
            LCD_PrintCharXY(x, y, TRIM_TOP_END);
            LCD_PrintCharXY(x, y + h - 2, TRIM_BOTTOM_END);
            const int d = trim_offset(h, value, min, range);
            const int32_t centre = (max + min) / 2;
            const uint32_t mark = value == centre ? TRIM_RIGHT_END : value > centre ? '>' : '<';
            LCD_PrintCharXY(x, y + h - d - 2, mark);
            break;
        }
        default: break;
    }
}
