// The display's cost: drawing a full-screen change (the text printer's rows
// into the frame buffer), the fills, and the window's repaint (the 792 x 468
// frame buffer halved into the 396 x 234 display box) of the whole box
// against only what changed.
#include <benchmark/benchmark.h>

#include "emulator/common/display.h"
#include "gui/lcd.h"

namespace {
uint8_t image[DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3];

constexpr const char* TEXT[2] = {"The quick brown fox jumps over it", "0123456789 ABCDEFGHIJ klmnopqrst!"};

void start_screen() {
    DISPLAY_Init();
    _lcd_init();
    LCD_Clear(0);
    for (int y = 0; y < LCD_HEIGHT; y += 2) LCD_PrintStringXY(0, y, TEXT[0]);
    DISPLAY_Render(image);
    DisplayRect fb;
    DISPLAY_TakeDirty(fb);
}

// Every row of text replaced by another: what a page change draws.
void change_screen(int which) {
    LCD_Clear(0);
    for (int y = 0; y < LCD_HEIGHT; y += 2) LCD_PrintStringXY(0, y, TEXT[which]);
}

// One line replaced: a value on the main screen.
void change_line(int which) { LCD_PrintStringXY(20, 12, which ? "12.5V" : "11.9V"); }

void repaint_whole() {
    DISPLAY_Render(image);
    benchmark::DoNotOptimize(image);
}

void repaint_changed() {
    DisplayRect fb;
    if (DISPLAY_TakeDirty(fb)) benchmark::DoNotOptimize(DISPLAY_RenderArea(image, DISPLAY_ImageArea(fb)));
}

void BM_DisplayRepaint(benchmark::State& state) {
    start_screen();
    for (auto _ : state) repaint_whole();
}
BENCHMARK(BM_DisplayRepaint);

void BM_FullScreenChangeDraw(benchmark::State& state) {
    start_screen();
    int n = 0;
    for (auto _ : state) change_screen(++n & 1);
}
BENCHMARK(BM_FullScreenChangeDraw);

// Drawn and repainted: the whole box (as before), or only what changed.
void run_change(benchmark::State& state, void (*change)(int)) {
    start_screen();
    int n = 0;
    for (auto _ : state) {
        change(++n & 1);
        state.range(0) ? repaint_changed() : repaint_whole();
    }
}
void BM_FullScreenChange(benchmark::State& state) { run_change(state, change_screen); }
BENCHMARK(BM_FullScreenChange)->ArgName("changed_only")->Arg(0)->Arg(1);
void BM_OneValueChange(benchmark::State& state) { run_change(state, change_line); }
BENCHMARK(BM_OneValueChange)->ArgName("changed_only")->Arg(0)->Arg(1);

// The text grid blanked by LCD_FillRect (spaces in every cell) over a screen
// of text, as a page clears its area; only the fill is timed.
void BM_FullScreenTextFill(benchmark::State& state) {
    start_screen();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change_screen(++n & 1);
        state.ResumeTiming();
        LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, 0);
    }
}
BENCHMARK(BM_FullScreenTextFill);

// The whole canvas filled and shown (a graph's background).
void BM_CanvasFill(benchmark::State& state) {
    start_screen();
    LCD_CreateMappedWindow(1, 20, 4, 0, 0);
    for (auto _ : state) {
        LCD_SetMappedWindow(1);
        LCD_FillRect(0, 0, LCD_CANVAS, LCD_CANVAS, 1);
        LCD_SetMappedWindow(0);
    }
}
BENCHMARK(BM_CanvasFill);

// The same screen drawn again (an unchanged page refreshed): nothing shown
// changes, so nothing is sent to the window system.
void BM_SameScreenRedrawn(benchmark::State& state) {
    start_screen();
    for (auto _ : state) {
        change_screen(0);
        repaint_changed();
    }
}
BENCHMARK(BM_SameScreenRedrawn);
}  // namespace
