// Hubsan from the bytes it writes to the A7105: chip set-up and its retry,
// session identifier and channel, the bind handshake, data packets of the
// three formats, the data period and the battery reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulator/common/clock_tick.h"
#include "emulator/common/spi_bus.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/hubsan_telemetry.h"
#include "protocol/proto_desc.h"
#include "protocol/protocol.h"
#include "protocol/setup_retry.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_A7105;
constexpr int OPT_FORMAT = 0, OPT_VTX = 1, OPT_TELEMETRY = 2, OPT_FREQ_TUNE = 3;
constexpr int H107 = 0, H301 = 1, H501 = 2;

// The session identifier from the generator (0xB2C54A2F, fixed id bytes
// lowest first, four rounds of 0), worked out beside the test:
//   fixed id 0x123456 -> 0x6E0ECA9A, 0x6E0ECA9A % 12 = 6 -> channel 80 (0x50)
//   fixed id 0        -> 0xAD9244D5, % 12 = 9 -> channel 110 (0x6E)
constexpr uint32_t SESSION_FIXED = 0x6E0ECA9A;

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %.
void SetTestChannels() {
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
}

class Hubsan : public ::testing::Test {
protected:
    ProtocolHarness h;

    void SetUp() override {
        Model.protocol = PROTOCOL_HUBSAN;
        Model.fixed_id = 0x123456;
        Model.num_channels = 13;
    }

    void Start(ProtoCommand cmd = CMD_INIT) {
        HUBSAN_Cmds(cmd);
        h.Take();
    }

    Bytes NextPacket(uint8_t* channel = nullptr) {
        Transactions log;
        Bytes p = h.NextPacket(CHIP, &log, 12);
        if (p.size() < 16) p.resize(16);
        const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
        if (channel) *channel = ch.empty() || ch.back().empty() ? 0xFF : ch.back()[0];
        return p;
    }

    // Runs the handshake with answers: the receiver's new identifier in its
    // second answer, type 9 in byte 1 of the final one.
    void BindToData() {
        Model.protocol_opts[OPT_FORMAT] = H107;
        Start(CMD_BIND);
        Bytes answer(16, 0);
        answer[2] = 0x11, answer[3] = 0x22, answer[4] = 0x33, answer[5] = 0x44;
        Bytes last(16, 0);
        last[1] = 9;
        h.QueueRead(CHIP, A7105_05_FIFO_DATA, Bytes(16, 0));  // state 1
        h.QueueRead(CHIP, A7105_05_FIFO_DATA, answer);        // state 3
        h.QueueRead(CHIP, A7105_05_FIFO_DATA, Bytes(16, 0));  // state 5
        h.QueueRead(CHIP, A7105_05_FIFO_DATA, last);          // state 7
        for (int i = 0; i < 12 && PROTOCOL_Binding(); i++) h.RunCallback();
    }
};

uint8_t Sum(const Bytes& p) {
    uint8_t s = 0;
    for (uint8_t b : p) s = static_cast<uint8_t>(s + b);
    return s;
}

