// AFHDS-2A from the bytes it writes to the A7105: chip set-up, hop list, bind
// handshake, stick, settings and failsafe packets, timing, and the sensor
// lists of received answers (valid, cut short, garbage).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/afhds2a_a7105.h"
#include "protocol/afhds2a_telemetry.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_A7105;
// Fourteen channel words from byte 9 fill bytes 9 to 36 of a sent packet, and byte 37 closes it
// with 0.
constexpr size_t TX_LEN = 38;
constexpr size_t RX_LEN = 51;
constexpr uint8_t RXID[4] = {0x12, 0x34, 0x56, 0x78};

// Low byte first: 0xDC 0x05 reads as 0x05DC = 1500. The caller makes sure that i + 1 is inside the
// packet.
uint16_t word_at(const Bytes& p, size_t i) { return static_cast<uint16_t>(p[i] | p[i + 1] << 8); }

// A receiver answer: type, identifiers, then the sensor entries from byte 9.
Bytes Answer(uint8_t type, const Bytes& entries, bool terminate = true) {
    // The entries must fit into the 42 bytes after the header, since the copy does not check this.
    Bytes a(RX_LEN, 0);
    a[0] = type;
    std::copy(entries.begin(), entries.end(), a.begin() + 9);
    // 0xFF ends the list. Without it the zero bytes that follow would be taken for further entries
    // of type 0x00, which are voltages.
    if (terminate && 9 + entries.size() < RX_LEN) a[9 + entries.size()] = 0xFF;
    return a;
}

class Afhds2a : public ::testing::Test {
protected:
    ProtocolHarness h;

    void SetUp() override {
        Transmitter.txid = 0x12345678;
        Model.protocol = PROTOCOL_AFHDS2A;
        Model.fixed_id = 0x654321;
    }

    // Drops the log of the chip set-up, so that what a test takes later comes from the callbacks
    // alone.
    void Start(bool bind = false) {
        AFHDS2A_Cmds(bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }

    // The packet handed to the chip by the next callback that sends one, and
    // the channel it went out on.
    Bytes NextPacket(uint8_t* channel = nullptr) {
        Transactions log;
        Bytes p = h.NextPacket(CHIP, &log, 4);
        if (p.size() < TX_LEN) p.resize(TX_LEN);  // already a failure; keeps checks in range
        const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
        // The last channel write before the packet counts. 0xFF stands for no write at all and
        // cannot be mistaken for a channel, as the hop list ends at 168 and the bind channels are
        // 0x0D and 0x8C.
        if (channel) *channel = ch.empty() || ch.back().empty() ? 0xFF : ch.back()[0];
        return p;
    }

    // The hop list as the first bind packet announces it.
    std::array<uint8_t, 16> HopList() {
        // Leaves the driver in bind mode, so a test that wants data packets has to call Start()
        // again. The list is in bytes 11 to 26 of the packet.
        Start(true);
        const Bytes p = NextPacket();
        std::array<uint8_t, 16> hops{};
        std::copy(p.begin() + 11, p.begin() + 27, hops.begin());
        return hops;
    }

    // Runs a bind in which the receiver answers the first packet with RXID.
    void BindWithAnswer() {
        Start(true);
        // 0x1B has bit 0x20 clear, the bit that a chip still receiving shows, so the driver goes
        // on to read the FIFO.
        h.QueueRead(CHIP, A7105_00_MODE, {0x1B});
        Bytes answer(RX_LEN, 0);
        // The answer must be queued before the callbacks run. Type 0xBC with the receiver id in
        // bytes 5 to 8 and a 1 in byte 9 is what the driver accepts as the reply to a bind packet.
        answer[0] = 0xBC;
        std::copy(std::begin(RXID), std::end(RXID), answer.begin() + 5);
        answer[9] = 1;
        h.QueueRead(CHIP, A7105_05_FIFO_DATA, answer);
        NextPacket();
    }
};

// Checks the set-up in the order the chip needs it: identifier, register table, calibrations. The
// tuning and power values are those of the A7105 tests: offset 100 gives 0x4B, 0x00, 0xCC, and 10
// mW gives 0x0D.
TEST_F(Afhds2a, SetUpWritesIdentifierTableCalibrationsAndTuning) {
    Model.protocol_opts[AFHDS2A_OPT_FREQ_TUNE] = 100;
    Model.tx_power = TXPOWER_10mW;
    AFHDS2A_Cmds(CMD_INIT);
    const auto log = h.Take();
    const auto id = WritesOf(log, CHIP, A7105_06_ID_DATA);
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(id[0], (Bytes{0x54, 0x75, 0xC5, 0x2A}));

    // The table begins at index 1, because one other write comes ahead of it.
    const auto writes = RegisterWrites(log, CHIP);
    // The table: 0x01 first, nothing for the 0xFF entries.
    EXPECT_EQ(writes[1], (RegWrite{0x01, {0x62}}));
    EXPECT_EQ(writes[2], (RegWrite{0x02, {0x00}}));
    for (const auto& w : writes) EXPECT_NE(w.reg, 0x00) << "the mode register resets the chip";
    EXPECT_TRUE(std::find(writes.begin(), writes.end(), RegWrite{0x31, {0x0F}}) != writes.end());
    EXPECT_TRUE(std::find(writes.begin(), writes.end(), RegWrite{0x25, {0x0A}}) != writes.end());
    // A register may be written more than once during set-up; the last write is the one that stays
    // in the chip.
    EXPECT_EQ(WritesOf(log, CHIP, A7105_28_TX_TEST).back(), (Bytes{0x0D}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_11_PLL_III).back(), (Bytes{0x4B}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_13_PLL_V).back(), (Bytes{0xCC}));
    // IF calibration, then VCO at channel 0 and 0xA0.
    EXPECT_EQ(WritesOf(log, CHIP, A7105_02_CALC), (std::vector<Bytes>{{0x00}, {0x01}, {0x02}, {0x02}}));
    // In the calibration register the first 0x00 belongs to the table, 0x01 starts the IF
    // calibration and each 0x02 a VCO calibration. In the channel register 0x50 comes first, then
    // the two calibration channels.
    const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
    EXPECT_EQ(ch, (std::vector<Bytes>{{0x50}, {0x00}, {0xA0}}));
    EXPECT_TRUE(h.TimerRunning());
}

TEST_F(Afhds2a, FailedCalibrationRepeatsTheSetUp) {
    // Bit 0x10 reports the failure. Just one such answer is queued and later reads give 0, so the
    // second pass succeeds. Two identifier writes prove that the whole set-up ran again, not the
    // calibration alone.
    h.QueueRead(CHIP, A7105_22_IF_CALIB_I, {0x10});  // IF calibration fails once
    AFHDS2A_Cmds(CMD_INIT);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, A7105_06_ID_DATA).size(), 2u);
}

