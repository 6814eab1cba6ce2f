// One 100 ms pass of the main flying screen with a full layout (27 elements:
// boxes, toggles, bar graphs, trims, icon, battery, power), with the values
// moving as they do in flight, and its partial refresh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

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

void element(int i, unsigned type, unsigned x, unsigned y, unsigned src, uint8_t e0 = 0, uint8_t e1 = 0,
             uint8_t e2 = 0) {
    LayoutElement& e = Model.layout.elem[i];
    e = {};
    e.type = type;
    e.x = x;
    e.y = y;
    e.src = src;
    e.extra[0] = e0;
    e.extra[1] = e1;
    e.extra[2] = e2;
}

void full_layout() {
    int n = 0;
    element(n++, ELEM_BATTERY, 56, 0, 0);
    element(n++, ELEM_TXPOWER, 44, 0, 0);
    element(n++, ELEM_MODELICO, 30, 3, 0);
    element(n++, ELEM_BIGBOX, 5, 4, 1);
    element(n++, ELEM_BIGBOX, 49, 4, 2);
    for (int i = 0; i < 4; i++) element(n++, ELEM_SMALLBOX, 5 + 14 * i, 8, 63 + i);
    const uint8_t toggles[6] = {9, 11, 13, 15, 17, 20};
    for (int i = 0; i < 6; i++) element(n++, ELEM_TOGGLE, 21 + 4 * i, 12, toggles[i], 1, 2, 3);
    for (int i = 0; i < 8; i++) element(n++, ELEM_BAR, 6 + 3 * i, 14, 1 + i);
    element(n++, ELEM_VTRIM, 1, 4, 1);
    element(n++, ELEM_VTRIM, 63, 4, 2);
    element(n++, ELEM_HTRIM, 6, 23, 3);
    element(n++, ELEM_HTRIM, 38, 23, 4);
}

void show_main_page() {
    std::filesystem::current_path(std::filesystem::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR");
    HEADLESS_Reset(0);
    DISPLAY_Init();
    _lcd_init();
    CONFIG_ReadDisplay();
    BUTTON_Init();
    GUI_Init();
    std::memset(&Model, 0, sizeof(Model));
    std::strcpy(Model.name, "Benchmark");
    Model.tx_power = TXPOWER_150mW;
    for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
    full_layout();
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
