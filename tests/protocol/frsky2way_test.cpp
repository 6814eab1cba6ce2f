// The FrSky D8 two-way protocol from the bytes it writes to the CC2500:
// register set-up, bind and data packets, the 188-step hop counter, the
// receive window, its delays in 100 us units, the received packet check and
// the canned packets of this build, and the options.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulator/headless/headless.h"
#include "model/telemetry.h"
#include "protocol/frsky2way_cc2500.h"
#include "protocol/protocol.h"
#include "tests/protocol/frsky_test_util.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x1234;
constexpr uint8_t CHANNR = 0x0A;

// Hop channel of index i: (i x 30) mod 235, plus 1 for 3, 23 and 47; 0 from 48.
uint8_t chan(unsigned i) {
    if (i >= 48) return 0;
    return static_cast<uint8_t>(i * 30 % 235 + (i == 3 || i == 23 || i == 47));
}

class Frsky2way : public ::testing::Test {
protected:
    ProtocolHarness h;
    uint8_t id_lo = 0, id_hi = 0;

    void SetUp() override {
        Model.protocol = PROTOCOL_FRSKY2WAY;
        Model.fixed_id = FIXED_ID;
        Model.tx_power = TXPOWER_10mW;
        TELEMETRY_SetType(TELEM_FRSKY);
        const uint32_t id = FrskyExpectedTxId(FIXED_ID);
        id_lo = static_cast<uint8_t>(id);
        id_hi = static_cast<uint8_t>(id >> 8);
    }

    Transactions Start(bool bind) {
        FRSKY2WAY_Cmds(bind ? CMD_BIND : CMD_INIT);
        return h.Take();
    }

    // A received packet: length byte, identifier, Volt1, Volt2, RSSI, then
    // `rest`, and the chip's signal strength and quality bytes.
    Bytes Received(const Bytes& rest, uint8_t lrssi = 0x40, uint8_t lqi = 0xAD) const {
        Bytes p = {0, id_lo, id_hi, 0x45, 0x10, 0x4B};
        p.insert(p.end(), rest.begin(), rest.end());
        p.push_back(lrssi);
        p.push_back(lqi);
        p[0] = static_cast<uint8_t>(p.size() - 3);
        return p;
    }
};

// Register set-up after the reset, in order: 17 registers of the D8 set, the
// shared tail with 0x1B = 0x43 binding / 0x03 else, amplifier pins for
// transmit, power, address, packet control, channel 0, FSCAL3.
std::vector<RegWrite> SetUpWrites(uint8_t mdmcfg2, uint8_t addr, uint8_t fine, uint8_t freq0) {
    return {{0x17, {0x0C}},  {0x18, {0x18}}, {0x06, {0x19}}, {0x07, {0x04}}, {0x08, {0x05}},
            {0x3E, {0xFF}},  {0x0B, {0x08}}, {0x0C, {fine}}, {0x0D, {0x5C}}, {0x0E, {0x76}},
            {0x0F, {freq0}}, {0x10, {0xAA}}, {0x11, {0x39}}, {0x12, {0x11}}, {0x13, {0x23}},
            {0x14, {0x7A}},  {0x15, {0x42}}, {0x19, {0x16}}, {0x1A, {0x6C}}, {0x1B, {mdmcfg2}},
            {0x1C, {0x40}},  {0x1D, {0x91}}, {0x21, {0x56}}, {0x22, {0x10}}, {0x23, {0xA9}},
            {0x24, {0x0A}},  {0x25, {0x00}}, {0x26, {0x11}}, {0x29, {0x59}}, {0x2C, {0x88}},
            {0x2D, {0x31}},  {0x2E, {0x0B}}, {0x03, {0x07}}, {0x09, {0x00}}, {0x00, {0x2F}},
            {0x02, {0x6F}},  // MODE_TX
            {0x3E, {0x97}},  // 10 mW, level 4
            {0x09, {addr}},  {0x07, {0x04}}, {0x0A, {0x00}}, {0x23, {0x89}}};
}