// The hop list depends on the model's fixed id, so several ids are tried, 0 among them. Distinct
// channels of one parity lie at least two apart.
TEST_F(Afhds2a, HopListHasSixteenDistinctChannelsSpreadOverQuarters) {
    for (int32_t fixed : {0, 0x654321, 1, 999999}) {
        Model.fixed_id = fixed;
        const auto hops = HopList();
        const std::set<uint8_t> distinct(hops.begin(), hops.end());
        EXPECT_EQ(distinct.size(), 16u) << fixed;
        std::array<int, 4> quarter{};
        for (uint8_t c : hops) {
            ASSERT_GE(c, 1);
            ASSERT_LE(c, 168);
            EXPECT_EQ(c & 1, hops[0] & 1) << "all of one parity";
            // The quarters are 1 to 42, 43 to 85, 86 to 128 and 129 to 168.
            quarter[c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3]++;
        }
        // With 16 channels and at most 5 in a quarter, the other three hold no more than 15, so no
        // quarter can be empty.
        for (int q : quarter) EXPECT_LE(q, 5) << fixed;
    }
}

TEST_F(Afhds2a, IdentifiersFollowTheFixedId) {
    Model.fixed_id = 0x654321;
    Start(true);
    const Bytes a = NextPacket();
    Model.fixed_id = 0x123456;
    Start(true);
    const Bytes b = NextPacket();
    // The range covers the identifier bytes and the hop list, and one differing byte is enough to
    // pass. The third start below must repeat the first packet byte for byte.
    EXPECT_NE(Bytes(a.begin() + 1, a.begin() + 27), Bytes(b.begin() + 1, b.begin() + 27));
    Model.fixed_id = 0x654321;
    Start(true);
    EXPECT_EQ(NextPacket(), a) << "the same model gives the same identifiers";
}

