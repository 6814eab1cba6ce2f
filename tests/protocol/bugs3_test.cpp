// Bugs3 from the bytes it writes to the A7105: chip set-up, bind packet and
// the receiver's answer, the radio-identifier mapping, data packets with the
// arming toggle, hops, timing in units of 200, and the signal and battery
// answers.
#include <gtest/gtest.h>

#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/bugs3_radioid.h"
#include "protocol/bugs3_telemetry.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_A7105;

// Channels 1-4 at -150, -100, 0, +50 %: aileron 400 + 600 -> 800, elevator
// 800, throttle 400, rudder 400 - 200 = 200 (reversed but for throttle).
void SetSticks() {
    Channels[0] = -15000;
    Channels[1] = -10000;
    Channels[2] = 0;
    Channels[3] = 5000;
}

class Bugs3 : public ::testing::Test {
protected:
    ProtocolHarness h;

    void SetUp() override {
        Model.protocol = PROTOCOL_BUGS3;
        Model.fixed_id = 0x12345678;
        Model.num_channels = 10;
    }
    void Start(ProtoCommand cmd) {
        BUGS3_Cmds(cmd);
        h.Take();
    }
    Bytes Next(uint8_t* channel = nullptr) {
        Transactions log;
        Bytes p = h.NextPacket(CHIP, &log, 4);
        const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
        if (channel) *channel = ch.empty() ? 0xFF : ch.back().at(0);
        return p;
    }
};

TEST_F(Bugs3, SetUpCalibratesAndSetsTheVcoBandFartherFromTheMiddle) {
    struct Case {
        uint8_t b1, b2, reg;
    } cases[] = {
        {0x06, 0x03, 0x0E},  // |6-4| = 2 >= |3-4| = 1: band 6
        {0x01, 0x06, 0x09},  // 3 >= 2: band 1
        {0x04, 0x07, 0x0F},  // 0 < 3: band 7
        {0x15, 0x03, 0x0D},  // only bits 0-2 count: 5 vs 3, tie -> the first
    };
    for (const auto& c : cases) {
        h.QueueRead(CHIP, A7105_25_VCO_SBCAL_I, {c.b1, c.b2});
        BUGS3_Cmds(CMD_INIT);
        const auto log = h.Take();
        EXPECT_EQ(WritesOf(log, CHIP, A7105_25_VCO_SBCAL_I).back(), (Bytes{c.reg})) << int(c.b1);
        EXPECT_EQ(WritesOf(log, CHIP, A7105_02_CALC), (std::vector<Bytes>{{0x00}, {0x01}, {0x02}, {0x02}}));
        EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA).back(), (Bytes{0x12, 0x34, 0x56, 0x78}))
            << "flying: the stored id";
    }
}

TEST_F(Bugs3, FirstBindPacket) {
    SetSticks();
    Channels[4] = 10000;  // arming switch on at start: no edge, not armed
    Start(CMD_BIND);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    uint8_t ch = 0;
    // byte 4 0x80 (binding, even packet), 5 = 0x20 | 0x02, forced sticks
    // 100 100 0 100, 100 x4, byte 14 = (800 << 6 | 800 << 4 & 0x30 | 400 << 2
    // & 0x0C | 200 & 3) & 0xFF = 0, 16/17 = 800/8 + 14 = 0x72, 18 0x40,
    // 19 = 200/8 + 14 = 0x27; byte 0 = 0x6D ^ bytes 1-21.
    EXPECT_EQ(Next(&ch), (Bytes{0x5F, 0x76, 0x71, 0x94, 0x80, 0x22, 0x64, 0x64, 0x00, 0x64, 0x64,
                                0x64, 0x64, 0x64, 0x00, 0x00, 0x72, 0x72, 0x40, 0x27, 0x00, 0x00}));
    EXPECT_EQ(ch, 0x1D) << "first channel of the bind record";
}

// The receiver answers the bind packet with its identifier in bytes 1-2; the
// radio identifier mapped from it is stored and used.
TEST_F(Bugs3, BindAnswerNamesTheReceiver) {
    Start(CMD_BIND);
    Bytes answer(16, 0);
    answer[1] = 0xFF, answer[2] = 0xFF;  // irregular key -> 0xAD96B2A3
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, answer);
    std::vector<uint32_t> delays;
    Transactions log;
    for (int i = 0; i < 3; i++) {
        uint32_t d = 0;
        const auto l = h.RunCallback(&d);
        log.insert(log.end(), l.begin(), l.end());
        delays.push_back(d);
    }
    EXPECT_EQ(delays, (std::vector<uint32_t>{7, 8, 10})) << "1400, 1700, 2000 in units of 200";
    EXPECT_EQ(WritesOf(log, CHIP, A7105_0F_CHANNEL)[1], (Bytes{0x1B})) << "listening 2 below";
    EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA).back(), (Bytes{0xAD, 0x96, 0xB2, 0xA3}));
    EXPECT_EQ(static_cast<uint32_t>(Model.fixed_id), 0xAD96B2A3u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    uint8_t ch = 0;
    const Bytes p = Next(&ch);
    EXPECT_EQ(p[4] & 0x80, 0) << "flying";
    EXPECT_EQ(ch, 0x4B) << "first channel of the flying record";
}

