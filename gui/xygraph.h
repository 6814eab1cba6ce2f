// XY graphs: a function plotted into the display's canvas with grid, axes and
// marked points.
#pragma once

#include "gui/gui_object.h"

using GuiXYCurveCallback = int16_t (*)(int16_t x, void* data);
// Whether point `pos` exists; if so its value in *x, *y.
using GuiXYPointCallback = int (*)(int16_t* x, int16_t* y, uint8_t pos, void* data);
// Handled or not.
using GuiXYTouchCallback = int (*)(int16_t x, int16_t y, void* data);

struct GuiXYGraph : GuiObject {
    int16_t min_x, min_y, max_x, max_y;
    uint16_t grid_x, grid_y;  // value units; 0 no grid
    GuiXYCurveCallback CallBack;
    GuiXYPointCallback point_cb;
    GuiXYTouchCallback touch_cb;
    void* cb_data;
};

// The box becomes the canvas's pixel box (0, 0, width x 12, height x 18).
GuiObject* GUI_CreateXYGraph(GuiXYGraph* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             int16_t min_x, int16_t min_y, int16_t max_x, int16_t max_y, uint16_t gridx,
                             uint16_t gridy, GuiXYCurveCallback Callback, GuiXYPointCallback point_cb,
                             GuiXYTouchCallback touch_cb, void* cb_data);
void GUI_DrawXYGraph(GuiObject* obj);
int GUI_TouchXYGraph(GuiObject* obj, const GuiPoint* point, int8_t press_type);