TEST_F(Frsky2way, SetUpForBindingAndForData) {
    Model.protocol_opts[FRSKY2WAY_OPT_FINE] = -2;     // 0xFE
    Model.protocol_opts[FRSKY2WAY_OPT_COARSE] = -40;  // 0xD8 + 0x27 = 0xFF
    auto log = Start(true);
    ExpectWrites(RegisterWrites(log, CHIP), SetUpWrites(0x43, 0x03, 0xFE, 0xFF));
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{0x36, 0x36, 0x3A}));  // idle, idle, flush receive
    EXPECT_EQ(PROTOCOL_Binding(), -1);

    Model.protocol_opts[FRSKY2WAY_OPT_FINE] = 0;
    Model.protocol_opts[FRSKY2WAY_OPT_COARSE] = 0;
    log = Start(false);
    ExpectWrites(RegisterWrites(log, CHIP), SetUpWrites(0x03, id_lo, 0x00, 0x27));
}

TEST_F(Frsky2way, IdentifierFromSerialNumberAndFixedId) {
    for (int32_t fixed : {0, FIXED_ID, 0x7FFFFFFF}) {
        Model.fixed_id = fixed;
        Start(true);
        const Bytes p = h.NextPacket(CHIP);
        const uint32_t id = FrskyExpectedTxId(fixed);
        ASSERT_EQ(p.size(), 18u);
        EXPECT_EQ(p[3], static_cast<uint8_t>(id)) << fixed;
        EXPECT_EQ(p[4], static_cast<uint8_t>(id >> 8)) << fixed;
        EXPECT_EQ(FRSKY2WAY_Cmds(CMD_CURRENT_ID), fixed);
    }
    EXPECT_NE(FrskyExpectedTxId(0) & 0xFFFF, FrskyExpectedTxId(FIXED_ID) & 0xFFFF);
}

TEST_F(Frsky2way, TenBindPacketsAnnounceTheHopChannelsOnChannelZero) {
    Start(true);
    for (int i = 0; i < 10; i++) {
        Transactions log;
        const Bytes p = h.NextPacket(CHIP, &log);
        const uint8_t k = static_cast<uint8_t>(i * 5);
        Bytes want = {0x11, 0x03, 0x01, id_lo, id_hi, k};
        for (int j = 0; j < 5; j++) want.push_back(chan(k + j));
        want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0x01});
        EXPECT_EQ(p, want) << i;
        EXPECT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{0});
    }
    // Indices 0-4 by hand: 0, 30, 60, 90 + 1, 120; the last ones run past 47.
    EXPECT_EQ(chan(3), 91);
    EXPECT_EQ(chan(45), 175);
    EXPECT_EQ(chan(47), 1);
    EXPECT_EQ(chan(48), 0);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const Bytes data = h.NextPacket(CHIP);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "the first data packet ends the binding";
    EXPECT_EQ(data[1], id_lo);
    EXPECT_EQ(data[3], 1) << "hop counter";
}

TEST_F(Frsky2way, DataPacketChannelWords) {
    h.Reset(0, 6);
    Model.fixed_id = FIXED_ID;
    // -150, -100, 0, +50, +100, +150 %: x 600 / 10000 + 2250.
    const int32_t values[] = {-15000, -10000, 0, 5000, 10000, 15000};
    std::copy(std::begin(values), std::end(values), Channels);
    Start(false);
    const Bytes p = h.NextPacket(CHIP);
    // 1350 = 0x546, 1650 = 0x672, 2250 = 0x8CA, 2550 = 0x9F6, 2850 = 0xB22,
    // 3150 = 0xC4E; channels 7 and 8 are not in the model: 2250.
    const Bytes want = {0x11, id_lo, id_hi, 0x01, 0x08, 0x01, 0x46, 0x72, 0xCA,
                        0xF6, 0x65,  0x98,  0x22, 0x4E, 0xCA, 0xCA, 0xCB, 0x88};
    EXPECT_EQ(p, want);
}

