// Bar graphs: one value between min and max, as a bar or a trim indicator.
#pragma once

#include "gui/gui_object.h"

using GuiBarGraphCallback = int32_t (*)(void* data);

enum BarGraphDirection : uint8_t {
    BAR_HORIZONTAL = 0,
    BAR_VERTICAL = 1,
    TRIM_HORIZONTAL = 2,
    TRIM_INVHORIZONTAL = 3,  // positive values to the left
    TRIM_VERTICAL = 4,
};

struct GuiBarGraph : GuiObject {
    int16_t min;
    int16_t max;
    uint8_t direction;
    GuiBarGraphCallback CallBack;
    void* cb_data;
};

GuiObject* GUI_CreateBarGraph(GuiBarGraph* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              int16_t min, int16_t max, uint8_t direction, GuiBarGraphCallback Callback,
                              void* cb_data);
void GUI_DrawBarGraph(GuiObject* obj);
