// One protocol callback of DEVO (build, whiten and send a packet, or the
// completion check and receive window that follow) and of the FrSky modules,
// and one XN297 frame build.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/target.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/spi_bus.h"
#include "emulator/headless/headless.h"
#include "model/records.h"
#include "protocol/devo_cyrf6936.h"
#include "protocol/xn297.h"

// One callback of the protocol started with `cmds` per iteration, for a model
// with a fixed id and `channels` channels spread over the range.
static void protocol_callbacks(benchmark::State& state, ProtoHandler cmds, uint8_t channels) {
    SPIBUS_Reset();
    HEADLESS_Reset(0);
    CLOCK_Init();
    HEADLESS_Advance(100);
    memset(&Model, 0, sizeof Model);
    Model.fixed_id = 0x123456;
    Model.num_channels = channels;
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

static void BM_DevoCallback(benchmark::State& state) { protocol_callbacks(state, DEVO_Cmds, 12); }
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

// ---- FrSky on the CC2500 ----------------------------------------------------
static void BM_Frsky2wayCallback(benchmark::State& state) { protocol_callbacks(state, FRSKY2WAY_Cmds, 16); }
BENCHMARK(BM_Frsky2wayCallback);

static void BM_FrskyxCallback(benchmark::State& state) { protocol_callbacks(state, FRSKYX_Cmds, 16); }
BENCHMARK(BM_FrskyxCallback);

static void BM_Frsky1wayCallback(benchmark::State& state) { protocol_callbacks(state, FRSKY1WAY_Cmds, 16); }
BENCHMARK(BM_Frsky1wayCallback);
