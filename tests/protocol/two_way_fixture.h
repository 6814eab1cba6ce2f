// What the tests of the two-way nRF24L01 protocols share: the receivers'
// identifier generator worked through step by step, the STATUS answers that
// script the chip, and the register writes of one callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/rand.h"
#include "core/records.h"
#include "emulator/common/spi_bus.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace two_way {
constexpr int CHIP = SPICHIP_NRF24L01;

// STATUS answers: nothing happened / sent and acknowledged / a payload arrived
// / given up after the retransmissions.
constexpr uint8_t ST_IDLE = 0x0E;
constexpr uint8_t ST_ACKED = 0x2E;
constexpr uint8_t ST_RX = 0x4E;
constexpr uint8_t ST_LOST = 0x1E;

// 0xB2C54A2F, the fixed ID's bytes (lowest first) when it is not 0, then
// `rounds` zero bytes.
inline uint32_t generator(int32_t fixed_id, int rounds = 4) {
    return ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, rounds);
}

inline uint8_t byte_of(uint32_t v, int n) { return static_cast<uint8_t>(v >> (8 * n)); }

// The channel values every protocol is checked with, in percent x 100.
constexpr int32_t SWEEP[] = {-15000, -10000, 0, 5000, 10000, 15000};

inline void status(ProtocolHarness& h, uint8_t v) { h.SetRegister(CHIP, 0x07, v); }

// The harness with the steps every two-way test takes.
class TwoWayTest : public ::testing::Test {
protected:
    ProtocolHarness h;

    // A clean model for `protocol`, the chip reporting nothing yet.
    void Prepare(int protocol, int32_t fixed_id, int channels) {
        h.Reset(0, channels);
        Model.protocol = protocol;
        Model.fixed_id = fixed_id;
        status(h, ST_IDLE);
    }
    // Starts the handler and drops the set-up traffic.
    void Launch(ProtoHandler cmds, ProtoCommand cmd = CMD_INIT) {
        cmds(cmd);
        h.Take();
    }
    // One callback, which must ask for `expected` as its next delay.
    Transactions Call(uint32_t expected) {
        uint32_t d = 0;
        auto t = h.RunCallback(&d);
        EXPECT_EQ(d, expected);
        return t;
    }
    // The last packet of a callback, empty when none was sent.
    static Bytes LastPacket(const Transactions& t) {
        const auto p = SentPackets(t, CHIP);
        return p.empty() ? Bytes() : p.back();
    }
    // A payload waiting in the receive FIFO.
    void RxPayload(const Bytes& raw) {
        status(h, ST_RX);
        h.QueueRead(CHIP, 0x61, raw);
    }
    // An acknowledgement carrying a payload of dynamic length.
    void AckPayload(const Bytes& raw) {
        status(h, ST_ACKED);
        h.QueueRead(CHIP, 0x60, {static_cast<uint8_t>(raw.size())});
        h.QueueRead(CHIP, 0x61, raw);
    }
};
}  // namespace two_way