TEST_F(Frsky2way, ChannelCountAboveTheMaximumCarriesEight) {
    h.Reset(0, 16);
    Model.fixed_id = FIXED_ID;
    for (int i = 0; i < 16; i++) Channels[i] = 10000;  // 0xB22 each
    Start(false);
    const Bytes p = h.NextPacket(CHIP);
    ASSERT_EQ(p.size(), 18u);
    EXPECT_EQ(Bytes(p.begin() + 6, p.end()),
              (Bytes{0x22, 0x22, 0x22, 0x22, 0xBB, 0xBB, 0x22, 0x22, 0x22, 0x22, 0xBB, 0xBB}));
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
}

TEST_F(Frsky2way, DelaysInHundredMicrosecondUnits) {
    Start(true);
    std::vector<uint32_t> delays;
    for (int i = 0; i < 20; i++) {
        uint32_t d = 0;
        h.RunCallback(&d);
        delays.push_back(d);
    }
    // Ten bind packets, the first data packet (state 10), then the cycle of
    // three packets and a receive window: 90 + 90 + 75 + 13 + 92 = 360.
    const std::vector<uint32_t> want = {90, 90, 90, 90, 90, 90, 90, 90, 90, 90,  //
                                        90, 75, 13, 92, 90, 90, 75, 13, 92, 90};
    EXPECT_EQ(delays, want);
}

TEST_F(Frsky2way, HopCounterRunsThroughAllHundredEightyEightSteps) {
    Start(false);
    // Counter values 3, 7, 11 ... are the receive windows; the packets carry
    // the others, and each goes out on the channel of index counter mod 47.
    unsigned counter = 1;
    for (int n = 0; n < 300; n++) {
        Transactions log;
        const Bytes p = h.NextPacket(CHIP, &log);
        ASSERT_EQ(p.size(), 18u);
        ASSERT_EQ(p[3], counter) << n;
        ASSERT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{chan(counter % 47)}) << n;
        counter = (counter + 1) % 188;
        if (counter % 4 == 3) {
            // The receive window listens on the hop between the packets.
            const auto rx = WritesOf(h.RunCallbacks(1), CHIP, CHANNR);
            ASSERT_EQ(rx.back(), Bytes{chan(counter % 47)}) << n;
            counter = (counter + 1) % 188;
        }
    }
    // Counter 1, 2, then 4: channels 30, 60, 120; the first window 91.
    EXPECT_EQ(chan(1), 30);
    EXPECT_EQ(chan(2), 60);
    EXPECT_EQ(chan(4), 120);
}

TEST_F(Frsky2way, FrequencyOptionsRewrittenWhenChanged) {
    Start(false);
    h.NextPacket(CHIP);
    Model.protocol_opts[FRSKY2WAY_OPT_FINE] = 5;
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0C), (std::vector<Bytes>{{0x05}}));
    EXPECT_EQ(WritesOf(log, CHIP, 0x0F), (std::vector<Bytes>{{0x27}}));
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0C).empty()) << "written once";
    Model.protocol_opts[FRSKY2WAY_OPT_COARSE] = 127;  // 0x7F + 0x27 = 0xA6
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0F), (std::vector<Bytes>{{0xA6}}));
}

TEST_F(Frsky2way, RssiOnTheLastChannel) {
    h.Reset(0, 5);
    Model.fixed_id = FIXED_ID;
    Model.protocol_opts[FRSKY2WAY_OPT_RSSICHAN] = 1;
    Start(false);
    Telemetry.value[TELEM_FRSKY_RSSI] = 100;  // 100 x 11 + 1650 = 2750 = 0xABE
    const Bytes p = h.NextPacket(CHIP);
    EXPECT_EQ(p[12], 0xBE);
    EXPECT_EQ(p[16] & 0x0F, 0x0A);
    EXPECT_EQ(p[13], 0xCA) << "channel 6 is not in the model";
}

TEST_F(Frsky2way, TelemetryOptionAndCommands) {
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_TELEMETRY_STATE), 1);
    Model.protocol_opts[FRSKY2WAY_OPT_TELEMETRY] = 1;
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_TELEMETRY_STATE), 0);
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_AUTOBIND_ENABLED), 0);
    Start(false);
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_CHECK_MODULE), 1);
    ProtoOptionTable t = PROTO_OptionsFrom(FRSKY2WAY_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t[0], "Telemetry");
}