// No answer is queued, so the bind goes on. The channel changes with every packet and the state
// has a cycle of three, so six packets cover each pairing of channel and state once. Packet 4, for
// example, is state 1 on 0x8C with type 0xBC and 0 in byte 9.
TEST_F(Afhds2a, BindPacketsAlternateChannelsUntilTheReceiverAnswers) {
    Start(true);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    for (int i = 0; i < 6; i++) {
        uint8_t ch = 0;
        const Bytes p = NextPacket(&ch);
        ASSERT_EQ(p.size(), TX_LEN);
        EXPECT_EQ(ch, i % 2 ? 0x0D : 0x8C) << i;
        // States 0, 1, 2 cycle.
        const int st = i % 3;
        EXPECT_EQ(p[0], st == 0 ? 0xBB : 0xBC) << i;
        EXPECT_EQ(p[9], st == 0 ? 1 : st - 1) << i;
        // Four 0xFF bytes hold the place of the receiver id while it is unknown.
        EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), Bytes(4, 0xFF));
        EXPECT_EQ(p[10], 0);
        EXPECT_EQ(p[27], st == 0 ? 0xFF : 0x01);
        EXPECT_EQ(p[28], st == 0 ? 0xFF : 0x80);
        EXPECT_EQ(Bytes(p.begin() + 29, p.begin() + 37), Bytes(8, 0xFF));
        EXPECT_EQ(p[37], 0);
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(Afhds2a, ReceiverAnswerStoresItsIdAndEndsTheBind) {
    // Read first, because HopList() starts a bind of its own; the second bind uses the same fixed
    // id and so the same list.
    const auto hops = HopList();
    BindWithAnswer();
    // The options are signed 16-bit values. The cast compares the bit pattern, which matters for
    // ids from 0x8000 up.
    EXPECT_EQ(static_cast<uint16_t>(Model.protocol_opts[AFHDS2A_OPT_RX_ID]), 0x1234);
    EXPECT_EQ(static_cast<uint16_t>(Model.protocol_opts[AFHDS2A_OPT_RX_ID2]), 0x5678);
    // Four confirmations carrying the receiver id, then data on hop 1.
    for (int i = 0; i < 4; i++) {
        const Bytes p = NextPacket();
        EXPECT_EQ(p[0], 0xBC);
        EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), Bytes(std::begin(RXID), std::end(RXID)));
        EXPECT_EQ(p[9], 2);
        EXPECT_EQ(Bytes(p.begin() + 11, p.begin() + 27), Bytes(16, 0xFF));
        // The state stays -1 through three confirmations and turns to 0 with the fourth.
        EXPECT_EQ(PROTOCOL_Binding(), i < 3 ? -1 : 0) << i;
    }
    uint8_t ch = 0;
    const Bytes data = NextPacket(&ch);
    EXPECT_EQ(data[0], 0x58);
    EXPECT_EQ(ch, hops[1]);
    EXPECT_EQ(Bytes(data.begin() + 5, data.begin() + 9), Bytes(std::begin(RXID), std::end(RXID)));
}

// The bind leaves the id in the model's options, and a normal start has to take it from there
// without another bind.
TEST_F(Afhds2a, LaterStartUsesTheLearnedReceiverId) {
    BindWithAnswer();
    Start(false);
    const Bytes p = NextPacket();
    EXPECT_EQ(p[0], 0x58);
    EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), Bytes(std::begin(RXID), std::end(RXID)));
}

// The word is 1500 + value / 20, so 5000 gives 1750. Values are limited to 12500 either way: 12520
// would give 2126 but stays at 2125. The division cuts toward zero, so 19 and -19 both give 1500.
// The two extreme integers must saturate and not wrap.
TEST_F(Afhds2a, StickWordsScaleAndSaturate) {
    struct Case {
        int32_t value;
        uint16_t word;
    };
    constexpr Case cases[] = {{0, 1500},     {10000, 2000}, {-10000, 1000},    {5000, 1750},
                              {13000, 2125}, {-13000, 875}, {12500, 2125},     {-12500, 875},
                              {12520, 2125}, {-12520, 875}, {INT32_MAX, 2125}, {INT32_MIN, 875},
                              {19, 1500},    {-19, 1500}};
    // One case per channel, so a single packet tests all 14.
    Model.num_channels = 14;
    for (size_t i = 0; i < std::size(cases); i++) Channels[i] = cases[i].value;
    Start();
    const Bytes p = NextPacket();
    ASSERT_EQ(p.size(), TX_LEN);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(word_at(p, 9 + 2 * i), cases[i].word) << i;
}

TEST_F(Afhds2a, ChannelsBeyondTheModelCountAreCentred) {
    Model.num_channels = 4;
    // Every channel is at full throw, so a word of 1500 can only come from the channel count and
    // not from a centred input.
    for (auto& c : Channels) c = 10000;
    Model.protocol_opts[AFHDS2A_OPT_RX_ID] = 0x0102;
    // A negative option value catches sign extension when the id is split into bytes. The id goes
    // out high byte first, unlike the channel words.
    Model.protocol_opts[AFHDS2A_OPT_RX_ID2] = static_cast<int16_t>(0xFF04);
    Start();
    const Bytes p = NextPacket();
    EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), (Bytes{0x01, 0x02, 0xFF, 0x04}));
    for (int i = 0; i < 14; i++) EXPECT_EQ(word_at(p, 9 + 2 * i), i < 4 ? 2000 : 1500) << i;
    EXPECT_EQ(p[37], 0);
}