TEST_F(Hubsan, ChipSetUpWritesTheRegistersAndCalibrates) {
    Model.protocol_opts[OPT_FREQ_TUNE] = 100;
    HUBSAN_Cmds(CMD_INIT);
    const auto log = h.Take();
    const auto id = WritesOf(log, CHIP, A7105_06_ID_DATA);
    ASSERT_GE(id.size(), 1u);
    EXPECT_EQ(id[0], (Bytes{0x55, 0x20, 0x10, 0x41}));
    const auto w = RegisterWrites(log, CHIP);
    const std::vector<RegWrite> table = {
        {0x01, {0x63}}, {0x03, {0x0F}}, {0x0D, {0x05}}, {0x0E, {0x04}}, {0x15, {0x2B}}, {0x18, {0x62}},
        {0x19, {0x80}}, {0x1C, {0x0A}}, {0x1F, {0x07}}, {0x20, {0x17}}, {0x29, {0x47}},
    };
    auto at = std::search(w.begin(), w.end(), table.begin(), table.end());
    EXPECT_NE(at, w.end()) << "the register table in order";
    EXPECT_EQ(WritesOf(log, CHIP, A7105_02_CALC), (std::vector<Bytes>{{0x01}, {0x02}, {0x02}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_0F_CHANNEL), (std::vector<Bytes>{{0x00}, {0xA0}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_11_PLL_III).back(), (Bytes{0x4B}));
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "H107 binds at every start";
}

// A chip whose calibration never ends must not hold the start: the set-up is
// tried again from the protocol timer until it succeeds.
TEST_F(Hubsan, SilentChipIsRetriedFromTheTimerNotInALoop) {
    h.SetRegister(CHIP, A7105_02_CALC, 0x01);  // calibration never finishes
    HUBSAN_Cmds(CMD_INIT);                     // returns: the wait is bounded
    SPIBUS_ClearLog();                         // the polls overflow the log
    EXPECT_TRUE(PROTO_SetupPending());
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), PROTO_SETUP_RETRY_DELAY);
    // Each timer call tries once more and asks to be called again.
    for (int i = 0; i < 3; i++) {
        HEADLESS_Advance(PROTO_SETUP_RETRY_DELAY);
        SPIBUS_ClearLog();
        EXPECT_TRUE(PROTO_SetupPending());
        EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), PROTO_SETUP_RETRY_DELAY);
    }

    h.ClearRegister(CHIP, A7105_02_CALC);  // the chip comes to life
    const auto log = h.RunCallback();
    EXPECT_FALSE(PROTO_SetupPending());
    EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA).size(), 1u) << "one full set-up";
    const Bytes p = NextPacket();
    EXPECT_EQ(p[0], 0x01) << "then binding starts";
}

TEST_F(Hubsan, FailureBitsRepeatTheSetUp) {
    h.QueueRead(CHIP, A7105_22_IF_CALIB_I, {0x10});
    HUBSAN_Cmds(CMD_INIT);
    h.RunCallback();
    EXPECT_FALSE(PROTO_SetupPending());
    h.Take();
    h.QueueRead(CHIP, A7105_25_VCO_SBCAL_I, {0x08});
    HUBSAN_Cmds(CMD_INIT);
    EXPECT_TRUE(PROTO_SetupPending());
}

TEST_F(Hubsan, FirstBindPacketCarriesSessionChannelAndTxid) {
    struct Case {
        int32_t fixed_id;
        uint8_t channel;
        Bytes packet;
    } cases[] = {
        // type, channel, session (MSB first), 08 E4 EA 9E 50, txid DB042679,
        // then the byte that makes all 16 sum to 0.
        {0x123456,
         0x50,
         {0x01, 0x50, 0x6E, 0x0E, 0xCA, 0x9A, 0x08, 0xE4, 0xEA, 0x9E, 0x50, 0xDB, 0x04, 0x26, 0x79, 0x8D}},
        {0,
         0x6E,
         {0x01, 0x6E, 0xAD, 0x92, 0x44, 0xD5, 0x08, 0xE4, 0xEA, 0x9E, 0x50, 0xDB, 0x04, 0x26, 0x79, 0xF7}},
    };
    for (const auto& c : cases) {
        Model.fixed_id = c.fixed_id;
        Start();
        uint8_t ch = 0;
        EXPECT_EQ(NextPacket(&ch), c.packet) << c.fixed_id;
        EXPECT_EQ(ch, c.channel);
        EXPECT_EQ(HUBSAN_Cmds(CMD_CURRENT_ID), 0);
    }
}

