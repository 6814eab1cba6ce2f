// One mixer cycle (MIXER_CalcChannels) on a full model: all 104 mixer lines,
// all 16 channels with every limit step in use, 10 trims.
#include <benchmark/benchmark.h>

#include "bench/bench_model.h"
#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "model/mixer.h"

namespace {

void BM_MixerCycle(benchmark::State& state) {
    HEADLESS_Reset(0);
    Transmitter.mode = 2;
    for (int i = 1; i <= EMU_NUM_ANALOG; i++) EMU_SetAnalog(i, i * 2300 - 10000);
    EMU_SetSwitch(EmuSwitch::MIX, 1);
    bench::ClearModel("");
    bench::FullMixers();
    bench::FullLimits();
    bench::FullTrims();
    MIXER_SetMixers(nullptr, 0);  // as a model load leaves the list
    // fewer lines (the rest unused) give the cost of one line by difference
    const int used = static_cast<int>(state.range(0));
    for (int i = used; i < NUM_MIXERS; i++) Model.mixers[i].src = 0;
    MIXER_Init();
    int32_t v = -10000;
    for (auto _ : state) {
        // a stick keeps moving so delays and speeds have work to do
        v = v >= 10000 ? -10000 : v + 37;
        EMU_SetAnalog(1, v);
        MIXER_CalcChannels();
        benchmark::DoNotOptimize(Channels);
    }
    state.counters["lines"] = used;
}
BENCHMARK(BM_MixerCycle)->Arg(0)->Arg(52)->Arg(NUM_MIXERS);

}  // namespace
