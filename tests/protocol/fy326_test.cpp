// The FY326 protocol from the bytes it writes to the nRF24L01: identifier
// and channels of both formats, the FY326 bind and its fixed receiver id,
// the FY319 answer loop with a scripted receiver, and the data packet.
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
enum : int16_t { FY326 = 0, FY319 = 1 };

struct Ident {
    uint8_t txid[5];
};
// 0xB2C54A2F, the fixed id's bytes, four rounds: txid 0-3 = bits 24-31 ..
// 0-7; four more rounds, txid 4 = the low byte.
Ident expected_ident(int32_t fixed_id) {
    uint32_t s = ExpectedSeed(0xB2C54A2F, fixed_id, 4);
    Ident r;
    for (int i = 0; i < 4; i++) r.txid[i] = static_cast<uint8_t>(s >> (24 - 8 * i));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    r.txid[4] = static_cast<uint8_t>(s & 0xFF);
    return r;
}

class Fy326 : public ::testing::Test {
protected:
    ProtocolHarness h;
    Ident id{};
    void Start(int16_t format, int32_t fixed_id = FIXED_ID, int num_channels = 11) {
        h.Reset(0, num_channels);
        Model.protocol = PROTOCOL_FY326;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        for (auto& c : Channels) c = 0;
        id = expected_ident(fixed_id);
        FY326_Cmds(CMD_INIT);
        h.Take();
    }
    Transactions Call(uint32_t delay) { return CallExpecting(h, delay); }
    void Sticks() {
        // -150, -100, 0, +50, +100, +150 % on channels 1-6.
        const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
        for (int i = 0; i < 6; i++) Channels[i] = v[i];
    }
};

// Sticks limited to +-100 % and mapped 0..200: ch1 -150 % -> 0 -> 200 - 0
// = 0xC8; ch2 -100 % -> 0; ch4 +50 % -> 150 -> 200 - 150 = 0x32; ch3 0 %
// -> 100 = 0x64. Bytes 9-11: 200 / 10 - 10 = 0x0A, 0 / 10 - 10 = 0xF6,
// 50 / 10 - 10 = 0xFB.
const Bytes STICKS = {0xC8, 0x00, 0x32, 0x64};
const Bytes TENTHS = {0x0A, 0xF6, 0xFB};

TEST_F(Fy326, Fy326BindsOnceThenSendsDataWithTheFixedReceiverId) {
    Start(FY326);
    EXPECT_EQ(PROTOCOL_Binding(), -1);  // no deadline
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    Sticks();
    auto t = Call(300);
    // Bind: byte 1 0x55, bytes 6-8 txid 0-2, byte 13 the start's rxid 0xAA.
    Bytes bind = {id.txid[3], 0x55, 0xC8, 0x00, 0x32, 0x64, id.txid[0], id.txid[1],
                  id.txid[2], 0x0A, 0xF6, 0xFB, 0x00, 0xAA, id.txid[4]};
    EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{bind});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{23}});
    t = Call(1500);  // listening
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_00_CONFIG).back(), Bytes{0x0F});
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    t = Call(1500);  // nothing read; transmitting again
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_FALSE(OfChip(t, CHIP).empty());
    for (const auto& x : t) EXPECT_NE(x.out[0], NRF24L01_R_RX_PAYLOAD);
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_00_CONFIG).back(), Bytes{0x0E});
    // Data: channel 6 on -> 0x02, "Expert" On -> 0x04; byte 6 0xAA as the
    // receivers expect, byte 13 rxid 0x7E.
    t = Call(1500);
    const Bytes data = {id.txid[3], 0x06, 0xC8, 0x00, 0x32, 0x64, 0xAA,      id.txid[1],
                        id.txid[2], 0x0A, 0xF6, 0xFB, 0x00, 0x7E, id.txid[4]};
    EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{data});
}

TEST_F(Fy326, Fy326HopChannels) {
    for (int32_t fid : {0, 1, FIXED_ID, 0x7FFFFFFF}) {
        Start(FY326, fid);
        for (int i = 0; i < 3; i++) h.RunCallback();
        const auto log = CallsExpecting(h, 6, 1500);
        // txid0 & 0x0F, (txid0 >> 4) + 0x10, (txid1 & 0x0F) + 0x20,
        // (txid1 >> 4) + 0x30, (txid2 >> 4) + 0x40, then round again.
        const uint8_t* x = id.txid;
        const std::vector<Bytes> expected = {
            {static_cast<uint8_t>(x[0] & 0x0F)},          {static_cast<uint8_t>((x[0] >> 4) + 0x10)},
            {static_cast<uint8_t>((x[1] & 0x0F) + 0x20)}, {static_cast<uint8_t>((x[1] >> 4) + 0x30)},
            {static_cast<uint8_t>((x[2] >> 4) + 0x40)},   {static_cast<uint8_t>(x[0] & 0x0F)}};
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), expected) << fid;
    }
}