TEST_F(Hubsan, BindTimingAndMissingAnswerReturnsToTheStart) {
    Start();
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u) << "first call";
    h.SetRegister(CHIP, A7105_00_MODE, 0x01);  // nothing ever received
    uint32_t d = 0;
    std::vector<uint32_t> delays;
    for (int i = 0; i < 6; i++) {
        h.RunCallback(&d);
        delays.push_back(d);
    }
    EXPECT_EQ(delays, (std::vector<uint32_t>{3000, 4500, 4500, 3000, 4500, 4500}));
}

TEST_F(Hubsan, TwentyUnansweredBindPacketsSwitchTheIdentifier) {
    Start();
    h.SetRegister(CHIP, A7105_00_MODE, 0x01);
    std::vector<Bytes> ids;
    for (int i = 0; i < 19 * 3; i++) {
        const auto w = WritesOf(h.RunCallback(), CHIP, A7105_06_ID_DATA);
        ids.insert(ids.end(), w.begin(), w.end());
    }
    ASSERT_EQ(ids.size(), 0u) << "19 packets on the normal identifier";
    const auto log = h.RunCallback();
    EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA), (std::vector<Bytes>{{0xAA, 0x20, 0x10, 0x41}}));
    const Bytes p = SentPackets(log, CHIP).at(0);
    EXPECT_EQ(Bytes(p.begin() + 6, p.begin() + 15), Bytes(9, 0)) << "no tail on the alternative identifier";
}

TEST_F(Hubsan, HandshakeAdoptsTheReceiverIdentifierAndEntersData) {
    BindToData();
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const auto log = h.Take();
    (void)log;
    // Data packets on the normal identifier; every fifth goes out 0x23 higher.
    std::vector<uint8_t> chans;
    for (int i = 0; i < 10; i++) {
        uint8_t ch = 0;
        const Bytes p = NextPacket(&ch);
        EXPECT_EQ(Sum(p), 0);
        chans.push_back(ch);
    }
    EXPECT_EQ(chans, (std::vector<uint8_t>{0x50, 0x50, 0x50, 0x50, 0x73, 0x50, 0x50, 0x50, 0x50, 0x73}));
}

TEST_F(Hubsan, HandshakeWritesTheAnsweredIdentifier) {
    Model.protocol_opts[OPT_FORMAT] = H107;
    Start(CMD_BIND);
    Bytes answer(16, 0);
    answer[2] = 0x11, answer[3] = 0x22, answer[4] = 0x33, answer[5] = 0x44;
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, Bytes(16, 0));
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, answer);
    std::vector<Bytes> ids, types;
    for (int i = 0; i < 8; i++) {
        const auto log = h.RunCallback();
        for (auto& w : WritesOf(log, CHIP, A7105_06_ID_DATA)) ids.push_back(w);
        for (auto& p : SentPackets(log, CHIP)) types.push_back({p[0]});
    }
    EXPECT_EQ(ids, (std::vector<Bytes>{{0x11, 0x22, 0x33, 0x44}}));
    EXPECT_EQ(types, (std::vector<Bytes>{{1}, {3}, {1}}));
}

