// The ESky protocol from the bytes it writes to the nRF24L01: the
// identifier, the two channels drawn at the start, the bind series on
// channel 50, the six-packet frames and the wait for the chip.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/timer_calls.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;
// 0xB2C54A2F XOR (f + (f << 16)) = 0xB2C54A2F XOR 0x34683456 = 0x86AD7E79:
// the address AD 7E 79 BB.
const Bytes ADDR = {0xAD, 0x7E, 0x79, 0xBB};

struct Draw {
    uint8_t code, c1, c2;
};
// r = the generator's next value mod 74; code r + 10; c1 = (5r + 37) mod 74
// + 10; c2 = 5r mod 74 + 10.
Draw draw(uint32_t r) {
    r %= 74;
    return {static_cast<uint8_t>(r + 10), static_cast<uint8_t>((5 * r + 37) % 74 + 10),
            static_cast<uint8_t>(5 * r % 74 + 10)};
}

class ESky : public ::testing::Test {
protected:
    ProtocolHarness h;
    Draw d{};
    // `seed`: the shared generator's state at the start (0: its power-on value).
    void Start(bool bind, int32_t fixed_id = FIXED_ID, uint32_t seed = 0) {
        h.Reset(0, 6);
        Model.protocol = PROTOCOL_ESKY;
        Model.fixed_id = fixed_id;
        for (auto& c : Channels) c = 0;
        if (seed) rand_seed = seed;
        uint32_t copy = rand_seed;
        d = draw(rand32_r(&copy, 0));
        ESKY_Cmds(bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    Transactions Call(uint32_t delay) { return CallExpecting(h, delay); }
};

TEST_F(ESky, DataFramesOfSixPacketsOnTwoChannels) {
    Start(false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    EXPECT_TRUE(SentPackets(Call(150), CHIP).empty());  // the channels are drawn
    const auto log = CallsExpecting(h, 7, 3333);
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 7u);
    // v limited to +-100 %, * 500 / 10000 + 1500, high byte first:
    // 1000 = 03 E8 (twice), 1500 = 05 DC, 1750 = 06 D6, 2000 = 07 D0 (twice).
    const Bytes values = {0x03, 0xE8, 0x03, 0xE8, 0x05, 0xDC, 0x06, 0xD6, 0x07, 0xD0, 0x07, 0xD0};
    // End bytes 6, 2 c1, 2 c2, 6, 2 c1, 2 c2; channels c1 x 3, c2 x 3.
    const uint8_t ends[6] = {6, static_cast<uint8_t>(2 * d.c1), static_cast<uint8_t>(2 * d.c2),
                             6, static_cast<uint8_t>(2 * d.c1), static_cast<uint8_t>(2 * d.c2)};
    for (int i = 0; i < 7; i++) {
        Bytes e = values;
        e.push_back(ends[i % 6]);
        EXPECT_EQ(p[i], e) << i;
    }
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH),
              (std::vector<Bytes>{{d.c1}, {d.c1}, {d.c1}, {d.c2}, {d.c2}, {d.c2}, {d.c1}}));
}

TEST_F(ESky, ChannelsAreReadOncePerFrame) {
    Start(false);
    Call(150);
    Call(3333);
    Channels[0] = 10000;  // changed inside the frame: seen with the next frame
    const auto log = CallsExpecting(h, 6, 3333);
    const auto p = SentPackets(log, CHIP);
    for (int i = 0; i < 5; i++) EXPECT_EQ((Bytes{p[i][0], p[i][1]}), (Bytes{0x05, 0xDC})) << i;
    EXPECT_EQ((Bytes{p[5][0], p[5][1]}), (Bytes{0x07, 0xD0}));
}

TEST_F(ESky, ZeroDrawGivesTheReferenceChannels) {
    // A generator state whose next value is a multiple of 74.
    uint32_t seed = 1;
    for (;; seed++) {
        uint32_t t = seed;
        if (rand32_r(&t, 0) % 74 == 0) break;
    }
    Start(false, FIXED_ID, seed);
    EXPECT_EQ(d.code, 10);
    Call(150);
    const auto log = CallsExpecting(h, 6, 3333);
    // r = 0: channels 47, 47, 47, 10, 10, 10; end bytes 6, 94, 20, 6, 94, 20.
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH),
              (std::vector<Bytes>{{47}, {47}, {47}, {10}, {10}, {10}}));
    Bytes ends;
    for (const auto& p : SentPackets(log, CHIP)) ends.push_back(p[12]);
    EXPECT_EQ(ends, (Bytes{6, 94, 20, 6, 94, 20}));
}

