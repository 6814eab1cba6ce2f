// One 100 ms pass of the main flying screen with a full layout (27 elements:
// boxes, toggles, bar graphs, trims, icon, battery, power), with the values
// moving as they do in flight, and its partial refresh.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_model.h"
#include "config/display_config.h"
#include "core/buttons.h"
#include "core/records.h"
#include "emulator/common/display.h"
#include "emulator/headless/headless.h"
#include "gui/gui.h"
#include "gui/lcd.h"
#include "model/mixer.h"
#include "pages/pages.h"

namespace {

void show_main_page() {
    std::filesystem::current_path(std::filesystem::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR");
    HEADLESS_Reset(0);
    DISPLAY_Init();
    _lcd_init();
    CONFIG_ReadDisplay();
    BUTTON_Init();
    GUI_Init();
    bench::ClearModel("Benchmark");
    Model.tx_power = TXPOWER_150mW;
    bench::DefaultLimits();
    bench::FullLayout();
    Transmitter.splash_delay = 0;  // straight to the main page
    PAGE_Init();
    GUI_DrawScreen();
}

// Every pass some channels, trims and switches move, as in flight.
void move_values(int pass) {
    int32_t* raw = MIXER_GetInputs();
    for (int c = 0; c < 8; c++) raw[SRC_FIRST_CHANNEL + c] = ((pass * 37 + c * 1000) % 20001) - 10000;
    for (int s = 9; s <= NUM_INPUTS; s++) raw[s] = -10000;
    raw[9 + pass % 2] = raw[11 + (pass + 1) % 2] = 10000;
    Model.trims[pass % 4].value[0] = static_cast<int8_t>(pass % 100);
}

void BM_MainPagePass(benchmark::State& state) {
    show_main_page();
    int pass = 0;
    for (auto _ : state) {
        move_values(pass++);
        PAGE_Event();
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_MainPagePass);

void BM_MainPageBuild(benchmark::State& state) {
    show_main_page();
    for (auto _ : state) {
        PAGE_ChangeByID(PAGEID_MENU, 0);
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_MainPageBuild);

}  // namespace
