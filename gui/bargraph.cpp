// Bar graphs: a bar between min and max, or a trim track of characters.
#include "gui/bargraph.h"

#include "config/display_config.h"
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

void fill_rest(int x, int y, int w, int h, uint16_t bg) {
    if (w <= 0 || h <= 0) return;
    if (Display.flags & BAR_TRANSPARENT)
        GUI_DrawBackground(x, y, w, h);
    else
        LCD_FillRect(x, y, w, h, bg);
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
    const uint16_t outline = trim ? Display.trim.outline_color : Display.bargraph.outline_color;
    const uint16_t bg = trim ? Display.trim.bg_color : Display.bargraph.bg_color;
    LCD_DrawRect(x, y, w, h, outline);

    const int32_t min = bar->min, max = bar->max;
    int32_t value = bar->CallBack ? bar->CallBack(bar->cb_data) : 0;
    if (value > max) value = max;
    if (value < min) value = min;
    // An empty range has no position to show: only the outline.
    const int32_t range = max - min;
    if (range <= 0) return;

    LCD_SetFont(Display.labels[DEFAULT_FONT_INDEX].font);
    switch (bar->direction) {
        case BAR_HORIZONTAL: {
            const int inner = w - 2 > 0 ? w - 2 : 0;
            const int len = inner * (value - min) / range;
            if (len > 0 && h > 2) LCD_FillRect(x + 1, y + 1, len, h - 2, 1);
            fill_rest(x + 1 + len, y + 1, inner - len, h - 2, bg);
            break;
        }
        case BAR_VERTICAL: {
            const int inner = h - 2 > 0 ? h - 2 : 0;
            const int len = inner * (value - min) / range;
            if (len > 0 && w > 2) LCD_FillRect(x + 1, y + 1 + inner - len, w - 2, len, 1);
            fill_rest(x + 1, y + 1, w - 2, inner - len, bg);
            break;
        }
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
