// The H377 protocol from the bytes it writes to the nRF24L01: the identity
// set picked by the fixed id, the nine-call frame, the bind packet and the
// channel words.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/start_model.h"
#include "tests/protocol/timer_calls.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
const Bytes BIND_ADDR = {0x32, 0xAA, 0x45, 0x45, 0x78};

struct Set {
    Bytes addr;
    uint8_t first;
    Bytes bind;
};
// The receivers' nine identity sets.
const Set SETS[9] = {
    {{0xAD, 0x9A, 0xA6, 0x69, 0xB2}, 28, {0xCF, 0x1C, 0x19, 0x1A}},
    {{0x92, 0x9A, 0x9D, 0x69, 0x99}, 27, {0xFF, 0x48, 0x19, 0x19}},
    {{0x92, 0xB2, 0x9D, 0x69, 0x9A}, 29, {0xF3, 0x4D, 0x19, 0x19}},
    {{0xAD, 0x9A, 0x5A, 0x69, 0x96}, 17, {0x9E, 0x1F, 0x19, 0x19}},
    {{0x95, 0x9A, 0x52, 0x69, 0x99}, 14, {0x8D, 0x3D, 0x19, 0x19}},
    {{0x52, 0x52, 0x52, 0x69, 0xB9}, 13, {0xBD, 0x23, 0x19, 0x19}},
    {{0x52, 0x52, 0x52, 0x52, 0x55}, 1, {0xF3, 0x28, 0x19, 0x19}},
    {{0x92, 0xB2, 0x9D, 0x69, 0x9A}, 29, {0xF3, 0x4D, 0x19, 0x19}},
    {{0x96, 0x9A, 0x45, 0x69, 0xB2}, 21, {0x82, 0x8D, 0x19, 0x19}},
};
Bytes bind_packet(const Set& s) {
    Bytes b = s.addr;
    b.push_back(s.first);
    b.insert(b.end(), s.bind.begin(), s.bind.end());
    return b;
}

class H377 : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(int32_t fixed_id, bool bind = false, int num_channels = 6) {
        StartModel(h, H377_Cmds, PROTOCOL_H377, fixed_id, num_channels, bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    // `frames` frames of nine calls, each asking for 100.
    Transactions Frames(int frames) { return CallsExpecting(h, 9 * frames, 100); }
};

TEST_F(H377, DataFrameFromTheChannels) {
    Start(9);  // set 0, no binding
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // -150, -100, 0, +50, +100, +150 % on channels 1-6.
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    const auto log = Frames(2);
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 2u);
    // 500 + v * 450 / 10000, limited to 0..1000: -150 % -> -175 -> 0,
    // -100 % -> 50, channel 3 (0 %) -> 1000 - 500 = 500, +50 % -> 725,
    // +100 % -> 950, +150 % -> 1175 -> 1000; channels 7, 8 beyond the model
    // -> 500. Low bytes 00 32 F4 D5 B6 E8 F4 F4; high bits 0, 0, 1, 2 ->
    // 0b10'01'00'00 = 0x90; 3, 3, 1, 1 -> 0b01'01'11'11 = 0x5F.
    const Bytes expected = {0x00, 0x32, 0xF4, 0xD5, 0xB6, 0xE8, 0xF4, 0xF4, 0x90, 0x5F};
    EXPECT_EQ(p[0], expected);
    EXPECT_EQ(p[1], expected);
    // Each frame: the set's address and the next hop (28, 31), one flush,
    // the power once.
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{SETS[0].addr, SETS[0].addr}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{28}, {31}}));
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{NRF24L01_FLUSH_TX, NRF24L01_FLUSH_TX}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).size(), 2u);
}

TEST_F(H377, ChannelThreeIsReversedAndTheCountIsCapped) {
    // Eight channels asked for: six are carried, 7 and 8 stay centred.
    Start(9, false, 8);
    for (auto& c : Channels) c = 10000;
    const auto p = SentPackets(Frames(1), CHIP);
    ASSERT_EQ(p.size(), 1u);
    // +100 % -> 950 (0x3B6); channel 3 -> 1000 - 950 = 50; 7, 8 -> 500.
    // High bits 3, 3, 0, 3 -> 0xCF; 3, 3, 1, 1 -> 0x5F.
    EXPECT_EQ(p[0], (Bytes{0xB6, 0xB6, 0x32, 0xB6, 0xB6, 0xB6, 0xF4, 0xF4, 0xCF, 0x5F}));
}

TEST_F(H377, BindingSendsOneBindPacketAFrameFiveTimes) {
    Start(0x123456, true);  // 0x123456 mod 9 = 6
    EXPECT_GT(PROTOCOL_Binding(), 0);
    auto log = Frames(5);
    auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 10u);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(p[2 * k], bind_packet(SETS[6])) << k;
        // Centred: 500 = 0x1F4 -> F4 x 8, high bits 1 in every pair -> 0x55.
        EXPECT_EQ(p[2 * k + 1], (Bytes{0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0x55, 0x55})) << k;
    }
}

