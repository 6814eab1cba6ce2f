// One protocol callback of every protocol in the table (build and send a
// packet, or the step that follows), DEVO on its own, and one XN297 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/bench_model.h"
#include "core/records.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/spi_bus.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "protocol/devo_cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/xn297.h"

namespace {
// The virtual clock running, past the 100 ms before its first tick.
void start_clock() {
    SPIBUS_Reset();
    HEADLESS_Reset(0);
    CLOCK_Init();
    HEADLESS_Advance(100);
}

// With the timing paused: up to the tick before the protocol's next call,
// untimed; then the call's tick, timed.
void timed_call(benchmark::State& state) {
    const uint32_t deadline = CLOCK_GetState().msec_cbtime[TIMER_ENABLE];
    const uint32_t now = CLOCK_getms();
    if (!CLOCK_Reached(now + 1, deadline)) HEADLESS_Advance(deadline - now - 1);
    state.ResumeTiming();
    HEADLESS_Advance(1);
}
}  // namespace

static void BM_DevoCallback(benchmark::State& state) {
    start_clock();
    bench::ProtocolModel(PROTOCOL_DEVO);
    Model.num_channels = 12;
    DEVO_Cmds(CMD_INIT);
    for (auto _ : state) {
        state.PauseTiming();
        timed_call(state);
    }
    CLOCK_StopTimer();
}
BENCHMARK(BM_DevoCallback);

static void BM_Xn297Frame(benchmark::State& state) {
    SPIBUS_Reset();
    NRF24L01_Initialize();
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    XN297_SetTXAddr(addr, 5);
    XN297_Configure(0x0E);
    uint8_t msg[16];
    for (int i = 0; i < 16; i++) msg[i] = static_cast<uint8_t>(i * 13);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XN297_WritePayload(msg, sizeof msg));
        msg[0]++;
    }
}
BENCHMARK(BM_Xn297Frame);

// Every row with a handler, through its own handler (no module check): one
// callback a benchmark iteration. A protocol that stops its timer is started
// again outside the timing.
static void BM_ProtocolCallback(benchmark::State& state, int protocol) {
    start_clock();
    bench::ProtocolModel(protocol);
    const ProtoHandler cmds = PROTOCOL_Row(protocol).cmds;
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_NumChannels());
    cmds(CMD_INIT);
    for (auto _ : state) {
        state.PauseTiming();
        if (!(CLOCK_GetState().timer_enable & (1 << TIMER_ENABLE))) cmds(CMD_INIT);
        timed_call(state);
    }
    cmds(CMD_DEINIT);
    CLOCK_StopTimer();
}

static const bool registered = [] {
    for (int p = 1; p < PROTOCOL_COUNT; p++) {
        if (!PROTOCOL_Row(p).cmds) continue;
        const std::string name = std::string("BM_ProtocolCallback/") + ProtocolNames[p];
        benchmark::RegisterBenchmark(name.c_str(), BM_ProtocolCallback, p);
    }
    return true;
}();