TEST_F(Bugs3, NoBindAnswerSendsTheBindPacketAgain) {
    Start(CMD_BIND);
    h.SetRegister(CHIP, A7105_00_MODE, 0x01);  // nothing received
    for (int round = 0; round < 3; round++) {
        const Bytes p = Next();
        EXPECT_EQ(p[4] & 0x80, 0x80) << round;
        h.RunCallbacks(2);
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(Model.fixed_id, 0x12345678);
}

TEST_F(Bugs3, DataPacketArmedAndTheHops) {
    SetSticks();
    Channels[5] = 15000;  // channel 6 on
    Start(CMD_INIT);
    Channels[4] = 10000;  // switch goes on: armed, 0x40 toggles
    // byte 4 0x04, byte 5 0x20 ^ 0x40 | 0x02 | 0x80 = 0xE2, sticks / 4:
    // 200, 200, 100, 50.
    EXPECT_EQ(Next(), (Bytes{0x29, 0x76, 0x71, 0x94, 0x04, 0xE2, 0xC8, 0xC8, 0x64, 0x32, 0x64,
                             0x64, 0x64, 0x64, 0x00, 0x00, 0x72, 0x72, 0x40, 0x27, 0x00, 0x00}));
    Channels[4] = 0;  // off: disarmed, 0x20 toggles, sticks forced
    const Bytes off = Next();
    EXPECT_EQ(off[5], 0x40 | 0x02 | 0x80);
    EXPECT_EQ(off[4], 0x40 | 0x04) << "odd packet";
    EXPECT_EQ(Bytes(off.begin() + 6, off.begin() + 10), (Bytes{100, 100, 0, 100}));
    // Two packets per channel.
    std::vector<uint8_t> chans;
    for (int i = 0; i < 6; i++) {
        uint8_t ch = 0;
        Next(&ch);
        chans.push_back(ch);
    }
    EXPECT_EQ(chans, (std::vector<uint8_t>{0x19, 0x19, 0x35, 0x35, 0x1E, 0x1E}));
}

TEST_F(Bugs3, TelemetryAnswersLandInTheValues) {
    TELEMETRY_SetType(TELEM_FRSKY);
    Start(CMD_INIT);
    EXPECT_EQ(BUGS3_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(BUGS3_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    Bytes answer(16, 0);
    answer[3] = 0x55;
    answer[10] = 0xFF;
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, answer);
    h.RunCallbacks(3);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x55);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 840);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    // Nothing received: the values stay.
    h.SetRegister(CHIP, A7105_00_MODE, 0x01);
    h.RunCallbacks(3);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x55);
}

TEST_F(Bugs3, DecoderTakesOnlyWholeAnswers) {
    Bytes a(16, 0);
    a[3] = 7;
    EXPECT_FALSE(BUGS3_ParseTelemetry(Bytes(15, 0xFF)));
    EXPECT_FALSE(BUGS3_ParseTelemetry(Bytes(64, 0xFF)));
    EXPECT_FALSE(BUGS3_ParseTelemetry({}));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0);
    EXPECT_TRUE(BUGS3_ParseTelemetry(a));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 7);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 600);
}

TEST_F(Bugs3, RadioIdentifierMapping) {
    struct Case {
        uint16_t rxid;
        uint32_t radio;
    } cases[] = {
        {0xFFFF, 0xAD96B2A3},  // irregular key
        {0x046B, 0x52D6926D},  // irregular key
        // 0x0000: lo 0 < 0x80 -> second_most_popular(0) = most_popular(1)
        //   = cycle01[1] AC, 23(1) CB, 45(1) 86, 67(1) DA.
        {0x0000, 0xACCB86DA},
        // Worked out beside the test from the same rules:
        {0x7671, 0x56358D96},
        {0x1234, 0xA949529C},
        {0x8001, 0x594D65C3},
        {0x0100, 0x5986DA34},
    };
    for (const auto& c : cases) EXPECT_EQ(BUGS3_RxidToRadioid(c.rxid), c.radio) << std::hex << c.rxid;
    EXPECT_EQ(BUGS3_SecondMostPopular(127), 0x52D6926Du);
    EXPECT_EQ(BUGS3_SecondMostPopular(128), 0x52D6926Du);
}

TEST_F(Bugs3, CommandsAndChecksumOfZeros) {
    EXPECT_EQ(BUGS3_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(BUGS3_Cmds(CMD_NUM_CHANNELS), 10);
    EXPECT_EQ(BUGS3_Cmds(CMD_DEFAULT_NUM_CHANNELS), 10);
    EXPECT_EQ(BUGS3_Cmds(CMD_CURRENT_ID), 0);
    EXPECT_STREQ(PROTO_OptionsFrom(BUGS3_Cmds(CMD_GET_OPTIONS))[0], "Freq Tune");
    Start(CMD_INIT);
    Model.protocol_opts[0] = 50;
    EXPECT_EQ(WritesOf(h.RunCallback(), CHIP, A7105_11_PLL_III).size(), 1u) << "Freq Tune re-applied";
    EXPECT_EQ(BUGS3_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