// Option k replaces the word at index k + 3, so 1 is the fifth channel and 10 the last of the 14.
// The word is 1000 + 10 * quality, which makes 80 % into 1800.
TEST_F(Afhds2a, LqiOutputReplacesItsChannel) {
    Model.num_channels = 14;
    Telemetry.value[TELEM_FRSKY_LQI] = 80;
    for (int16_t k : {1, 10}) {
        Model.protocol_opts[AFHDS2A_OPT_LQI_OUT] = k;
        Start();
        const Bytes p = NextPacket();
        for (int i = 0; i < 14; i++)
            EXPECT_EQ(word_at(p, 9 + 2 * i), i == k + 3 ? 1800 : 1500) << k << " " << i;
    }
    // A link quality from the air outside 0..100 % (100 minus any byte) is
    // limited before it becomes a servo word, which would otherwise wrap.
    Model.protocol_opts[AFHDS2A_OPT_LQI_OUT] = 1;
    // -155 is limited to 0 and gives 1000; 101 is limited to 100 and gives 2000.
    for (const auto& [lqi, word] : {std::pair{-155, 1000}, std::pair{101, 2000}, std::pair{0, 1000}}) {
        Telemetry.value[TELEM_FRSKY_LQI] = lqi;
        Start();
        EXPECT_EQ(word_at(NextPacket(), 9 + 2 * 4), word) << lqi;
    }
    // Back to 80, so that an option value wrongly accepted below would show up as 1800 among the
    // centred words.
    Telemetry.value[TELEM_FRSKY_LQI] = 80;
    // Out-of-range option values change nothing.
    for (int16_t k : {int16_t{0}, int16_t{11}, int16_t{-1}, int16_t{300}}) {
        Model.protocol_opts[AFHDS2A_OPT_LQI_OUT] = k;
        Start();
        const Bytes p = NextPacket();
        for (int i = 0; i < 14; i++) EXPECT_EQ(word_at(p, 9 + 2 * i), 1500) << k << " " << i;
    }
}

// Bit 0 of the outputs option selects the PPM byte and bit 1 the bus byte, 0xDD when set and 0xDE
// when clear. Outputs 3 therefore gives 1 and 0xDD. The settings packet goes out once, between two
// data packets.
TEST_F(Afhds2a, SettingsPacketFollowsTheFirstDataPacket) {
    struct Case {
        int16_t outputs;
        uint8_t ppm;
        uint8_t bus;
    };
    constexpr Case cases[] = {{0, 0, 0xDE}, {1, 1, 0xDE}, {2, 0, 0xDD}, {3, 1, 0xDD}};
    for (const auto& c : cases) {
        Model.protocol_opts[AFHDS2A_OPT_OUTPUTS] = c.outputs;
        Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ] = 333;
        Start();
        EXPECT_EQ(NextPacket()[0], 0x58);
        const Bytes p = NextPacket();
        EXPECT_EQ(p[0], 0xAA);
        EXPECT_EQ(p[9], 0xFD);
        EXPECT_EQ(p[10], 0xFF);
        EXPECT_EQ(word_at(p, 11), 333);
        EXPECT_EQ(p[13], c.ppm) << c.outputs;
        EXPECT_EQ(p[14], 0);
        for (int i = 15; i < 37; i++) {
            const uint8_t want = i == 18 ? 0x05 : i == 19 ? 0xDC : i == 20 ? 0x05 : i == 21 ? c.bus : 0xFF;
            EXPECT_EQ(p[i], want) << c.outputs << " byte " << i;
        }
        EXPECT_EQ(p[37], 0);
        EXPECT_EQ(NextPacket()[0], 0x58);
    }
}

// The accepted range is 50 to 400, both ends included. A value outside is replaced by 50, first in
// the packet and then in the model itself.
TEST_F(Afhds2a, ServoRateOutOfRangeIsRepairedAndSentAsFifty) {
    for (int16_t hz : {int16_t{0}, int16_t{49}, int16_t{401}, int16_t{-5}}) {
        Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ] = hz;
        Start();
        NextPacket();
        // Checked before the options are asked for, so the packet has to be right even when nobody
        // has opened the options page.
        EXPECT_EQ(word_at(NextPacket(), 11), 50) << hz;
        EXPECT_NE(AFHDS2A_Cmds(CMD_GET_OPTIONS), 0);
        // Asking for the option table writes the repaired rate back into the model.
        EXPECT_EQ(Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ], 50) << hz;
    }
    for (int16_t hz : {int16_t{50}, int16_t{400}}) {
        Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ] = hz;
        AFHDS2A_Cmds(CMD_GET_OPTIONS);
        EXPECT_EQ(Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ], hz);
    }
}

TEST_F(Afhds2a, OptionTableNamesAndValues) {
    const ProtoOptionTable t = PROTO_OptionsFrom(AFHDS2A_Cmds(CMD_GET_OPTIONS));
    std::vector<std::string> names;
    int i = 0;
    // The table is one flat list: a name, its values, a null, then the next name, with a second
    // null in place of a name at the end. The inner loop skips the values, and the step after it
    // passes the null that ended them.
    while (t[i]) {
        names.emplace_back(t[i]);
        while (t[++i]) {
        }
        i++;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Outputs", "Servo Hz", "LQI output", "Freq Tune", "RX ID",
                                               "RX ID2"}));
    // Each name belongs to a slot of the model's protocol options, so there may not be more names
    // than slots.
    EXPECT_LE(names.size(), size_t{NUM_PROTO_OPTS});
}

