// The fixture of the one-way nRF24L01 toy-protocol tests: a model with a
// fixed ID and channels at -150, -100, 0, +50, +100, +150 % (channels 1-6,
// the rest at 0), the protocol started with CMD_INIT, and one timer call at a
// time with its delay, its packets and its traffic.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

inline constexpr int NRF = SPICHIP_NRF24L01;
// The six test positions of channels 1-6.
inline constexpr int32_t TOY_CHANNELS[6] = {-15000, -10000, 0, 5000, 10000, 15000};

struct ToyCall {
    uint32_t delay = 0;
    std::vector<Bytes> packets;
    Transactions log;
    // RF_CH written by the call (-1: none; the last one otherwise).
    int channel() const {
        const auto w = WritesOf(log, SPICHIP_NRF24L01, NRF24L01_05_RF_CH);
        return w.empty() || w.back().empty() ? -1 : w.back()[0];
    }
};

class ToyTest : public ::testing::Test {
protected:
    ProtocolHarness h;

    // A model of `channels` channels on protocol `protocol`, channels at the
    // test positions; started through `cmds` with `cmd` (CMD_INIT or CMD_BIND).
    void Start(ProtoHandler cmds, int protocol, int32_t fixed_id, int channels, ProtoCommand cmd = CMD_INIT) {
        h.Reset(0, channels);
        Model.protocol = protocol;
        Model.fixed_id = fixed_id;
        for (auto& c : Channels) c = 0;
        for (int i = 0; i < 6; i++) Channels[i] = TOY_CHANNELS[i];
        cmds(cmd);
    }
    ToyCall Call() {
        ToyCall c;
        c.log = h.RunCallback(&c.delay);
        c.packets = SentPackets(c.log, SPICHIP_NRF24L01);
        return c;
    }
    // Calls until the one that sends, at most `max` calls.
    ToyCall NextSending(int max = 4) {
        for (int i = 0; i < max; i++) {
            ToyCall c = Call();
            if (!c.packets.empty()) return c;
        }
        ADD_FAILURE() << "no packet in " << max << " calls";
        return {};
    }
    // The delay until the first call, as armed by the start.
    uint32_t FirstDelay() const { return CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(); }
};
