// The BlueFly protocol from the bytes it writes to the nRF24L01: address and
// hop channels, the six-call frame with its bind packet, the channel words
// and the receivers' two-byte check.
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
constexpr int32_t FIXED_ID = 0x123456;
const Bytes BIND_ADDR = {0x32, 0xAA, 0x45, 0x45, 0x78};

// The check as the receivers compute it, step by step.
Bytes with_check(Bytes d) {
    uint8_t a = 0xFF, b = 0xFF;
    for (uint8_t byte : d) {
        uint8_t x = a ^ byte;
        x ^= x >> 4;
        a = b;
        b = x;
        const uint8_t u = static_cast<uint8_t>(x << 4 | x >> 4);
        const uint8_t rl2 = static_cast<uint8_t>(u << 2 | u >> 6),
                      rl1 = static_cast<uint8_t>(u << 1 | u >> 7);
        a ^= (rl2 & 0x1F) ^ (u & 0xF0);
        b ^= rl1 & 0xE0;
    }
    d.push_back(a);
    d.push_back(b);
    return d;
}

struct Ident {
    Bytes addr;
    uint8_t start;
};
// 0x7649ECA9, the fixed id's bytes, five rounds; each address byte the low
// byte and then a round fed its index; four rounds; ((s >> 8) mod 47) + 2.
Ident expected_ident(int32_t fixed_id) {
    uint32_t s = ExpectedSeed(0x7649ECA9, fixed_id, 5);
    Ident r;
    for (uint8_t i = 0; i < 5; i++) {
        r.addr.push_back(static_cast<uint8_t>(s & 0xFF));
        rand32_r(&s, i);
    }
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    r.start = static_cast<uint8_t>((s >> 8) % 47 + 2);
    return r;
}

class BlueFly : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(int32_t fixed_id, bool bind = false, int num_channels = 6) {
        StartModel(h, BlueFly_Cmds, PROTOCOL_BLUEFLY, fixed_id, num_channels, bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    // `frames` frames of six calls, each asking for 100.
    Transactions Frames(int frames) { return CallsExpecting(h, 6 * frames, 100); }
};

TEST(BlueFlyCheck, TheReferenceBytes) {
    // Bytes 0, 1, ... 9 give A = 0xB4, B = 0x58.
    const Bytes d = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(with_check(d), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xB4, 0x58}));
}

TEST_F(BlueFly, DataPacketFromTheChannels) {
    Start(FIXED_ID);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    const auto p = SentPackets(Frames(1), CHIP);
    ASSERT_EQ(p.size(), 1u);
    // 500 + v * 300 / 10000: 50, 200, 500, 650, 800, 950; 7, 8 beyond the
    // model -> 500. Low bytes 32 C8 F4 8A 20 B6 F4 F4; high bits 0, 0, 1, 2
    // -> 0x90; 3, 3, 1, 1 -> 0x5F.
    EXPECT_EQ(p[0], with_check({0x32, 0xC8, 0xF4, 0x8A, 0x20, 0xB6, 0xF4, 0xF4, 0x90, 0x5F}));
}

TEST_F(BlueFly, ValuesAreLimitedAndTheCountIsCapped) {
    Start(FIXED_ID, false, 8);  // eight asked, six carried
    const int32_t v[] = {-20000, 20000, 0, 0, 0, 0, 10000, 10000};
    for (int i = 0; i < 8; i++) Channels[i] = v[i];
    // -200 % -> -100 -> 0; +200 % -> 1100 -> 1000 (0x3E8); 7, 8 -> 500.
    // High bits 0, 3, 1, 1 -> 0x5C; 1, 1, 1, 1 -> 0x55.
    EXPECT_EQ(SentPackets(Frames(1), CHIP).at(0),
              with_check({0x00, 0xE8, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0x5C, 0x55}));
}

TEST_F(BlueFly, FrameOrder) {
    Start(FIXED_ID, true);
    const auto id = expected_ident(FIXED_ID);
    EXPECT_TRUE(h.RunCallback().empty());  // build
    auto t = h.RunCallback();              // data tune, flush, send
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.addr});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.start}});
    EXPECT_EQ(Strobes(t, CHIP), Bytes{NRF24L01_FLUSH_TX});
    EXPECT_EQ(SentPackets(t, CHIP).size(), 1u);
    EXPECT_TRUE(h.RunCallback().empty());
    t = h.RunCallback();  // bind tune, flush, send
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{BIND_ADDR});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{81}});
    EXPECT_EQ(Strobes(t, CHIP), Bytes{NRF24L01_FLUSH_TX});
    // Bind packet: the address, the first hop channel, six 0x55.
    Bytes bind = id.addr;
    bind.push_back(id.start);
    bind.insert(bind.end(), 6, 0x55);
    EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{bind});
    EXPECT_TRUE(h.RunCallback().empty());
    EXPECT_EQ(WritesOf(h.RunCallback(), CHIP, NRF24L01_06_RF_SETUP).size(), 1u);  // power
}

TEST_F(BlueFly, BindPacketsRunOutWithTheIndication) {
    Start(FIXED_ID, true);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(SentPackets(Frames(4), CHIP).size(), 8u);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    h.RunCallback();
    h.RunCallback();
    h.RunCallback();
    // The fifth and last bind packet goes out in the call that ends binding.
    EXPECT_EQ(SentPackets(h.RunCallback(), CHIP).size(), 1u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    h.RunCallback();
    h.RunCallback();
    EXPECT_EQ(SentPackets(Frames(3), CHIP).size(), 3u);  // data only
}

TEST_F(BlueFly, BindsAtStartOnlyWithoutFixedId) {
    Start(0);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    const auto id = expected_ident(0);
    const auto p = SentPackets(Frames(1), CHIP);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(Bytes(p[1].begin(), p[1].begin() + 6),
              (Bytes{id.addr[0], id.addr[1], id.addr[2], id.addr[3], id.addr[4], id.start}));
    Start(FIXED_ID);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(SentPackets(Frames(1), CHIP).size(), 1u);
}

TEST_F(BlueFly, HopChannels) {
    for (int32_t fid : {0, 1, FIXED_ID, 0x7FFFFFFF}) {
        Start(fid);
        const auto id = expected_ident(fid);
        const auto rf = WritesOf(Frames(16), CHIP, NRF24L01_05_RF_CH);
        ASSERT_EQ(rf.size(), fid ? 16u : 16u + 5u);
        std::vector<uint8_t> data;
        for (const auto& b : rf)
            if (b[0] != 81) data.push_back(b[0]);
        ASSERT_GE(data.size(), 16u);
        for (int k = 0; k < 15; k++) {
            EXPECT_EQ(data[k], id.start + 2 * k) << fid;
            EXPECT_LE(data[k], 76);
        }
        EXPECT_EQ(data[15], id.start);
    }
}

TEST_F(BlueFly, ChipSetUpAndCommandAnswers) {
    h.Reset(0, 6);
    Model.protocol = PROTOCOL_BLUEFLY;
    Model.fixed_id = FIXED_ID;
    BlueFly_Cmds(CMD_INIT);
    const auto log = h.Take();
    const auto id = expected_ident(FIXED_ID);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{id.addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_11_RX_PW_P0), std::vector<Bytes>{{12}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{81}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_00_CONFIG), std::vector<Bytes>{{0x0E}});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 1000u);
    EXPECT_EQ(BlueFly_Cmds(CMD_NUM_CHANNELS), 6);
    EXPECT_EQ(BlueFly_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(BlueFly_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(BlueFly_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(BlueFly_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(BlueFly_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(BlueFly_Cmds(CMD_CHECK_MODULE), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