// Failsafe values are percentages: -100 gives 1000 and 50 gives 1500 + 5 * 50 = 1750. A channel
// without an enabled failsafe is sent as 0xFFFF, and so is one past the model's channel count.
TEST_F(Afhds2a, FailsafePacketAndPacketTypeSchedule) {
    Model.num_channels = 10;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;
    Model.limits[1].flags = CH_FAILSAFE_EN;
    Model.limits[1].failsafe = 50;
    Model.limits[2].failsafe = 20;            // not enabled
    Model.limits[12].flags = CH_FAILSAFE_EN;  // beyond the model's channels
    Start();
    std::vector<size_t> settings, failsafe;
    Bytes fs;
    // Long enough to pass the failsafe packet at 1570. Counted from 0, a settings packet is chosen
    // after packets 0 and 1313, and the failsafe packet after 1569.
    for (size_t n = 0; n < 1575; n++) {
        const Bytes p = h.NextPacket(CHIP, nullptr, 4);
        ASSERT_EQ(p.size(), TX_LEN);
        if (p[0] == 0xAA) settings.push_back(n);
        if (p[0] == 0x56) {
            failsafe.push_back(n);
            fs = p;
        }
    }
    // Packet n goes out with the type chosen after packet n - 1.
    EXPECT_EQ(settings, (std::vector<size_t>{1, 1314}));
    EXPECT_EQ(failsafe, (std::vector<size_t>{1570}));
    ASSERT_EQ(fs.size(), TX_LEN);
    EXPECT_EQ(word_at(fs, 9), 1000);
    EXPECT_EQ(word_at(fs, 11), 1750);
    for (int i = 2; i < 14; i++) EXPECT_EQ(word_at(fs, 9 + 2 * i), 0xFFFF) << i;
}

// Sending and listening take turns. The listening half follows 2150 after a packet and the next
// packet 1700 after that, so one hop lasts 3850.
TEST_F(Afhds2a, DataHopsThroughTheListWithAlternatingDelays) {
    // Taken from a bind before the normal start, because data packets do not carry the list.
    const auto hops = HopList();
    Start();
    uint32_t delay = 0;
    h.RunCallback(&delay);  // the first call comes after the 50000 start delay
    for (int i = 1; i < 34; i++) {
        const auto log = h.RunCallback(&delay);
        EXPECT_EQ(delay, i % 2 ? 2150u : 1700u) << i;
        if (i % 2 == 0) {
            const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
            ASSERT_EQ(ch.size(), 1u);
            // Call 2 sends on entry 1 and call 30 on entry 15; call 32 gives 16 % 16 = 0 and is
            // back at the start of the list.
            EXPECT_EQ(ch[0][0], hops[(i / 2) % 16]) << i;
        } else {
            EXPECT_EQ(Strobes(log, CHIP), (Bytes{0xC0})) << "listening half starts receiving";
        }
    }
}

