// GW008 from the enhanced-mode XN297 frames it hands the nRF24L01 and the
// answers scripted into its receive window. Identifiers: the generator from
// 0xB2C54A2F fed fixed ID 0x123456 (lowest byte first), then four rounds,
// gives s = 0x6E0ECA9A: txid 9A CA; channels (s >> 8i) mod 55 + 16 of the
// whole shifted value: 1846463130 mod 55 = 50 -> 66, 0x6E0ECA mod 55 = 46 ->
// 62, 0x6E0E mod 55 = 14 -> 30, 0x6E mod 55 = 0 -> 16. Fixed ID 0: four
// rounds only, s = 0xAD9244D5: txid D5 44, channels 16, 33, 65, 24.
#include <gtest/gtest.h>

#include "protocol/gw008_answer.h"
#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;
constexpr uint16_t CRC_XOR = 0x3C7D;
const Bytes ADDR(5, 0xCC);

class Gw008 : public ToyTest {
protected:
    void Start(int32_t fixed_id = FIXED_ID, int channels = 6, ProtoCommand cmd = CMD_INIT) {
        ToyTest::Start(GW008_Cmds, PROTOCOL_GW008, fixed_id, channels, cmd);
        h.SetRegister(NRF, NRF24L01_07_STATUS, 0x00);  // nothing received
    }
    Bytes Payload(const ToyCall& c) {
        EXPECT_EQ(c.packets.size(), 1u);
        if (c.packets.empty()) return Bytes(15, 0);
        const AirFrame f = Xn297EnhancedRead(c.packets[0], 5, 15, CRC_XOR);
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, ADDR);
        EXPECT_EQ(f.length, 15);
        return f.payload;
    }
    // The receiver's answer waiting when the bind call after a window looks.
    void Answer(const Bytes& payload, int length_field) {
        h.SetRegister(NRF, NRF24L01_07_STATUS, 0x40);
        h.QueueRead(NRF, NRF24L01_R_RX_PAYLOAD, Xn297EnhancedAnswer(payload, length_field, 5));
    }
    // Bind packet and window; then the answer, if any, is looked at.
    void BindRound() {
        Call();
        Call();
    }
    static Bytes Valid(uint8_t rxid) { return {0x9A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, rxid, 0xCA}; }
};

