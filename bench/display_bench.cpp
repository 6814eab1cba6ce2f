// The display's cost: the window's repaint (the 792 x 468 frame buffer scaled
// into the 396 x 234 display box), and a full-screen change drawn through the
// fonts' pixel stream and repainted.
#include <benchmark/benchmark.h>

#include "emulator/common/display.h"
#include "gui/lcd.h"

namespace {
uint8_t image[DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3];

void full_screen() {
    DISPLAY_Init();
    _lcd_init();
    LCD_Clear(0);
    for (int y = 0; y < LCD_HEIGHT; y += 2) LCD_PrintStringXY(0, y, "The quick brown fox jumps over it");
}

// Every row of text replaced by another: what a page change draws.
void change_screen(bool odd) {
    LCD_Clear(0);
    for (int y = 0; y < LCD_HEIGHT; y += 2)
        LCD_PrintStringXY(0, y, odd ? "0123456789 ABCDEFGHIJ klmnopqrst!" : "The quick brown fox jumps over it");
}

void BM_DisplayRepaint(benchmark::State& state) {
    full_screen();
    for (auto _ : state) {
        DISPLAY_Render(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_DisplayRepaint);

// The frame buffer drawn anew and the whole box repainted.
void BM_FullScreenChangeWholeRepaint(benchmark::State& state) {
    full_screen();
    bool odd = false;
    for (auto _ : state) {
        change_screen(odd = !odd);
        DISPLAY_Render(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_FullScreenChangeWholeRepaint);

// The same change repainted as the window does it: only the changed area.
void BM_FullScreenChange(benchmark::State& state) {
    full_screen();
    bool odd = false;
    for (auto _ : state) {
        change_screen(odd = !odd);
        DisplayRect fb;
        if (DISPLAY_TakeDirty(fb)) DISPLAY_RenderArea(image, DISPLAY_ImageArea(fb));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_FullScreenChange);

// A screen drawn again as it is (the 100 ms refresh of an unchanged page):
// nothing to repaint.
void BM_SameScreenRedrawn(benchmark::State& state) {
    full_screen();
    for (auto _ : state) {
        change_screen(false);
        DisplayRect fb;
        if (DISPLAY_TakeDirty(fb)) DISPLAY_RenderArea(image, DISPLAY_ImageArea(fb));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_SameScreenRedrawn);
}  // namespace
