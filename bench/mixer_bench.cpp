// One mixer cycle (MIXER_CalcChannels) on a full model: all 104 mixer lines,
// all 16 channels with every limit step in use, 10 trims.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "model/mixer.h"

namespace {

// Four lines on each of the 26 slots, mixing the curve and mux types a real
// model uses; every line depends on a switch or a source that changes.
void full_model() {
    std::memset(&Model, 0, sizeof(Model));
    Model.ail_mix = Model.ele_mix = Model.col_mix = 60;
    static constexpr uint8_t curves[] = {CURVE_EXPO,     CURVE_5POINT, CURVE_NONE,   CURVE_13POINT,
                                         CURVE_DEADBAND, CURVE_ABSVAL, CURVE_9POINT, CURVE_GT_ZERO};
    static constexpr uint8_t muxes[] = {MUX_REPLACE, MUX_ADD, MUX_MULTIPLY, MUX_MAX,
                                        MUX_MIN,     MUX_ADD, MUX_DELAY,    MUX_REPLACE};
    int n = 0;
    for (int slot = 0; slot < NUM_CHANNELS; slot++) {
        Model.templates[slot] = MIXERTEMPLATE_COMPLEX;
        for (int k = 0; k < 4; k++, n++) {
            Mixer& m = Model.mixers[n];
            m.dest = static_cast<uint8_t>(slot);
            m.src = static_cast<uint8_t>(1 + (n % (NUM_INPUTS + 10)));  // inputs and earlier channels
            m.sw = k == 0 ? 0 : static_cast<uint8_t>(9 + n % 14);
            m.scalar = static_cast<int8_t>(50 + n % 70);
            m.offset = static_cast<int8_t>(n % 11 - 5);
            m.flags = static_cast<uint8_t>((k == 0 ? uint8_t{MUX_REPLACE} : muxes[n % 8]) | MIXER_USETRIM);
            m.curve.type = curves[n % 8];
            m.curve.smooth = n % 3 == 0;
            for (int p = 0; p < MAX_POINTS; p++)
                m.curve.points[p] = static_cast<int8_t>((p * 37 + n * 11) % 201 - 100);
            m.curve.points[0] = static_cast<int8_t>(n % 40);
        }
    }
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        Limit& l = Model.limits[c];
        MIXER_SetDefaultLimit(&l);
        l.flags = c % 2 ? CH_REVERSE : 0;
        l.safetysw = c % 4 == 0 ? 16 : 0;  // GEAR1, off
        l.safetyval = -100;
        l.servoscale = static_cast<uint8_t>(80 + c);
        l.servoscale_neg = static_cast<uint8_t>(c % 3 ? 90 : 0);
        l.subtrim = static_cast<int16_t>(c * 7 - 40);
        l.speed = static_cast<uint8_t>(c % 5 ? 0 : 30);
        l.max = 140;
        l.min = 130;
    }
    for (int i = 0; i < NUM_TRIMS; i++) {
        Trim& t = Model.trims[i];
        t.src = static_cast<uint8_t>(i < 4 ? i + 1 : SRC_FIRST_CHANNEL + i);
        t.step = static_cast<uint8_t>(i < 5 ? 1 : 20);
        t.sw = i % 2 ? 17 : 0;  // MIX
        for (int8_t& v : t.value) v = static_cast<int8_t>(i * 3 - 10);
    }
    MIXER_SetMixers(nullptr, 0);  // as a model load leaves the list
}

void BM_MixerCycle(benchmark::State& state) {
    HEADLESS_Reset(0);
    Transmitter.mode = 2;
    for (int i = 1; i <= EMU_NUM_ANALOG; i++) EMU_SetAnalog(i, i * 2300 - 10000);
    EMU_SetSwitch(EmuSwitch::MIX, 1);
    full_model();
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