TEST_F(ESky, BindSeriesOnChannel50ThenTheDataAddress) {
    Start(true);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    Call(150);
    auto t = Call(3333);
    // tx_id[2], [1], [0], the channel code, 0x18, 0x29, seven zeros.
    const Bytes bind = {0x79, 0x7E, 0xAD, d.code, 0x18, 0x29, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{bind});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{50}});
    const auto log = CallsExpecting(h, 999, 3333);
    EXPECT_EQ(SentPackets(log, CHIP).size(), 999u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);  // after the thousandth
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x02}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{ADDR});
    EXPECT_EQ(SentPackets(Call(3333), CHIP).at(0).size(), 13u);  // data now
}

TEST_F(ESky, ChipSetUpForBindingAndData) {
    h.Reset(0, 6);
    Model.protocol = PROTOCOL_ESKY;
    Model.fixed_id = FIXED_ID;
    ESKY_Cmds(CMD_BIND);
    auto log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x01}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{{0, 0, 0}}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{50}});
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++)
        EXPECT_EQ(WritesOf(log, CHIP, reg), std::vector<Bytes>{{13}}) << int(reg);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00);  // 1 Mbit/s
    ESKY_Cmds(CMD_INIT);
    log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x02}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{ADDR});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{ADDR});
}

TEST_F(ESky, FixedIdZeroHashesTheModel) {
    // (CRC of the model image) mod 999999, bits 16-23, 8-15, 0-7.
    Start(false, 0);
    const uint32_t s = ExpectedModelCrc() % 999999;
    ESKY_Cmds(CMD_INIT);
    const auto addr = WritesOf(h.Take(), CHIP, NRF24L01_10_TX_ADDR);
    EXPECT_EQ(addr, (std::vector<Bytes>{{static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
                                         static_cast<uint8_t>(s), 0xBB}}));
    // Another model name, another identifier.
    std::snprintf(Model.name, sizeof Model.name, "Heli 2");
    ESKY_Cmds(CMD_INIT);
    EXPECT_NE(WritesOf(h.Take(), CHIP, NRF24L01_10_TX_ADDR), addr);
}

TEST_F(ESky, WaitsWhileTheChipHoldsThePacket) {
    Start(false);
    Call(150);
    EXPECT_EQ(SentPackets(Call(3333), CHIP).size(), 1u);
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);  // pending
    EXPECT_TRUE(SentPackets(Call(100), CHIP).empty());
    EXPECT_TRUE(SentPackets(Call(100), CHIP).empty());
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x20);  // sent
    EXPECT_EQ(SentPackets(Call(3333), CHIP).size(), 1u);
    // Gave up after retransmissions (0x10), or both bits as the echoing
    // bus answers: the packet has left the FIFO either way.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x10);
    EXPECT_EQ(SentPackets(Call(3333), CHIP).size(), 1u);
    h.ClearRegister(CHIP, NRF24L01_07_STATUS);
    EXPECT_EQ(SentPackets(Call(3333), CHIP).size(), 1u);
}

TEST_F(ESky, PowerChangesAtTheStartOfAFrame) {
    Start(false);
    Call(150);
    Call(3333);
    Model.tx_power = static_cast<TxPower>(2);
    for (int i = 0; i < 4; i++) {
        const auto t = Call(3333);
        EXPECT_TRUE(WritesOf(t, CHIP, NRF24L01_06_RF_SETUP).empty()) << i;
    }
    // The sixth packet ends the frame: the new power applies from there.
    EXPECT_EQ(WritesOf(Call(3333), CHIP, NRF24L01_06_RF_SETUP).size(), 1u);
}

TEST_F(ESky, CommandAnswers) {
    Start(false);
    EXPECT_EQ(ESKY_Cmds(CMD_NUM_CHANNELS), 6);
    EXPECT_EQ(ESKY_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(ESKY_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(ESKY_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(ESKY_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(ESKY_Cmds(CMD_TELEMETRY_STATE), -1);
    // This handler does not check its chip: the module check and stopping answer 0.
    EXPECT_EQ(ESKY_Cmds(CMD_CHECK_MODULE), 0);
    ESKY_Cmds(CMD_INIT);
    EXPECT_EQ(ESKY_Cmds(CMD_DEINIT), 0);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