TEST_F(Hubsan, FirstDataPacketsOfH301WithoutBinding) {
    Model.protocol_opts[OPT_FORMAT] = H301;
    SetTestChannels();
    Model.num_channels = 8;
    HUBSAN_Cmds(CMD_INIT);
    const auto setup = h.Take();
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(setup, CHIP, A7105_06_ID_DATA).back(), (Bytes{0x6E, 0x0E, 0xCA, 0x9A}));
    EXPECT_EQ(WritesOf(setup, CHIP, 0x1F).back(), (Bytes{0x0F}));
    EXPECT_EQ(Model.protocol_opts[OPT_VTX], 5885) << "vTX 0 reads as 5885";
    // Sticks: 128 + v * 128 / 10000 limited to 0..255:
    //   ch1 -150 % -> 0, ch2 -100 % -> 0, ch3 0 -> 128, ch4 +50 % -> 192.
    // byte 4 = ~192 = 0x3F, byte 6 = ~0 = 0xFF, byte 8 = 0.
    // vTX packet: 0x40, 5885 = 0x16FD, 0x82; H301: byte 9 0x02 (first 100),
    // 10 = 0x18, 12 = 0x5C, 14 = 0xF6; sum byte.
    EXPECT_EQ(NextPacket(),
              (Bytes{0x40, 0x16, 0xFD, 0x82, 0x3F, 0, 0xFF, 0, 0, 0x02, 0x18, 0, 0x5C, 0, 0xF6, 0x81}));
    // Then the throttle (128) in byte 2.
    EXPECT_EQ(NextPacket(),
              (Bytes{0x20, 0, 0x80, 0, 0x3F, 0, 0xFF, 0, 0, 0x02, 0x18, 0, 0x5C, 0, 0xF6, 0xB6}));
    // After 100 counted packets (the second vTX packet among them) the flags:
    // ch5 +100 % 0x10, ch6 +150 % 0x02, ch8 and ch10 off.
    Bytes p;
    for (int i = 0; i < 100; i++) p = NextPacket();
    EXPECT_EQ(p, (Bytes{0x20, 0, 0x80, 0, 0x3F, 0, 0xFF, 0, 0, 0x12, 0x18, 0, 0x5C, 0, 0xF6, 0xA6}));
}

TEST_F(Hubsan, StickBytesAtTheEnds) {
    Model.protocol_opts[OPT_FORMAT] = H301;
    struct Case {
        int32_t v;
        uint8_t aileron;
    } cases[] = {{-15000, 0}, {-10000, 0}, {-5000, 64}, {0, 128}, {5000, 192}, {10000, 255}, {15000, 255}};
    for (const auto& c : cases) {
        Channels[0] = c.v;
        Channels[3] = c.v;
        Start();
        const Bytes p = NextPacket();
        EXPECT_EQ(p[8], c.aileron) << c.v;
        EXPECT_EQ(p[4], static_cast<uint8_t>(~c.aileron)) << "rudder inverted";
    }
}

TEST_F(Hubsan, H501PacketsCarryTheSwitchBitsAndTheSpecialPackets) {
    Model.protocol_opts[OPT_FORMAT] = H501;
    Model.protocol_opts[OPT_VTX] = 5800;
    for (int i = 0; i < 13; i++) Channels[i] = 10000;  // every switch on
    Start();
    std::vector<Bytes> ps;
    for (int i = 0; i < 120; i++) ps.push_back(NextPacket());
    // Packet 1 is the vTX packet (h501 counter 0 then 1); the 10th and 20th of
    // the counter are the special packets.
    EXPECT_EQ(ps[0][0], 0x40);
    EXPECT_EQ(ps[9], (Bytes{0xE8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x18}));
    EXPECT_EQ(ps[19], (Bytes{0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x17}));
    // Packet 101 on: 9 = 0x06|0x01|0x08|0x20|0x80|0x40 = 0xEF, 13 = 0x0B,
    // 11 = 0x40 | 0x03 (ch12 above 0), bytes 3, 5, 7 = 0.
    const Bytes& late = ps[112];
    EXPECT_EQ(late[9], 0xEF);
    EXPECT_EQ(late[13], 0x0B);
    EXPECT_EQ(late[11], 0x43);
    EXPECT_EQ(late[3], 0);
    // The channel count above the maximum still reads only 13 channels;
    // at 12 channel 13 (0x08 of byte 9) is not carried.
    Model.num_channels = 12;
    Start();
    for (int i = 0; i < 113; i++) ps[i] = NextPacket();
    EXPECT_EQ(ps[112][9], 0xE7);
}

