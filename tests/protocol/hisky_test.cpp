// The HiSky protocol from the bytes it writes to the nRF24L01: identifier
// and hop channels, the four bind packets, the slot sequence of both formats,
// and the channel words.
#include <gtest/gtest.h>

#include <set>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;

struct Ident {
    Bytes addr;
    uint32_t seed;
};
// Seed 0x7649ECA9, the fixed id's bytes, five rounds; each address byte the
// low byte, then a round fed its index; four more rounds.
Ident expected_ident(int32_t fixed_id) {
    uint32_t s = ExpectedTxIdState(0x7649ECA9, fixed_id, {}, 5);
    Ident r;
    for (int i = 0; i < 5; i++) {
        r.addr.push_back(static_cast<uint8_t>(s));
        rand32_r(&s, static_cast<uint8_t>(i));
    }
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    r.seed = s;
    return r;
}

class HiSky : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(int16_t format, int32_t fixed_id = FIXED_ID, bool bind = false) {
        h.Reset(0, 7);
        Model.protocol = PROTOCOL_HISKY;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        for (auto& c : Channels) c = 0;
        HiSky_Cmds(bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    // `n` calls: every packet and RF_CH write, and each call's delay.
    Transactions Calls(int n) {
        Transactions log;
        for (int i = 0; i < n; i++) {
            uint32_t d = 0;
            const auto t = h.RunCallback(&d);
            EXPECT_EQ(d, 100u);
            log.insert(log.end(), t.begin(), t.end());
        }
        return log;
    }
};

TEST_F(HiSky, DefaultSendsOneDataPacketEveryNineCallsOnANewChannel) {
    Start(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // -150, -100, 0, +50, +100, +150 % on channels 1-6; channel 7 on.
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000, 1};
    for (int i = 0; i < 7; i++) Channels[i] = v[i];
    const auto log = Calls(9 * 3);
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 3u);
    // v * 450 / 10000 + 500, limited to 0..1000: -150 % -> 0 (-175 limited),
    // -100 % -> 50, channel 3 (0 %) -> 1000 - 500 = 500, +50 % -> 725,
    // +100 % -> 950, +150 % -> 1175 limited to 1000; channel 7 on -> 3;
    // channel 8 beyond the model's 7 -> 500.
    // Low bytes: 0x00 0x32 0xF4 0xD5 0xB6 0xE8 0x03 0xF4; high bits
    // 0, 0, 1, 2 -> 0b10'01'00'00 = 0x90; 3, 3, 0, 1 -> 0b01'00'11'11 = 0x4F.
    const Bytes expected = {0x00, 0x32, 0xF4, 0xD5, 0xB6, 0xE8, 0x03, 0xF4, 0x90, 0x4F};
    for (const auto& pk : p) EXPECT_EQ(pk, expected);
    const auto id = expected_ident(FIXED_ID);
    const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
    ASSERT_EQ(rf.size(), 3u);
    EXPECT_NE(rf[0], rf[1]);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR).front(), id.addr);
}

TEST_F(HiSky, DefaultHopChannels) {
    for (int32_t fid : {1, FIXED_ID, 0x7FFFFFFF}) {
        Start(0, fid);
        const auto id = expected_ident(fid);
        const auto rf = WritesOf(Calls(9 * 20), CHIP, NRF24L01_05_RF_CH);
        ASSERT_EQ(rf.size(), 20u);
        std::set<uint8_t> distinct;
        int band[3] = {};
        for (const auto& b : rf) {
            const uint8_t c = b[0];
            distinct.insert(c);
            EXPECT_GE(c, 2);
            EXPECT_LE(c, 74);
            EXPECT_NE((c ^ id.seed) & 1, 0u) << int(c);
            band[c <= 26 ? 0 : c <= 50 ? 1 : 2]++;
        }
        EXPECT_EQ(distinct.size(), 20u);
        for (int b : band) EXPECT_LE(b, 8);
    }
}

