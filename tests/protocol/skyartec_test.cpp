// Skyartec from the bytes it writes to the CC2500: the identifier from the
// fixed ID or the chip, data and bind packets with their checks, the link
// settings before each, the 12-step cycle and the 10000 bind cycles.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;

class Skyartec : public ::testing::Test {
protected:
    ProtocolHarness h;

    void Start(int32_t fixed_id) {
        h.Reset(0, 7);
        Model.protocol = PROTOCOL_SKYARTEC;
        Model.fixed_id = fixed_id;
        SKYARTEC_Cmds(CMD_INIT);
        h.Take();
    }
    // The link settings (SYNC1, SYNC0, ADDR, CHANNR) written in `log`.
    Bytes Link(const Transactions& log) {
        Bytes out;
        for (const auto& w : RegisterWrites(log, CHIP))
            if (w.reg == 0x04 || w.reg == 0x05 || w.reg == 0x09 || w.reg == 0x0A) out.push_back(w.data[0]);
        return out;
    }
};

TEST_F(Skyartec, CommandAnswers) {
    EXPECT_EQ(SKYARTEC_Cmds(CMD_NUM_CHANNELS), 7);
    EXPECT_EQ(SKYARTEC_Cmds(CMD_DEFAULT_NUM_CHANNELS), 7);
    EXPECT_EQ(SKYARTEC_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(SKYARTEC_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(SKYARTEC_Cmds(CMD_GET_OPTIONS), 0);
    Model.fixed_id = 77;
    EXPECT_EQ(SKYARTEC_Cmds(CMD_CURRENT_ID), 77);
    EXPECT_EQ(SKYARTEC_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(Skyartec, ChipSetUp) {
    Model.tx_power = static_cast<TxPower>(6);
    Model.fixed_id = 1;
    SKYARTEC_Cmds(CMD_INIT);
    const auto log = h.Take();
    const auto w = RegisterWrites(log, CHIP);
    ASSERT_EQ(w.size(), 41u + 3u);
    EXPECT_EQ(w[0], (RegWrite{0x16, {0x07}}));
    EXPECT_EQ(w[40], (RegWrite{0x05, {0x18}}));
    EXPECT_EQ(w[43], (RegWrite{0x3E, {0xFE}}));
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{0x3B, 0x3A, 0x31, 0x36}));
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u);
}

// Fixed ID 1: 0xB2C54A2F XOR 0x00010001 = 0xB2C44A2E.
// Channels 1-6 at -150, -100, 0, +50, +100, +150 %, 7 centred: 640 + v * 640
// / 10000 limited to 0..1280: 0, 0, 640, 960, 1280, 1280, 640.
TEST_F(Skyartec, BindThenDataPackets) {
    Start(1);
    const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    // Bind: XOR of bytes 3-10 = 01 ^ B2 ^ C4 ^ 4A ^ 2E ^ 00 ^ 00 ^ C4 = D7.
    uint32_t d = 0;
    auto t = h.RunCallback(&d);
    EXPECT_EQ(d, 3000u);
    EXPECT_EQ(SentPackets(t, CHIP),
              (std::vector<Bytes>{{0x0B, 0x7D, 0x01, 0x01, 0xB2, 0xC4, 0x4A, 0x2E, 0x00, 0x00, 0xC4, 0xD7}}));
    EXPECT_EQ(Link(t), (Bytes{0x7D, 0x7D, 0x7D, 0x7D}));
    t = h.RunCallback(&d);
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    EXPECT_EQ(Strobes(t, CHIP), Bytes{0x36});
    // Data: XOR 3-16 = C3, XOR 3-14 = 41, sum of 3, 5, ..., 13 = 0F.
    t = h.RunCallback(&d);
    EXPECT_EQ(SentPackets(t, CHIP),
              (std::vector<Bytes>{{0x13, 0xC4, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x80, 0x03,
                                   0xC0, 0x05, 0x00, 0x05, 0x00, 0x02, 0x80, 0xC3, 0x41, 0x0F}}));
    EXPECT_EQ(Link(t), (Bytes{0x2E, 0x4A, 0xC4, 0xB2}));
}

TEST_F(Skyartec, IdentifierWithoutFixedIdFromTheChip) {
    h.Reset(0, 7);
    h.SetRegister(CHIP, 0x30, 0x80);  // part number
    h.SetRegister(CHIP, 0x31, 0x03);  // version
    SKYARTEC_Cmds(CMD_INIT);
    // 0xB2C54A2F ^ 0x80 << 24 ^ 0x03 << 16 ^ 0x38 << 8 ^ 0x800 << 8 = 0x32CE722F
    const auto p = h.NextPacket(CHIP);
    EXPECT_EQ((Bytes{p[4], p[5], p[6], p[7]}), (Bytes{0x32, 0xCE, 0x72, 0x2F}));
}

TEST_F(Skyartec, NoByteOfTheIdentifierIsZero) {
    // 0xB2C54A2F ^ 0x4A2F4A2F = 0xF8EA0000: bits 8-15 zero gives 0x4A in the
    // low byte, which is then no longer zero.
    Start(0x4A2F);
    const auto p = h.NextPacket(CHIP);
    EXPECT_EQ((Bytes{p[4], p[5], p[6], p[7]}), (Bytes{0xF8, 0xEA, 0x00, 0x4A}));
}

TEST_F(Skyartec, CycleOfTwelveStepsAndPower) {
    Start(1);
    Model.tx_power = static_cast<TxPower>(1);
    for (int cycle = 0; cycle < 3; cycle++) {
        Transactions log;
        for (int i = 0; i < 12; i++) {
            uint32_t d = 0;
            const auto t = h.RunCallback(&d);
            EXPECT_EQ(d, 3000u);
            EXPECT_EQ(SentPackets(t, CHIP).size(), i % 2 ? 0u : 1u) << i;
            log.insert(log.end(), t.begin(), t.end());
        }
        const auto packets = SentPackets(log, CHIP);
        ASSERT_EQ(packets.size(), 6u);
        EXPECT_EQ(packets[0].size(), 12u);
        for (int i = 1; i < 6; i++) EXPECT_EQ(packets[i].size(), 20u);
        EXPECT_EQ(WritesOf(log, CHIP, 0x3E), (std::vector<Bytes>{{0xA0}}));  // at the last step
    }
}

TEST_F(Skyartec, BindPacketsForTenThousandCycles) {
    Start(1);
    int binds = 0;
    for (int cycle = 0; cycle < 10002; cycle++) {
        const auto t = h.RunCallback();
        const auto p = SentPackets(t, CHIP);
        if (!p.empty() && p[0].size() == 12) binds++;
        h.RunCallbacks(11);
    }
    EXPECT_EQ(binds, 10000);
}
}  // namespace