TEST_F(Hubsan, DataPeriodListensForBatteryReports) {
    BindToData();
    EXPECT_EQ(HUBSAN_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(HUBSAN_Cmds(CMD_TELEMETRY_TYPE), TELEM_DEVO);
    TELEMETRY_SetType(TELEM_DEVO);
    Bytes report(16, 0);
    report[0] = 0xE1;
    report[13] = 42;
    report[15] = static_cast<uint8_t>(-(0xE1 + 42));
    Bytes garbage = report;
    garbage[13] = 99;  // checksum no longer holds
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, garbage);
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, report);
    uint32_t d = 0;
    std::vector<uint32_t> delays;
    for (int i = 0; i < 8; i++) {
        h.RunCallback(&d);
        delays.push_back(d);
    }
    EXPECT_EQ(delays, (std::vector<uint32_t>{3000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 42);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));

    // Telemetry off: no receive strobes in the data period.
    Model.protocol_opts[OPT_TELEMETRY] = 1;
    EXPECT_EQ(HUBSAN_Cmds(CMD_TELEMETRY_STATE), 0);
    NextPacket();
    Transactions log;
    for (int i = 0; i < 7; i++) {
        const auto l = h.RunCallback();
        log.insert(log.end(), l.begin(), l.end());
    }
    const Bytes s = Strobes(log, CHIP);
    EXPECT_EQ(std::count(s.begin(), s.end(), 0xC0), 0);
}

TEST_F(Hubsan, DecoderTakesOnlyWholeValidReports) {
    TELEMETRY_SetType(TELEM_DEVO);
    Bytes good(16, 0);
    good[0] = 0xE7;
    good[13] = 37;
    good[15] = static_cast<uint8_t>(-(0xE7 + 37));
    Bytes wrong_type = good;
    wrong_type[0] = 0xE2;
    wrong_type[15] = static_cast<uint8_t>(-(0xE2 + 37));
    Bytes longer = good;
    longer.push_back(0);
    const Bytes shorter(good.begin(), good.end() - 1);
    const Bytes garbage = {0xE1, 0xFF, 0x13, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0, 0x01};
    for (const Bytes* p : std::initializer_list<const Bytes*>{&wrong_type, &longer, &shorter, &garbage}) {
        EXPECT_FALSE(HUBSAN_ParseTelemetry(*p));
        EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 0);
    }
    EXPECT_TRUE(HUBSAN_ParseTelemetry(good));
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 37);
}

TEST_F(Hubsan, OptionsTakeEffect) {
    Model.protocol_opts[OPT_FORMAT] = H301;
    Start();
    NextPacket();
    NextPacket();
    Model.protocol_opts[OPT_VTX] = 5645;  // a new vTX frequency is sent at once
    const Bytes p = NextPacket();
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x40, 0x16, 0x0D, 0x82}));
    Model.protocol_opts[OPT_FREQ_TUNE] = -100;  // re-applied on the next call
    const auto log = h.RunCallback();
    EXPECT_EQ(WritesOf(log, CHIP, A7105_11_PLL_III), (std::vector<Bytes>{{0x4A}}));
}

TEST_F(Hubsan, CommandsFollowTheFormat) {
    struct Case {
        int format;
        intptr_t autobind;
    } cases[] = {{H107, 1}, {H301, 0}, {H501, 0}};
    for (const auto& c : cases) {
        Model.protocol_opts[OPT_FORMAT] = static_cast<int16_t>(c.format);
        EXPECT_EQ(HUBSAN_Cmds(CMD_AUTOBIND_ENABLED), c.autobind);
    }
    EXPECT_EQ(HUBSAN_Cmds(CMD_NUM_CHANNELS), 13);
    EXPECT_EQ(HUBSAN_Cmds(CMD_DEFAULT_NUM_CHANNELS), 13);
    Model.protocol_opts[OPT_VTX] = 0;
    const auto opts = PROTO_OptionsFrom(HUBSAN_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Format");
    EXPECT_EQ(Model.protocol_opts[OPT_VTX], 5885);
    Start();
    EXPECT_EQ(HUBSAN_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(HUBSAN_Cmds(CMD_CHECK_MODULE), 1);
}
}  // namespace