TEST_F(Frsky2way, ResetTelemetryClearsGroundLevelAndCapacity) {
    Start(false);
    FRSKY2WAY_Cmds(CMD_DEINIT);  // no canned packets in between
    // Hub current 0x28 = 100 (10.0 A), again 3600 ms later: 100 x 3600 dAms
    // = 360000 / 36000 = 10 mAh.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x05, 0x00, 0x5E, 0x28, 0x64, 0x00, 0x5E})));
    HEADLESS_Advance(3600);
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x04, 0x01, 0x28, 0x64, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CURRENT], 100);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 10);
    Model.ground_level = 1234;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = 300;

    EXPECT_EQ(FRSKY2WAY_Cmds(CMD_RESET_TELEMETRY), 0);
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 500) << "the largest MinCell";
    // The capacity counts again from 0: 1800 ms more at 10.0 A = 5 mAh.
    HEADLESS_Advance(1800);
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x04, 0x02, 0x28, 0x64, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 5);
}

// ---- the received packet check ---------------------------------------------

TEST_F(Frsky2way, AcceptedPacketSetsLinkValues) {
    Model.protocol_opts[FRSKY2WAY_OPT_AD2GAIN] = 100;
    Start(false);
    const Bytes p = Received({0x00}, 0xC0, 0xAD);  // no hub bytes
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(p));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0x45 * 52 / 10);           // 358
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 0x10 * 100 * 132 / 1000);  // 211
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x4B);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2D);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -32 - 70) << "signed 0xC0 = -64, halved";
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_LRSSI));
    // -1 / 2 truncates toward zero.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x00}, 0xFF)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -70);
}

TEST_F(Frsky2way, RejectedPacketsChangeNothing) {
    Start(false);
    const Bytes good = Received({0x03, 0x00, 0x5E, 0x03, 0x10});
    struct Case {
        const char* what;
        Bytes p;
    };
    Bytes no_crc = good;
    no_crc.back() &= 0x7F;
    Bytes wrong_id = good;
    wrong_id[2] ^= 1;
    Bytes longer = good;
    longer.push_back(0xAD);
    Bytes short_len = good;
    short_len[0] = 4;
    short_len.resize(7);
    const Case cases[] = {
        {"CRC flag clear", no_crc},
        {"other transmitter", wrong_id},
        {"count differs from the length byte", longer},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"length byte 4 and below", short_len},
        {"empty", {}},
        {"one byte", {0x00}},
    };
    for (const Case& c : cases) {
        TELEMETRY_Reset();
        TELEMETRY_SetType(TELEM_FRSKY);
        EXPECT_FALSE(FRSKY2WAY_ParseTelemetry(c.p)) << c.what;
        EXPECT_FALSE(TELEMETRY_IsUpdated(255)) << c.what;
    }
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(good));
}

TEST_F(Frsky2way, HubBytesFollowTheSequenceNumber) {
    Start(false);
    // Sequence 8 after the start: the first packet's 0 differs from 9, so the
    // hub parser restarts and the sequence follows the packet.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x03, 0x00, 0x5E, 0x03, 0x10})));
    // Continued in the next packet (sequence 1): RPM 0x2710.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x02, 0x01, 0x27, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x2710);
    // Sequence 2 starts a frame; 3 is lost, so 4 restarts the parser and the
    // half frame is dropped rather than completed with the wrong bytes.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x03, 0x02, 0x03, 0x20, 0x00})));
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x02, 0x04, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x2710);
    // The same two in sequence complete it: RPM 0x0020.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x04, 0x05, 0x5E, 0x03, 0x20, 0x00})));
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x01, 0x06, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x0020);
    // A count of hub bytes beyond the packet feeds nothing but the link values.
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x09, 0x04, 0x5E, 0x04, 0x10, 0x00, 0x5E})));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_RSSI));
}

