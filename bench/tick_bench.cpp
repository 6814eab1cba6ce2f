// One millisecond tick of the clock interrupt, with the 5 ms mixer run and
// the 100 ms flag armed as the firmware arms them.
#include <benchmark/benchmark.h>

#include "app/main.h"
#include "emulator/common/clock_tick.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"

static void BM_Tick(benchmark::State& state) {
    HEADLESS_Reset(0);
    CLOCK_Init();
    HEADLESS_Advance(100);
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    for (auto _ : state) {
        HEADLESS_Advance(1);
        priority_ready.store(0);
    }
}
BENCHMARK(BM_Tick);
