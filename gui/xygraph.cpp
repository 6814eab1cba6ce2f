// XY graphs, drawn into canvas 1: grid, axes, the curve and its points.
#include "gui/xygraph.h"

#include "core/theme.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// Plots a callback-supplied curve and optional points in canvas 1, scaling value ranges to the
// pixel box set at creation. Drawing goes from back to front: grid, axes, curve, points, outline.
// Touch handling reverses the scaling and asks for a redraw when its callback accepts the value.
constexpr int MAX_POINTS = 256;  // the point index is one byte
constexpr int POINT_HALF = 2;    // points are 5 x 5 squares
}  // namespace

GuiObject* GUI_CreateXYGraph(GuiXYGraph* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             int16_t min_x, int16_t min_y, int16_t max_x, int16_t max_y, uint16_t gridx,
                             uint16_t gridy, GuiXYCurveCallback Callback, GuiXYPointCallback point_cb,
                             GuiXYTouchCallback touch_cb, void* cb_data) {
    *obj = GuiXYGraph{};
    gui_init_object(obj, x, y, width, height, GuiType::XYGraph, 0);
    obj->min_x = min_x;
    obj->min_y = min_y;
    obj->max_x = max_x;
    obj->max_y = max_y;
    obj->grid_x = gridx;
    obj->grid_y = gridy;
    obj->CallBack = Callback;
    obj->point_cb = point_cb;
    obj->touch_cb = touch_cb;
    obj->cb_data = cb_data;
    LCD_CreateMappedWindow(1, x, y, width, height);
    // Replaces the unit box with a pixel box whose origin is the canvas corner; drawing and touch
    // both scale by it.
    obj->box = {0, 0, static_cast<uint16_t>(width * LCD_UNIT_W), static_cast<uint16_t>(height * LCD_UNIT_H)};
    return obj;
}

void GUI_DrawXYGraph(GuiObject* obj) {
    auto* g = static_cast<GuiXYGraph*>(obj);
    const auto& c = Display.xygraph;
    const int bx = obj->box.x, by = obj->box.y, bw = obj->box.width, bh = obj->box.height;
    // Both ends count, so a range of 0 to 99 spans 100 values.
    const int32_t span_x = g->max_x - g->min_x + 1;
    const int32_t span_y = g->max_y - g->min_y + 1;
    LCD_SetMappedWindow(1);
    // An inverted range has nothing to plot (and would divide by zero).
    if (span_x > 0 && span_y > 0) {
        if (g->grid_x) {
            // Starts one step in from the minimum and stops short of the maximum, so the edges get
            // no grid line.
            for (int32_t x = g->min_x + g->grid_x; x < g->max_x; x += g->grid_x) {
                // Zero is left to the axis, which has its own colour.
                if (x == 0) continue;
                LCD_DrawFastVLine(bx + (x - g->min_x + 1) * bw / span_x, by, bh, c.grid_color);
            }
        }
        if (g->grid_y) {
            for (int32_t y = g->min_y + g->grid_y; y < g->max_y; y += g->grid_y) {
                if (y == 0) continue;
                LCD_DrawFastHLine(bx, by + bh - (y - g->min_y + 1) * bh / span_y, bw, c.grid_color);
            }
        }
        // An axis appears only when zero lies strictly inside the range.
        if (g->min_x < 0 && g->max_x > 0)
            LCD_DrawFastVLine(bx + (-g->min_x) * bw / (g->max_x - g->min_x), by, bh, c.axis_color);
        if (g->min_y < 0 && g->max_y > 0)
            LCD_DrawFastHLine(bx, by + bh - (-g->min_y) * bh / (g->max_y - g->min_y), bw, c.axis_color);
        if (g->CallBack) {
            int last_row = 0;
            for (int i = 0; i < bw; i++) {
                // Takes one sample per pixel column: with 0 to 99 over 200 pixels, column 100 asks
                // for x = 50.
                const int32_t x = g->min_x + span_x * i / bw;
                const int32_t y = g->CallBack(static_cast<int16_t>(x), g->cb_data);
                // Rows grow downward while values grow upward, so min_y lands on the bottom row,
                // by + bh - 1.
                const int row = by + bh - (y - g->min_y) * bh / span_y - 1;
                // The first column has no earlier row to join, so it only sets the start of the
                // line.
                if (i > 0) LCD_DrawLine(bx + i - 1, last_row, bx + i, row, c.fg_color);
                last_row = row;
            }
        }
        if (g->point_cb) {
            int16_t x = 0, y = 0;
            // The callback ends the list by returning false. The cap stops the one-byte index from
            // wrapping to 0 and repeating the points.
            for (int i = 0; i < MAX_POINTS && g->point_cb(&x, &y, static_cast<uint8_t>(i), g->cb_data); i++) {
                const int px = bx + (x - g->min_x + 1) * bw / span_x;
                const int py = by + bh - (y - g->min_y + 1) * bh / span_y;
                // Clips the square to the box. A point far outside ends up with its far edge
                // before its near one, and the test below skips it.
                const int x0 = px - POINT_HALF < bx ? bx : px - POINT_HALF;
                const int y0 = py - POINT_HALF < by ? by : py - POINT_HALF;
                const int x1 = px + POINT_HALF > bx + bw - 1 ? bx + bw - 1 : px + POINT_HALF;
                const int y1 = py + POINT_HALF > by + bh - 1 ? by + bh - 1 : py + POINT_HALF;
                if (x1 >= x0 && y1 >= y0) LCD_FillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, c.point_color);
            }
        }
    }
    // Drawn last so the curve cannot cover it; an outline in the background colour means none.
    if (c.outline_color != c.bg_color) LCD_DrawRect(bx, by, bw, bh, c.outline_color);
    LCD_SetMappedWindow(0);
}

int GUI_TouchXYGraph(GuiObject* obj, const GuiPoint* point, int8_t) {
    auto* g = static_cast<GuiXYGraph*>(obj);
    const GuiBox& b = obj->box;
    if (!g->touch_cb || !point || !b.width || !b.height) return 0;
    const int32_t x = g->min_x + (point->x - b.x) * (g->max_x - g->min_x + 1) / b.width;
    // The - 1 makes the bottom pixel row give min_y, matching the curve's scaling.
    const int32_t y = g->min_y + (b.y + b.height - point->y - 1) * (g->max_y - g->min_y + 1) / b.height;
    if (!g->touch_cb(static_cast<int16_t>(x), static_cast<int16_t>(y), g->cb_data)) return 0;
    _GUI_Redraw(obj);
    return 1;
}
