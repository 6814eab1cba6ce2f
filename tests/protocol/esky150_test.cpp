// The ESky150 protocol from the bytes it writes to the nRF24L01: identifier
// and its two channels, the bind series at "sstc", the data packet with its
// two-bit switches, and the alternation of the channels.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/timer_calls.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;
const Bytes SSTC = {0x73, 0x73, 0x74, 0x63};

struct Ident {
    Bytes addr;
    uint8_t ch0, ch1;
};
// 0xB2C54A2F, the fixed id's bytes, four rounds; the address bits 24-31 ..
// 0-7; a = (the address read little-endian) mod 37; channels a + 2, a + 42.
Ident expected_ident(int32_t fixed_id) {
    const uint32_t s = ExpectedSeed(0xB2C54A2F, fixed_id, 4);
    Ident r;
    r.addr = {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
              static_cast<uint8_t>(s)};
    const uint32_t le = (s >> 24) | ((s >> 8) & 0xFF00) | ((s << 8) & 0xFF0000) | (s << 24);
    r.ch0 = static_cast<uint8_t>(le % 37 + 2);
    r.ch1 = static_cast<uint8_t>(le % 37 + 42);
    return r;
}

class ESky150 : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(bool rebind, int32_t fixed_id = FIXED_ID, int num_channels = 7) {
        h.Reset(0, num_channels);
        Model.protocol = PROTOCOL_ESKY150;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = rebind ? 1 : 0;
        for (auto& c : Channels) c = 0;
        ESKY150_Cmds(CMD_INIT);
        h.Take();
    }
    Transactions Call(uint32_t delay) { return CallExpecting(h, delay); }
    Bytes DataPacket() {
        const auto p = SentPackets(Call(4800), CHIP);
        EXPECT_EQ(p.size(), 1u);
        return p.empty() ? Bytes{} : p[0];
    }
};

TEST_F(ESky150, BindSeriesAtSstcOnChannelOne) {
    Start(true);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u);
    const auto id = expected_ident(FIXED_ID);
    auto t = Call(2000);
    // The address, "sstc", the address again, three zeros.
    Bytes bind = id.addr;
    bind.insert(bind.end(), SSTC.begin(), SSTC.end());
    bind.insert(bind.end(), id.addr.begin(), id.addr.end());
    bind.insert(bind.end(), 3, 0);
    EXPECT_EQ(SentPackets(t, CHIP), (std::vector<Bytes>{bind, bind}));  // sent, and once again
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{SSTC});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{1}});
    for (int i = 0; i < 4; i++) EXPECT_EQ(SentPackets(Call(2000), CHIP), std::vector<Bytes>{bind});
    // Six bind packets, then in the same call the data address and the
    // first data packet on the channel still tuned.
    t = Call(4800);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.addr});
    EXPECT_TRUE(WritesOf(t, CHIP, NRF24L01_05_RF_CH).empty());
    ASSERT_EQ(SentPackets(t, CHIP).size(), 1u);
    EXPECT_EQ(SentPackets(t, CHIP)[0].size(), 15u);
}

TEST_F(ESky150, DataAlternatesBetweenTheTwoChannels) {
    for (int32_t fid : {0, 1, FIXED_ID, 0x7FFFFFFF}) {
        Start(false, fid);
        const auto id = expected_ident(fid);
        EXPECT_EQ(id.ch1 - id.ch0, 40);
        EXPECT_GE(id.ch0, 2);
        EXPECT_LE(id.ch0, 38);
        const auto log = CallsExpecting(h, 6, 4800);
        // The first packet stays where the chip is; every later one
        // switches channel.
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH),
                  (std::vector<Bytes>{{id.ch1}, {id.ch0}, {id.ch1}, {id.ch0}, {id.ch1}}))
            << fid;
        EXPECT_EQ(SentPackets(log, CHIP).size(), 6u);
    }
}