TEST_F(HiSky, BindingWithFixedIdZeroInterleavesTheFourBindPackets) {
    Start(0, 0);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    const auto id = expected_ident(0);
    const auto log = Calls(9 * 5);
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 10u);  // bind, data, bind, data, ...
    unsigned sum = 0;
    for (uint8_t b : id.addr) sum += b;
    EXPECT_EQ(p[0],
              (Bytes{0xFF, 0xAA, 0x55, id.addr[0], id.addr[1], id.addr[2], id.addr[3], id.addr[4], 0, 0}));
    for (int k = 1; k <= 3; k++) {
        EXPECT_EQ(p[2 * k][0], static_cast<uint8_t>(sum));
        EXPECT_EQ(p[2 * k][1], static_cast<uint8_t>(sum >> 8));
        EXPECT_EQ(p[2 * k][2], k - 1);
    }
    EXPECT_EQ(p[8], p[0]);             // the fifth bind packet starts the four again
    EXPECT_EQ(PROTOCOL_Binding(), 0);  // five bind packets, then done
    // Bind packets go out on channel 81 at the bind address.
    const auto addrs = WritesOf(log, CHIP, NRF24L01_10_TX_ADDR);
    EXPECT_EQ(addrs[0], (Bytes{0x12, 0x23, 0x23, 0x45, 0x78}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH)[0], Bytes{81});
    // After binding only data.
    EXPECT_EQ(SentPackets(Calls(9 * 2), CHIP).size(), 2u);
}

TEST_F(HiSky, Hk310SendsEachPacketTwiceAndAFailsafePacketPerPass) {
    Start(1);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s
    Channels[0] = 0;
    Channels[1] = 10000;
    Channels[2] = -15000;
    Model.limits[2].flags |= CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 25;
    const auto id = expected_ident(FIXED_ID);
    // Five calls a frame (slots 1-2, 3, 4-6, 7-8, 9); each packet goes at
    // slot 9 and again at slot 3 of the next frame. The very first slot 3
    // repeats the still empty payload.
    auto p = SentPackets(Calls(5), CHIP);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], Bytes(10, 0));
    // 1500 -> 0xF82F; +100 % -> 1900 -> NOT 2533 = 0xF61A; -150 % -> 900 -> NOT 1200 = 0xFB4F.
    const Bytes normal = {0x2F, 0xF8, 0x1A, 0xF6, 0x4F, 0xFB, 0, 0x55, 0x67, 0};
    EXPECT_EQ(p[1], normal);
    // Frames 2-19 normal; the packet built after the last channel of a pass
    // (hop index back at 0) is the failsafe one.
    p = SentPackets(Calls(5 * 19), CHIP);
    ASSERT_EQ(p.size(), 38u);
    for (size_t k = 0; k + 1 < p.size(); k++) EXPECT_EQ(p[k], normal) << k;
    // Channels 1, 2 without failsafe: 0xF82F (NOT(1500 * 4 / 3) = NOT 2000);
    // channel 3: 1500 + 4 * 25 = 1600 -> NOT 2133 = 0xF7AA.
    const Bytes failsafe = {0x2F, 0xF8, 0x2F, 0xF8, 0xAA, 0xF7, 0, 0xAA, 0x5A, 0};
    EXPECT_EQ(p.back(), failsafe);
    EXPECT_EQ(SentPackets(Calls(2), CHIP), (std::vector<Bytes>{failsafe}));  // its repeat
    // Hop channels: (seed mod 50) + i.
    Start(1);
    const auto rf = WritesOf(Calls(5 * 20), CHIP, NRF24L01_05_RF_CH);
    ASSERT_EQ(rf.size(), 20u);
    for (int i = 0; i < 20; i++) EXPECT_EQ(rf[i][0], id.seed % 50 + i);
}

TEST_F(HiSky, CommandAnswers) {
    Start(0);
    EXPECT_EQ(HiSky_Cmds(CMD_NUM_CHANNELS), 7);
    EXPECT_EQ(HiSky_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(HiSky_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(HiSky_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(HiSky_Cmds(CMD_TELEMETRY_STATE), -1);
    HiSky_Cmds(CMD_BIND);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 1000u);
    EXPECT_EQ(HiSky_Cmds(CMD_DEINIT), 1);
}
}  // namespace