// Both options can be changed while the protocol runs, so the driver compares them with what it
// last applied and writes to the chip when they differ.
TEST_F(Afhds2a, FreqTuneAndPowerChangesAreApplied) {
    Start();
    h.RunCallbacks(2);
    Model.protocol_opts[AFHDS2A_OPT_FREQ_TUNE] = -100;
    // One callback is enough for the new tuning. Offset -100 gives 0x4A, 0xFF and 0x34, as in the
    // A7105 tests.
    auto log = h.RunCallbacks(1);
    EXPECT_EQ(WritesOf(log, CHIP, A7105_11_PLL_III), (std::vector<Bytes>{{0x4A}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_12_PLL_IV), (std::vector<Bytes>{{0xFF}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_13_PLL_V), (std::vector<Bytes>{{0x34}}));
    log = h.RunCallbacks(2);
    EXPECT_TRUE(WritesOf(log, CHIP, A7105_11_PLL_III).empty()) << "only on change";
    Model.tx_power = TXPOWER_100mW;
    // Two callbacks cover a sending and a listening half; the power register may be written once
    // in that pair and not again in the next.
    log = h.RunCallbacks(2);
    EXPECT_EQ(WritesOf(log, CHIP, A7105_28_TX_TEST), (std::vector<Bytes>{{0x1F}}));
    log = h.RunCallbacks(2);
    EXPECT_TRUE(WritesOf(log, CHIP, A7105_28_TX_TEST).empty());
}

TEST_F(Afhds2a, CommandAnswers) {
    EXPECT_EQ(AFHDS2A_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(AFHDS2A_Cmds(CMD_NUM_CHANNELS), 14);
    EXPECT_EQ(AFHDS2A_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(AFHDS2A_Cmds(CMD_CURRENT_ID), 0x654321);
    EXPECT_EQ(AFHDS2A_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(AFHDS2A_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    // Resetting telemetry also clears the ground level, so that the next pressure reading sets a
    // new one.
    Model.ground_level = 1234;
    EXPECT_EQ(AFHDS2A_Cmds(CMD_RESET_TELEMETRY), 0);
    EXPECT_EQ(Model.ground_level, 0);
    Start();
    EXPECT_EQ(AFHDS2A_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    // Runs the protocol again, so there is a timer for the module check to stop. The check takes
    // over the chip and leaves the protocol stopped.
    Start();
    EXPECT_EQ(AFHDS2A_Cmds(CMD_CHECK_MODULE), 1);
    EXPECT_FALSE(h.TimerRunning());
}

TEST_F(Afhds2a, StartsThroughTheManager) {
    h.StartThroughManager(PROTOCOL_AFHDS2A);
    EXPECT_TRUE(h.TimerRunning());
    // The first packet is data, not a bind packet, in line with the answer 0 to
    // CMD_AUTOBIND_ENABLED.
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 4)[0], 0x58);
}

// ---- telemetry through the receive path --------------------------------------

TEST_F(Afhds2a, AnswerAfterADataPacketIsDecoded) {
    Start();
    // The type byte is queued twice. The driver first reads one byte to judge the type, then
    // starts again at the beginning of the FIFO and reads the whole answer, type included.
    Bytes script{AFHDS2A_TELEM_FIXED};
    const Bytes a = Answer(AFHDS2A_TELEM_FIXED, {0x00, 0x00, 0x2C, 0x01, 0xFE, 0x00, 0x1E, 0x00});
    script.insert(script.end(), a.begin(), a.end());
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, script);
    h.RunCallbacks(1);
    // 0x2C 0x01 is 0x012C = 300. The link quality is sent as a loss, so 0x1E = 30 becomes 100 - 30
    // = 70.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 300);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 70);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    // Nothing is left in the queue, so the driver read the type byte and all 51 bytes of the
    // answer.
    EXPECT_EQ(h.Pending(CHIP, A7105_05_FIFO_DATA), 0u);
}

TEST_F(Afhds2a, OtherAnswerTypesAndBusyChipAreNotRead) {
    Start();
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, {0x58, 0x00, 0x00});
    h.RunCallbacks(1);
    EXPECT_EQ(h.Pending(CHIP, A7105_05_FIFO_DATA), 2u) << "one byte read for the type only";
    // Callbacks alternate between sending and listening, and the FIFO is looked at in the sending
    // one. This step passes the listening half, so that the next callback meets the busy chip.
    h.RunCallbacks(1);
    h.QueueRead(CHIP, A7105_00_MODE, {0x20});  // still receiving
    h.RunCallbacks(1);
    EXPECT_EQ(h.Pending(CHIP, A7105_05_FIFO_DATA), 2u);
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
}

// An answer whose list begins with 0xFC asks for the settings. The receive path has to catch it
// before the decoder does, which would store byte 11 as a signal strength.
TEST_F(Afhds2a, SettingsRequestSendsSettingsNext) {
    Start();
    // Passes the settings packet that follows every start, so the one seen below can only come
    // from the request.
    NextPacket();
    NextPacket();  // the scheduled settings packet
    Bytes script{AFHDS2A_TELEM_FIXED};
    Bytes a(RX_LEN, 0);
    a[0] = AFHDS2A_TELEM_FIXED;
    a[9] = 0xFC;
    a[11] = 0x55;
    script.insert(script.end(), a.begin(), a.end());
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, script);
    EXPECT_EQ(NextPacket()[0], 0x58);
    EXPECT_EQ(NextPacket()[0], 0xAA);
    EXPECT_NE(Telemetry.value[TELEM_FRSKY_RSSI], 0x55) << "a request is not telemetry";
}

// ---- the sensor list decoder ------------------------------------------------

class Afhds2aTelemetry : public ::testing::Test {
protected:
    // The telemetry values and the ground level are global, so a reading from an earlier test
    // would otherwise count as updated or shift an altitude.
    void SetUp() override {
        TELEMETRY_Reset();
        Model.ground_level = 0;
    }
    void Parse(const Bytes& a) { AFHDS2A_ParseTelemetry(a); }
};

// A fixed entry is four bytes: type, number, and a value with its low byte first. The value is
// unsigned, so a vario of 0xFFFF arrives as 65535. Current is multiplied by 10, which makes 12
// into 120.
TEST_F(Afhds2aTelemetry, FixedEntriesDecodeIntoValues) {
    struct Case {
        Bytes entry;
        int value;
        int32_t want;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0xE8, 0x03}, TELEM_FRSKY_VOLT1, 1000},
        {{0x01, 0x00, 0xBC, 0x02}, TELEM_FRSKY_TEMP1, 30},  // (700 - 400) / 10
        {{0x01, 0x01, 0x5E, 0x01}, TELEM_FRSKY_TEMP2, -5},  // (350 - 400) / 10
        {{0x01, 0x02, 0x5E, 0x01}, TELEM_FRSKY_TEMP2, 0},   // other numbers ignored
        {{0x02, 0x00, 0x10, 0x27}, TELEM_FRSKY_RPM, 10000},
        {{0x05, 0x00, 0x0C, 0x00}, TELEM_FRSKY_CURRENT, 120},
        {{0x06, 0x00, 0x37, 0x00}, TELEM_FRSKY_FUEL, 55},
        {{0x09, 0x00, 0xFF, 0xFF}, TELEM_FRSKY_VARIO, 65535},
        {{0xFC, 0x00, 0x4B, 0x00}, TELEM_FRSKY_RSSI, 75},
        {{0xFE, 0x00, 0x0A, 0x00}, TELEM_FRSKY_LQI, 90},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        Parse(Answer(AFHDS2A_TELEM_FIXED, c.entry));
        EXPECT_EQ(Telemetry.value[c.value], c.want) << int(c.entry[0]) << "/" << int(c.entry[1]);
        // False for a single case, the temperature with number 2: its expected value is 0 and its
        // type 0x01. All the others must mark their value as updated.
        EXPECT_EQ(TELEMETRY_IsUpdated(c.value) != 0, c.want != 0 || c.entry[0] != 0x01);
    }
}