TEST_F(ESky150, DataPacketFromTheChannels) {
    Start(false);
    const auto id = expected_ident(FIXED_ID);
    // -150, -100, 0, +50 %; channel 5 +100 %, 6 +150 %, 7 -50 %.
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000, -5000};
    for (int i = 0; i < 7; i++) Channels[i] = v[i];
    const Bytes p = DataPacket();
    // T = 1000 (03E8); A = 3000 - 1000 = 2000 (07D0); E = 1500 (05DC);
    // R = 3000 - 1750 = 1250 (04E2); C6 = 2000 = 0x7D0; S5 = 3, S7 = 1.
    // 2: 3 << 6 | 1 << 4 | 0x03 = 0xD3; 4: 0x7 << 4 | 0x07; 6: 0xD << 4 | 0x05;
    // 8: 0x0 << 4 | 0x04. Sum of 2-9: 0x599; plus both channels.
    const uint8_t sum = static_cast<uint8_t>(0x99 + id.ch0 + id.ch1);
    EXPECT_EQ(p, (Bytes{id.ch0, id.ch1, 0xD3, 0xE8, 0x77, 0xD0, 0xD5, 0xDC, 0x04, 0xE2, 0, 0, 0, 0, sum}));
}

TEST_F(ESky150, TwoBitSwitches) {
    struct Case {
        int32_t value;
        uint8_t bits;
    };
    const Case cases[] = {{-10000, 0}, {-5001, 0}, {-5000, 1}, {-1, 1},
                          {0, 2},      {4999, 2},  {5000, 3},  {10000, 3}};
    for (const auto& c : cases) {
        Start(false);
        Channels[4] = c.value;
        EXPECT_EQ(DataPacket()[2] >> 6, c.bits) << c.value;
    }
    // Channel 7 beyond a five-channel model reads 0 whatever its value;
    // channel 5 within it still counts.
    Start(false, FIXED_ID, 5);
    Channels[4] = 5000;
    Channels[6] = 10000;
    EXPECT_EQ(DataPacket()[2] & 0xF0, 0xC0);
}

TEST_F(ESky150, RebindOptionAndCommandAnswers) {
    Start(false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(Call(4800), CHIP, NRF24L01_10_TX_ADDR).size(), 1u);
    Start(true);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(Call(2000), CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{SSTC});
    EXPECT_EQ(ESKY150_Cmds(CMD_NUM_CHANNELS), 7);
    EXPECT_EQ(ESKY150_Cmds(CMD_DEFAULT_NUM_CHANNELS), 4);
    EXPECT_EQ(ESKY150_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(ESKY150_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(ESKY150_Cmds(CMD_TELEMETRY_STATE), -1);
    const auto* opts = reinterpret_cast<const char* const*>(ESKY150_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Re-bind");
    EXPECT_STREQ(opts[1], "No");
    EXPECT_STREQ(opts[2], "Yes");
    EXPECT_EQ(opts[3], nullptr);
    EXPECT_EQ(opts[4], nullptr);
    EXPECT_EQ(ESKY150_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}

TEST_F(ESky150, ChipSetUpAndPower) {
    h.Reset(0, 7);
    Model.protocol = PROTOCOL_ESKY150;
    Model.fixed_id = FIXED_ID;
    Model.tx_power = static_cast<TxPower>(6);
    ESKY150_Cmds(CMD_INIT);
    const auto log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{SSTC});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_11_RX_PW_P0), std::vector<Bytes>{{15}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_1C_DYNPD), std::vector<Bytes>{{0x01}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_1D_FEATURE), std::vector<Bytes>{{0x07}});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x08);  // 2 Mbit/s
    EXPECT_EQ(NRF24L01_RfSetup() & 0x06, 0x06);  // level 6
    Call(4800);
    // A new power is applied when the next packet is built.
    Model.tx_power = static_cast<TxPower>(0);
    Call(4800);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x06, 0x00);
}
}  // namespace
