// A screenful of widgets: one full redraw, and the partial refresh after one
// object changed (what the 100 ms pass usually does).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/theme.h"
#include "emulator/common/display.h"
#include "gui/gui.h"
#include "gui/lcd.h"

namespace {

constexpr int ROWS = 12;

// Static storage, because the widgets are used after build returns and value_cb reads text at
// redraw.
struct Screen {
    GuiLabel title;
    GuiLabel names[ROWS];
    GuiTextSelect values[ROWS];
    GuiBarGraph bar;
    char text[ROWS][12];
};
Screen screen;

const char* value_cb(GuiObject*, int, void* data) { return static_cast<const char*>(data); }
// A constant value: 2500 on the -10000 to 10000 scale is 62.5% of the way along the bar.
int32_t bar_cb(void*) { return 2500; }

void build() {
    DISPLAY_Init();
    _lcd_init();
    GUI_Init();
    Display = DisplayConfig{};
    Display.labels[DEFAULT_FONT_INDEX].font = THEME_DEFAULT_FONT;
    Display.labels[DEFAULT_FONT_INDEX].font_color = 0xFFFF;
    // Both benchmarks build on the same objects, so what an earlier run left is wiped before the
    // widgets are created again.
    screen = Screen{};
    GUI_CreateLabelBox(&screen.title, 0, 0, 66, 2, nullptr, nullptr, nullptr, "Benchmark screen");
    for (int i = 0; i < ROWS; i++) {
        // The rows read 0% to 110%, which fits the 12 bytes with room to spare.
        snprintf(screen.text[i], sizeof screen.text[i], "%d%%", i * 10);
        GUI_CreateLabelBox(&screen.names[i], 0, 2 + 2 * i, 20, 2, nullptr, nullptr, nullptr, "Channel");
        GUI_CreateTextSelectPlate(&screen.values[i], 30, 2 + 2 * i, 16, 2, nullptr, nullptr, value_cb,
                                  screen.text[i]);
    }
    GUI_CreateBarGraph(&screen.bar, 50, 2, 14, 2, -10000, 10000, TRIM_HORIZONTAL, bar_cb, nullptr);
    // Row 3 holds the selection, so BM_GuiOneObjectRefresh redraws an unselected object, row 5.
    GUI_SetSelected(&screen.values[3]);
    GUI_DrawScreen();
}

void BM_GuiFullRedraw(benchmark::State& state) {
    build();
    for (auto _ : state) GUI_DrawScreen();
}
BENCHMARK(BM_GuiFullRedraw);

void BM_GuiOneObjectRefresh(benchmark::State& state) {
    build();
    for (auto _ : state) {
        // Marks one object for redraw on each iteration; without it the refresh would find nothing
        // changed by this loop.
        _GUI_Redraw(&screen.values[5]);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_GuiOneObjectRefresh);

}  // namespace