TEST_F(Fy326, Fy319WaitsForTheReceiverThenAnswers255Times) {
    Start(FY319);
    Sticks();
    auto t = Call(300);  // listening on 23
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{23}});
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);
    for (int i = 0; i < 5; i++) {
        t = Call(300);
        EXPECT_TRUE(SentPackets(t, CHIP).empty());
        for (const auto& x : t) EXPECT_NE(x.out[0], NRF24L01_R_RX_PAYLOAD);
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // The receiver's packet: 0x10 + i, its id 0x5A in byte 13; five bytes
    // more than a packet are queued and must stay unread.
    Bytes rx;
    for (int i = 0; i < 20; i++) rx.push_back(static_cast<uint8_t>(0x10 + i));
    rx[13] = 0x5A;
    h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, rx);
    h.SetRegister(CHIP, NRF24L01_07_STATUS, NRF24L01_RX_DR);
    t = Call(300);
    EXPECT_EQ(h.Pending(CHIP, NRF24L01_R_RX_PAYLOAD), 5u);
    h.ClearRegister(CHIP, NRF24L01_07_STATUS);
    // The answer: txid 3, 0x80, bytes 2-5 the (single) channel, 6-13 as
    // received, txid 4.
    const uint8_t ch = id.txid[0] & 0x7F;
    Bytes answer = {id.txid[3], 0x80, ch, ch, ch, ch};
    answer.insert(answer.end(), rx.begin() + 6, rx.begin() + 14);
    answer.push_back(id.txid[4]);
    const auto log = CallsExpecting(h, 255, 1500);
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 255u);
    for (int i = 0; i < 6; i++) EXPECT_EQ(p[i], answer) << i;
    answer[1] = 0x40;
    for (int i = 6; i < 255; i++) EXPECT_EQ(p[i], answer) << i;
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Data with the receiver's id, bytes 6-8 the sticks on 0..255:
    // NOT 0 = 0xFF, 0, NOT 191 (+50 %: 255 * 15000 / 20000) = 0x40.
    t = Call(1500);
    const Bytes data = {id.txid[3], 0x06, 0xC8, 0x00, 0x32, 0x64, 0xFF,      0x00,
                        0x40,       0x0A, 0xF6, 0xFB, 0x00, 0x5A, id.txid[4]};
    EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{data});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{ch}});
    EXPECT_EQ(WritesOf(Call(1500), CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{ch}});
}

TEST_F(Fy326, SwitchBitsAndExpertOption) {
    struct Case {
        int ch;  // 1-based, set to +100 %
        int16_t expert;
        uint8_t byte1;
    };
    const Case cases[] = {{9, 0, 0x84}, {10, 0, 0x44}, {6, 0, 0x06}, {11, 0, 0x05},
                          {0, 0, 0x04}, {0, 1, 0x00},  {9, 1, 0x80}, {7, 1, 0x00}};
    for (const auto& c : cases) {
        Start(FY326);
        Model.protocol_opts[1] = c.expert;
        if (c.ch) Channels[c.ch - 1] = 10000;
        for (int i = 0; i < 3; i++) h.RunCallback();
        EXPECT_EQ(SentPackets(Call(1500), CHIP).at(0)[1], c.byte1) << c.ch << " " << c.expert;
    }
}

TEST_F(Fy326, CentredSticks) {
    Start(FY326);
    for (int i = 0; i < 3; i++) h.RunCallback();
    const Bytes p = SentPackets(Call(1500), CHIP).at(0);
    // 100 in bytes 2-5, 100 / 10 - 10 = 0 in 9-11.
    EXPECT_EQ(Bytes(p.begin() + 2, p.begin() + 6), (Bytes{100, 100, 100, 100}));
    EXPECT_EQ(Bytes(p.begin() + 9, p.begin() + 12), (Bytes{0, 0, 0}));
    // Channel 1 at +100 %: byte 2 = 0, byte 9 = 0xF6.
    Channels[0] = 10000;
    const Bytes q = SentPackets(Call(1500), CHIP).at(0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[9], 0xF6);
}

TEST_F(Fy326, ChipSetUpByFormatAndCommandAnswers) {
    const Bytes addr = {0x15, 0x59, 0x23, 0xC6, 0x29};
    h.Reset(0, 11);
    Model.protocol = PROTOCOL_FY326;
    FY326_Cmds(CMD_BIND);
    auto log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x01}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{{0x15, 0x59, 0x23}}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_11_RX_PW_P0), std::vector<Bytes>{{15}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_1C_DYNPD), std::vector<Bytes>{{0x3F}});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s
    Model.protocol_opts[0] = FY319;
    FY326_Cmds(CMD_INIT);
    log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x03}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{addr});
    EXPECT_EQ(FY326_Cmds(CMD_NUM_CHANNELS), 11);
    EXPECT_EQ(FY326_Cmds(CMD_DEFAULT_NUM_CHANNELS), 11);
    EXPECT_EQ(FY326_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(FY326_Cmds(CMD_CURRENT_ID), 0);
    EXPECT_EQ(FY326_Cmds(CMD_TELEMETRY_STATE), -1);
    const auto* opts = reinterpret_cast<const char* const*>(FY326_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Format");
    EXPECT_STREQ(opts[2], "FY319");
    EXPECT_STREQ(opts[4], "Expert");
    EXPECT_STREQ(opts[6], "Off");
    EXPECT_EQ(opts[8], nullptr);
    EXPECT_EQ(FY326_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