TEST_F(H377, BindFrameOrder) {
    Start(0x123456, true);
    // Call 2 tunes to the bind address on 80, call 3 sends, call 4 flushes.
    const auto c1 = h.RunCallback();
    EXPECT_EQ(Strobes(c1, CHIP), Bytes{NRF24L01_FLUSH_TX});
    const auto c2 = h.RunCallback();
    EXPECT_EQ(WritesOf(c2, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{BIND_ADDR});
    EXPECT_EQ(WritesOf(c2, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{80}});
    EXPECT_EQ(SentPackets(h.RunCallback(), CHIP), std::vector<Bytes>{bind_packet(SETS[6])});
    EXPECT_EQ(Strobes(h.RunCallback(), CHIP), Bytes{NRF24L01_FLUSH_TX});
    // Calls 5-9: power, data tune (first hop 1), build, nothing, send.
    EXPECT_EQ(WritesOf(h.RunCallback(), CHIP, NRF24L01_06_RF_SETUP).size(), 1u);
    EXPECT_EQ(WritesOf(h.RunCallback(), CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{1}});
    EXPECT_TRUE(h.RunCallback().empty());
    EXPECT_TRUE(h.RunCallback().empty());
    EXPECT_EQ(SentPackets(h.RunCallback(), CHIP).size(), 1u);
}

TEST_F(H377, BindingEndsWithTheFifthBindPacket) {
    Start(0x123456, true);
    Frames(4);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    h.RunCallback();
    h.RunCallback();
    h.RunCallback();  // the fifth bind packet
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    h.RunCallback();
    const auto log = Frames(2);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR).size(), 2u);  // data only
    EXPECT_EQ(SentPackets(log, CHIP).size(), 2u);
}

TEST_F(H377, IdentitySetsFromTheFixedId) {
    struct Case {
        int32_t fixed_id;
        int set;
        bool binds;
    };
    // fixed id mod 9; 100-108 are the sets 1-8 and 0 and bind at every start.
    const Case cases[] = {{9, 0, false},  {18, 0, false}, {10, 1, false}, {99, 0, false}, {100, 1, true},
                          {101, 2, true}, {102, 3, true}, {103, 4, true}, {104, 5, true}, {105, 6, true},
                          {106, 7, true}, {107, 8, true}, {108, 0, true}, {109, 1, false}};
    for (const auto& c : cases) {
        Start(c.fixed_id);
        EXPECT_EQ(PROTOCOL_Binding() != 0, c.binds) << c.fixed_id;
        const auto log = Frames(1);
        const auto p = SentPackets(log, CHIP);
        ASSERT_EQ(p.size(), c.binds ? 2u : 1u) << c.fixed_id;
        if (c.binds) {
            EXPECT_EQ(p[0], bind_packet(SETS[c.set])) << c.fixed_id;
        }
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR).back(), SETS[c.set].addr) << c.fixed_id;
    }
}

TEST_F(H377, FixedIdZeroTakesTheSetOfTheGeneratorAndBinds) {
    // 0x7649ECA9 fed the bytes 0-4, mod 9.
    uint32_t s = 0x7649ECA9;
    for (uint8_t b = 0; b < 5; b++) update_lfsr(&s, b);
    Start(0);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(SentPackets(Frames(1), CHIP).at(0), bind_packet(SETS[s % 9]));
}

TEST_F(H377, HopChannels) {
    struct Case {
        int32_t fixed_id;
        uint8_t first, last;
    };
    // Twenty channels 3 apart: set 6 1..58, sets 2 and 7 29..86.
    for (const Case& c : {Case{6, 1, 58}, Case{2, 29, 86}, Case{7, 29, 86}}) {
        Start(c.fixed_id);
        const auto rf = WritesOf(Frames(21), CHIP, NRF24L01_05_RF_CH);
        ASSERT_EQ(rf.size(), 21u);
        for (int i = 0; i < 20; i++) EXPECT_EQ(rf[i][0], c.first + 3 * i);
        EXPECT_EQ(rf[19][0], c.last);
        EXPECT_EQ(rf[20][0], c.first);
    }
}

TEST_F(H377, ChipSetUpAndCommandAnswers) {
    h.Reset(0, 6);
    Model.protocol = PROTOCOL_H377;
    Model.fixed_id = 9;
    Model.tx_power = static_cast<TxPower>(4);
    H377_Cmds(CMD_INIT);
    const auto log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{SETS[0].addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{SETS[0].addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_11_RX_PW_P0), std::vector<Bytes>{{10}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{80}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{3}});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00);  // 1 Mbit/s
    EXPECT_EQ(NRF24L01_RfSetup() & 0x06, 0x02);  // power level 4
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 1000u);
    EXPECT_EQ(H377_Cmds(CMD_NUM_CHANNELS), 6);
    EXPECT_EQ(H377_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(H377_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(H377_Cmds(CMD_CURRENT_ID), 9);
    EXPECT_EQ(H377_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(H377_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(H377_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
