// Reading and writing a full model file: 104 mixer lines on all 26 channel
// slots, every channel with its limits, ten trims, four timers, six alarms
// and a full layout. The file lives in a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "bench/bench_model.h"
#include "config/hardware.h"
#include "config/model_config.h"
#include "core/records.h"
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
    bench::FullMixers();
    bench::FullLimits();
    bench::FullTrims();
    bench::FullTimers();
    bench::FullAlarms();
    bench::FullLayout();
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