// Voltages after the first take their place by order of arrival, cells likewise. The sum of the
// cells is kept as a value of its own: 3600 + 3616 = 7216.
TEST_F(Afhds2aTelemetry, VoltagesAreCountedAndCellsSummed) {
    Parse(Answer(AFHDS2A_TELEM_FIXED, {0x00, 0x00, 0x64, 0x00,     // Volt1 100
                                       0x00, 0x01, 0xC8, 0x00,     // second voltage: Volt2 200
                                       0x00, 0x02, 0x2C, 0x01,     // third: Volt3 300
                                       0x04, 0x00, 0x10, 0x0E,     // cell 3600
                                       0x04, 0x01, 0x20, 0x0E}));  // cell 3616
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 100);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 200);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT3], 300);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 3600);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL2], 3616);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 7216);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_CELL3));
}

TEST_F(Afhds2aTelemetry, SixCellsAtMost) {
    Bytes entries;
    // Every cell holds 1, so the sum tells how many were taken: 6 of the 7.
    for (int i = 0; i < 7; i++) entries.insert(entries.end(), {0x04, static_cast<uint8_t>(i), 0x01, 0x00});
    Parse(Answer(AFHDS2A_TELEM_FIXED, entries));
    for (int i = 0; i < 6; i++) EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1 + i], 1);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 6);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL)) << "a seventh cell writes nothing past C6";
}

TEST_F(Afhds2aTelemetry, GpsEntriesTakeSixBytes) {
    // 0x8x entries occupy 6 bytes, but d (bytes 3-6) reaches into the next one.
    Parse(Answer(AFHDS2A_TELEM_FIXED, {0x80, 0x00, 0x00, 0x78, 0x56, 0x34,  // lat, top byte 0x02
                                       0x02, 0x00, 0x00, 0x02,              // RPM 0x200
                                       0x83, 0x00, 0x00, 0x10, 0x27, 0x00,  // Alt 10000
                                       0x00, 0x01, 0x00, 0x00}));           // first voltage, not number 0
    // Bytes 3 to 5 give 0x345678, and the 0x02 on top is the type byte of the RPM entry behind it.
    // The altitude likewise takes its top byte from the voltage entry, whose type is 0x00, and
    // stays 10000.
    EXPECT_EQ(Telemetry.latitude, 0x02345678);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x200);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 10000);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
}

TEST_F(Afhds2aTelemetry, PressureSetsTemperatureAndAltitudeAboveGround) {
    // One 32-bit value, low byte first: the temperature in the upper 13 bits and the pressure in
    // the lower 19.
    auto pressure = [](uint32_t d) {
        return Bytes{0x41,
                     0x00,
                     0x00,
                     static_cast<uint8_t>(d),
                     static_cast<uint8_t>(d >> 8),
                     static_cast<uint8_t>(d >> 16),
                     static_cast<uint8_t>(d >> 24)};
    };
    // Variable-length entries so d is the entry's own bytes.
    auto answer = [&](uint32_t d) {
        Bytes e = pressure(d);
        // Byte 2 of a variable entry is the length of its data, so the entry takes 3 + 4 = 7
        // bytes.
        e[2] = 4;
        return Answer(AFHDS2A_TELEM_VARIABLE, e);
    };
    // Temperature is (650 - 400) / 10 = 25. The height is 1513 - 0.08 * 1000 = 1433, times 100. As
    // the ground level is still 0, this first reading becomes the ground level and the altitude
    // starts at 0.
    Parse(answer(650u << 19 | 1000));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 25);
    EXPECT_EQ(Model.ground_level, 143300);  // (1513 - 80) * 100
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
    Parse(answer(650u << 19 | 2000));
    // A pressure value of 2000 gives 1513 - 160 = 1353. The ground level stays as first set, so
    // the result is 8000 below it.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 135300 - 143300);
    // All 13 temperature bits set mean -1, and (-1 - 400) / 10 is cut to -40.
    Parse(answer(0x1FFFu << 19 | 3));  // negative raw temperature; 1512.76 truncates to 1512
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], -40);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 151200 - 143300);
    // A ground level from a damaged model file cannot overflow the difference.
    Model.ground_level = INT32_MIN;
    Parse(answer(650u << 19 | 1000));
    // 143300 minus the smallest integer does not fit into 32 bits, so the result is held at the
    // largest one; the next case does the same at the other end.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], INT32_MAX);
    Model.ground_level = INT32_MAX;
    Parse(answer(650u << 19 | 0x7FFFF));  // 1513 - 0.08 * 524287 = -40429.96 -> -4042900
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], INT32_MIN);
}