TEST_F(Gw008, BindPacketsAlternateWithReceiveWindows) {
    Start();
    EXPECT_EQ(FirstDelay(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    const Bytes bind = {0x9A, 0x55, 66, 62, 30, 16, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xCA};
    for (int round = 0; round < 3; round++) {
        const ToyCall send = Call();
        EXPECT_EQ(send.delay, 300u);
        EXPECT_EQ(send.channel(), 2);
        EXPECT_EQ(Payload(send), bind) << round;
        const ToyCall listen = Call();
        EXPECT_EQ(listen.delay, 5000u);
        EXPECT_TRUE(listen.packets.empty());
        // Receiving: configured 0x0F, of which the chip gets powered up and
        // receive (0x03); the XN297 CRC is the emulation's own.
        const auto config = WritesOf(listen.log, NRF, NRF24L01_00_CONFIG);
        ASSERT_FALSE(config.empty());
        EXPECT_EQ(config.back(), (Bytes{0x03}));
    }
    EXPECT_NE(PROTOCOL_Binding(), 0);
}

TEST_F(Gw008, ItsAnswerStartsDataCarryingTheReceiverId) {
    Start();
    BindRound();
    Answer(Valid(0x5A), 15);
    const ToyCall taken = Call();
    EXPECT_TRUE(taken.packets.empty());
    EXPECT_EQ(taken.delay, 2400u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    h.SetRegister(NRF, NRF24L01_07_STATUS, 0x00);
    // Channels 1-6 at -150 -100 0 +50 +100 +150 %: ch1 200->0 limited to
    // -100 % = 200; ch2 0->200 at -100 % = 0; ch4 200->0 at +50 % =
    // 200 - 200 * 15000 / 20000 = 50; ch3 0->200 centred = 100; ch6 on: 0x41.
    const Bytes data = {0x9A, 0x41, 200, 0, 50, 100, 0xAA, 0x02, 0, 0, 0, 0, 0, 0x5A, 0xCA};
    Bytes channels;
    for (int i = 0; i < 9; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 2400u);
        EXPECT_EQ(Payload(c), data) << i;
        channels.push_back(static_cast<uint8_t>(c.channel()));
    }
    // Two packets on each channel, in stored order.
    EXPECT_EQ(channels, (Bytes{66, 66, 62, 62, 30, 30, 16, 16, 66}));
}

TEST_F(Gw008, AnswersThatAreNotOursKeepItBinding) {
    const Bytes valid = Valid(1);
    Bytes other_tx = Valid(1);
    other_tx[0] = 0x9B;
    Bytes other_tail = Valid(1);
    other_tail[14] = 0xCB;
    struct Case {
        const char* what;
        Bytes payload;
        int length_field;
    };
    const Case cases[] = {
        {"truncated", Bytes(valid.begin(), valid.begin() + 10), 10},
        {"a short length field", Valid(1), 14},
        {"oversized", Valid(1), 32},
        {"the largest length field", Valid(1), 127},
        {"garbage", {0xFF, 0x13, 0x37, 0, 0, 0, 0xEE, 0, 0, 0, 0, 0, 0, 0x77, 0x00}, 15},
        {"another transmitter", other_tx, 15},
        {"another identifier's tail", other_tail, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        BindRound();
        Bytes payload = c.payload;
        payload.resize(15, 0);  // the chip reads a full frame whatever it says
        Answer(payload, c.length_field);
        const ToyCall next = Call();
        EXPECT_EQ(next.delay, 300u);  // another bind packet
        EXPECT_EQ(next.packets.size(), 1u);
        EXPECT_NE(PROTOCOL_Binding(), 0);
    }
}

TEST_F(Gw008, AnswerCheckOnItsOwn) {
    const uint8_t txid[2] = {0x9A, 0xCA};
    const Bytes ok = Valid(0x33);
    EXPECT_EQ(GW008_AnswerRxId(ok, 15, txid), 0x33);
    EXPECT_EQ(GW008_AnswerRxId(ok, 16, txid), -1);
    EXPECT_EQ(GW008_AnswerRxId(ok, 0, txid), -1);
    EXPECT_EQ(GW008_AnswerRxId(std::span<const uint8_t>(ok.data(), 14), 15, txid), -1);
    EXPECT_EQ(GW008_AnswerRxId({}, 15, txid), -1);
    Bytes longer = ok;
    longer.push_back(0xEE);  // a bigger buffer holding the same answer
    EXPECT_EQ(GW008_AnswerRxId(longer, 15, txid), 0x33);
}

TEST_F(Gw008, FixedIdZeroAndSticks) {
    Start(0, 255);  // beyond the maximum: six channels
    EXPECT_EQ(GW008_Cmds(CMD_NUM_CHANNELS), 6);
    const ToyCall bind = Call();
    EXPECT_EQ(Payload(bind), (Bytes{0xD5, 0x55, 16, 33, 65, 24, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0x44}));
    Call();
    Answer({0xD5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x44}, 15);
    Call();
    h.SetRegister(NRF, NRF24L01_07_STATUS, 0x00);
    struct Case {
        int32_t value;  // channels 1-4, channel 6
        Bytes sticks;   // bytes 1-5
    };
    const Case cases[] = {
        {0, {0x01, 100, 100, 100, 100}},
        {10000, {0x41, 0, 200, 0, 200}},
        {-10000, {0x01, 200, 0, 200, 0}},
        {1, {0x41, 100, 100, 100, 100}},  // 200 * 10001 / 20000 = 100.01 -> 100 either way
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; i++) Channels[i] = c.value;
        const Bytes p = Payload(Call());
        EXPECT_EQ(Bytes(p.begin() + 1, p.begin() + 6), c.sticks) << c.value;
        EXPECT_EQ(p[13], 0x07);
    }
}

TEST_F(Gw008, Commands) {
    Start();
    EXPECT_EQ(GW008_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(GW008_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(GW008_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(GW008_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(GW008_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(GW008_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(GW008_Cmds(CMD_CHECK_MODULE), 1);
    Start(FIXED_ID, 6, CMD_BIND);
    EXPECT_EQ(Call().channel(), 2);
}
}  // namespace
