// Reading and writing a full model file: 104 mixer lines on all 26 channel
// slots, every channel with its limits, ten trims, four timers, six alarms
// and a full layout. The file lives in a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "config/hardware.h"
#include "config/model_config.h"
#include "core/records.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"

namespace {

namespace fs = std::filesystem;

void full_model() {
    CONFIG_ReadModel(9);  // no file: the defaults
    strcpy(Model.name, "Benchmark");
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_Load(1);
    Model.num_channels = 12;
    static constexpr uint8_t curves[] = {CURVE_EXPO,     CURVE_5POINT, CURVE_NONE,   CURVE_13POINT,
                                         CURVE_DEADBAND, CURVE_ABSVAL, CURVE_9POINT, CURVE_FIXED};
    int n = 0;
    for (int slot = 0; slot < NUM_CHANNELS; slot++) {
        Model.templates[slot] = MIXERTEMPLATE_COMPLEX;
        for (int k = 0; k < 4; k++, n++) {
            Mixer& m = Model.mixers[n];
            m.dest = static_cast<uint8_t>(slot);
            m.src = static_cast<uint8_t>(1 + n % NUM_INPUTS);
            m.sw = k == 0 ? 0 : static_cast<uint8_t>(9 + n % 14);
            m.scalar = static_cast<int8_t>(50 + n % 70);
            m.offset = static_cast<int8_t>(n % 11 - 5);
            m.flags = static_cast<uint8_t>((k == 0 ? 0 : 1 + n % 4) | MIXER_USETRIM);
            m.curve.type = curves[n % 8];
            for (int p = 0; p < MAX_POINTS; p++)
                m.curve.points[p] = static_cast<int8_t>((p * 37 + n * 11) % 201 - 100);
        }
    }
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        Limit& l = Model.limits[c];
        l.max = static_cast<uint8_t>(100 + c);
        l.min = static_cast<uint8_t>(110 + c);
        l.subtrim = static_cast<int16_t>(c * 3 - 20);
        l.speed = static_cast<uint8_t>(c);
        l.safetysw = static_cast<uint8_t>(c % 2 ? 10 : 0);
    }
    for (int t = 0; t < NUM_TRIMS; t++) {
        Model.trims[t] = Trim{static_cast<uint8_t>(1 + t),
                              static_cast<uint8_t>(1 + 2 * (t % 6)),
                              static_cast<uint8_t>(2 + 2 * (t % 6)),
                              1,
                              0,
                              {1, 2, 3, 4, 5, 6}};
    }
    for (int t = 0; t < NUM_TIMERS; t++) Model.timers[t] = Timer{3, 10, 300, 0, TIMER_COUNTDOWN};
    for (int a = 0; a < TELEM_NUM_ALARMS; a++) {
        Model.telem_alarm[a] = static_cast<uint8_t>(1 + a);
        Model.telem_alarm_val[a] = 100 + a;
    }
    for (int e = 0; e < NUM_ELEMS; e++) {
        LayoutElement& el = Model.layout.elem[e];
        el.x = static_cast<uint32_t>(1 + e * 2);
        el.y = static_cast<uint32_t>(1 + e % 20);
        el.type = static_cast<uint32_t>(e % ELEM_LAST);
        el.src = static_cast<uint8_t>(el.type == ELEM_TOGGLE ? 17 : 1 + e % 4);
    }
}

class Scratch {
public:
    Scratch() : saved_(fs::current_path()) {
        char tmpl[] = "/tmp/txbench-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::current_path(dir_);
        fs::create_directories("models");
        memset(&Transmitter, 0, sizeof(Transmitter));
        MCU_InitModules();
        Transmitter.mode = 2;
        TELEMETRY_Init();
        PROTOCOL_Reset();
        full_model();
        CONFIG_WriteModel(1);
    }
    ~Scratch() {
        CONFIG_InitModel();
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }

private:
    fs::path saved_, dir_;
};

void BM_ReadFullModelFile(benchmark::State& state) {
    Scratch scratch;
    for (auto _ : state) benchmark::DoNotOptimize(CONFIG_ReadModel(1));
}
BENCHMARK(BM_ReadFullModelFile);

void BM_WriteFullModelFile(benchmark::State& state) {
    Scratch scratch;
    CONFIG_ReadModel(1);
    for (auto _ : state) benchmark::DoNotOptimize(CONFIG_WriteModel(2));
}
BENCHMARK(BM_WriteFullModelFile);

}  // namespace
