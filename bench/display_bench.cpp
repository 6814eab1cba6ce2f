// The window's repaint: the 792 x 468 frame buffer scaled into the 396 x 234
// display box, as the box's draw() does before handing it to the toolkit.
#include <benchmark/benchmark.h>

#include "emulator/common/display.h"
#include "gui/lcd.h"

namespace {
void BM_DisplayRepaint(benchmark::State& state) {
    DISPLAY_Init();
    _lcd_init();
    LCD_Clear(0);
    for (int y = 0; y < LCD_HEIGHT; y += 2) LCD_PrintStringXY(0, y, "The quick brown fox jumps over it");
    static uint8_t image[DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3];
    for (auto _ : state) {
        DISPLAY_Render(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_DisplayRepaint);
}  // namespace