// Variable entries advance by 3 plus their length, so these three begin at bytes 9, 14 and 32. The
// block of 18 bytes holds latitude, longitude and altitude from its bytes 5, 9 and 13, low byte
// first.
TEST_F(Afhds2aTelemetry, VariableEntriesAndGpsBlock) {
    Bytes gps{0xFD, 0x00, 15, 0x00, 0x00};  // 18 bytes
    for (uint32_t v : {0x01020304u, 0x05060708u, 0x00001000u})
        for (int i = 0; i < 4; i++) gps.push_back(static_cast<uint8_t>(v >> (8 * i)));
    gps.push_back(0);
    Bytes entries{0x02, 0x00, 2, 0x34, 0x12};  // RPM 0x1234, 5 bytes
    entries.insert(entries.end(), gps.begin(), gps.end());
    entries.insert(entries.end(), {0xFE, 0x00, 1, 0x05});  // w at bytes 2-3 but LQI from byte 2
    Parse(Answer(AFHDS2A_TELEM_VARIABLE, entries));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x3402) << "w is bytes 2-3 of the entry";
    EXPECT_EQ(Telemetry.latitude, 0x01020304);
    EXPECT_EQ(Telemetry.longitude, 0x05060708);
    EXPECT_EQ(Telemetry.altitude, 0x1000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 99);
}

// The 0xFF stands at byte 13, where the second entry would begin. The fuel entry at byte 17 is
// well formed, so it would be decoded if the list did not stop there.
TEST_F(Afhds2aTelemetry, ListEndsAtTerminatorAndAtPositionLimit) {
    Parse(Answer(AFHDS2A_TELEM_FIXED,
                 {0x02, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x06, 0x00, 0x09, 0x00}, false));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 1);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL));

    // Fixed entries at 9, 13, ... 33: the one at 33 lies past the limit.
    TELEMETRY_Reset();
    Bytes entries;
    for (int i = 0; i < 6; i++) entries.insert(entries.end(), {0x09, 0x00, 0x01, 0x00});
    entries.insert(entries.end(), {0x06, 0x00, 0x07, 0x00});
    Parse(Answer(AFHDS2A_TELEM_FIXED, entries));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VARIO], 1);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL));
}

// The first entry fills bytes 9 to 12 and needs 13 bytes in all, the second ends at byte 16 and
// needs 17. Shorter lengths, down to an empty answer that lacks even the header, must leave both
// values untouched.
TEST_F(Afhds2aTelemetry, TruncatedAnswersDecodeOnlyWholeEntries) {
    const Bytes full = Answer(AFHDS2A_TELEM_FIXED, {0x02, 0x00, 0x10, 0x00, 0x06, 0x00, 0x20, 0x00});
    for (size_t len = 0; len <= 17; len++) {
        TELEMETRY_Reset();
        AFHDS2A_ParseTelemetry(std::span<const uint8_t>(full.data(), len));
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_FRSKY_RPM) != 0, len >= 13) << len;
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL) != 0, len >= 17) << len;
    }
    // A variable entry claiming more bytes than the answer holds is dropped.
    TELEMETRY_Reset();
    // The second entry begins at byte 14 and claims 3 + 200 bytes, far past the 51 of the answer.
    // The RPM ahead of it must still be decoded.
    Bytes a = Answer(AFHDS2A_TELEM_VARIABLE, {0x02, 0x00, 2, 0x05, 0x00, 0xFD, 0x00, 200});
    Parse(a);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x0502);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
}

// A fixed start value makes the bytes the same in every run, so a failure can be repeated. The
// test passes by reaching its end; it checks no values.
TEST_F(Afhds2aTelemetry, GarbageNeverCrashes) {
    uint32_t r = 0x1234567;
    for (int round = 0; round < 2000; round++) {
        Bytes a(RX_LEN);
        for (auto& b : a) {
            r = r * 1103515245 + 12345;
            // Takes the middle bits, because the low bits of such a generator repeat after a short
            // cycle.
            b = static_cast<uint8_t>(r >> 16);
        }
        a[0] = round % 2 ? AFHDS2A_TELEM_VARIABLE : AFHDS2A_TELEM_FIXED;
        // Lengths run from 1 to 51. As 51 is odd and the type changes every round, each length is
        // tried with both types within 102 rounds.
        AFHDS2A_ParseTelemetry(std::span<const uint8_t>(a.data(), round % RX_LEN + 1));
    }
    SUCCEED();
}
}  // namespace
