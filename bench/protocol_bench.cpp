// One callback of each written protocol (for DEVO: build, whiten and send a
// packet, or the completion check and receive window that follow) and one
// XN297 frame build.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/target.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/spi_bus.h"
#include "emulator/headless/headless.h"
#include "model/records.h"
#include "protocol/devo_cyrf6936.h"
#include "protocol/interface.h"
#include "protocol/xn297.h"

// One protocol callback on the virtual clock, the protocol started directly
// with a fixed ID, spread channel values and its first option values.
static void bench_protocol_callback(benchmark::State& state, int protocol, ProtoHandler cmds) {
    SPIBUS_Reset();
    HEADLESS_Reset(0);
    CLOCK_Init();
    HEADLESS_Advance(100);
    memset(&Model, 0, sizeof Model);
    Model.protocol = protocol;
    Model.fixed_id = 0x123456;
    Model.num_channels = 12;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1111 - 8000;
    cmds(CMD_INIT);
    for (auto _ : state) {
        // Up to the tick before the next call, untimed; then the call's tick.
        state.PauseTiming();
        const uint32_t deadline = CLOCK_GetState().msec_cbtime[TIMER_ENABLE];
        const uint32_t now = CLOCK_getms();
        if (!CLOCK_Reached(now + 1, deadline)) HEADLESS_Advance(deadline - now - 1);
        state.ResumeTiming();
        HEADLESS_Advance(1);
    }
    CLOCK_StopTimer();
}

static void BM_DevoCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_DEVO, DEVO_Cmds); }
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

static void BM_SymaxCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_SYMAX, SYMAX_Cmds); }
BENCHMARK(BM_SymaxCallback);

static void BM_MjxqCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_MJXQ, MJXq_Cmds); }
BENCHMARK(BM_MjxqCallback);

static void BM_E010Callback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_E010, E010_Cmds); }
BENCHMARK(BM_E010Callback);

static void BM_Yd717Callback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_YD717, YD717_Cmds); }
BENCHMARK(BM_Yd717Callback);

static void BM_HitecCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_HITEC, Hitec_Cmds); }
BENCHMARK(BM_HitecCallback);

static void BM_SfhssCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_SFHSS, SFHSS_Cmds); }
BENCHMARK(BM_SfhssCallback);

static void BM_SkyartecCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_SKYARTEC, SKYARTEC_Cmds); }
BENCHMARK(BM_SkyartecCallback);

static void BM_CoronaCallback(benchmark::State& state) { bench_protocol_callback(state, PROTOCOL_CORONA, Corona_Cmds); }
BENCHMARK(BM_CoronaCallback);