TEST_F(Frsky2way, RestartDropsHalfReceivedValues) {
    Start(false);
    // Barometric 70 m (whole part): the ground level.
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x05, 0x00, 0x5E, 0x10, 0x46, 0x00, 0x5E})));
    EXPECT_EQ(Model.ground_level, 7000);
    Start(false);
    // Only the fraction after the restart: the 70 m of the last session do
    // not complete it (100 cm against the ground level of 7000).
    EXPECT_TRUE(FRSKY2WAY_ParseTelemetry(Received({0x05, 0x00, 0x5E, 0x21, 0x64, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 100 - 7000);
}

// ---- the receive window through the chip -----------------------------------

TEST_F(Frsky2way, ReceiveCountUpToThirtyNineIsReadWhole) {
    Start(false);
    h.RunCallbacks(4);  // to the first receive
    struct Case {
        uint8_t count;
        size_t read;
    };
    for (const Case c : {Case{0, 0}, Case{20, 20}, Case{39, 39}, Case{40, 0}, Case{255, 0}}) {
        Bytes fifo(c.count, 0x11);
        FrskyQueueReceive(h, c.count, c.read ? fifo : Bytes{});
        auto log = h.RunCallbacks(1);
        size_t got = 0;
        for (const auto& t : OfChip(log, CHIP))
            if (t.out[0] == 0xFF) got = t.len - 1u;
        EXPECT_EQ(got, c.read) << int(c.count);
        h.ClearRegister(CHIP, CC_FIFO_KEY);
        h.RunCallbacks(4);
    }
}

TEST_F(Frsky2way, RealPacketIsCheckedBeforeTheCannedOne) {
    Start(false);
    h.RunCallbacks(4);
    // A real packet with hub RPM 500; the canned one after it sets the link
    // values again, but has no RPM.
    Bytes p = Received({0x05, 0x00, 0x5E, 0x03, 0xF4, 0x01, 0x5E});
    p[5] = 0x22;
    FrskyQueueReceive(h, static_cast<uint8_t>(p.size()), p);
    h.RunCallbacks(1);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 500);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x4B) << "canned packet 0";
}

// The canned packets, one per receive window, on the virtual clock (derived
// by hand from the list):
//   #0  RSSI 0x4B, Volt1 0x45 x 52 / 10 = 358, LQI 0x2D, LRSSI 0x40 / 2 - 70 = -38;
//       sequence 9 vs 0: restart; 5E 04 64 00 5E -> fuel 100; then 5E 02 1A ...
//   #1  ... 00 5E -> temp1 0x1A = 26; 05 EC FF 5E -> temp2 -20; 02 1A 00 5E -> 26
//   #2  05 EC FF 5E -> temp2; 10 46 00 5E -> barometric 70 m: ground level
//       7000 cm, altitude 0
//   #8  sequence restarts at 0; 5E 21 64 00 5E -> fraction 100: altitude 100
//   #16 no hub bytes; Volt1 0x44 x 52 / 10 = 353, LQI 0x2E
//   #17 is #0 again.
TEST_F(Frsky2way, CannedPacketsInOrder) {
    Start(false);
    auto receive_window = [&] {
        h.RunCallbacks(1);
        h.RunCallbacks(4);
    };
    h.RunCallbacks(4);
    receive_window();  // #0 (and the first three callbacks of the next cycle)
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x4B);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 358);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2D);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -38);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 100);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_TEMP1));
    receive_window();  // #1
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 26);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP2], -20);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_ALTITUDE));
    receive_window();  // #2
    EXPECT_EQ(Model.ground_level, 7000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
    for (int i = 3; i <= 8; i++) receive_window();
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 100);
    for (int i = 9; i <= 16; i++) receive_window();
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 353);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2E);
    receive_window();  // #0 again
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 358);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2D);
}

TEST_F(Frsky2way, SelectedAndStartedThroughTheManager) {
    h.StartThroughManager(PROTOCOL_FRSKY2WAY);
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(h.NextPacket(CHIP).size(), 18u);
    PROTOCOL_Bind();
    const Bytes p = h.NextPacket(CHIP);
    EXPECT_EQ(p[1], 0x03) << "bind packet";
}
}  // namespace
