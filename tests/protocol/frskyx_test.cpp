// FrSky X from the bytes it writes to the CC2500: register set-up and the
// calibration cache, the identifier and hop skip, bind and data packets with
// their CRC, channel words (repeats, limits, failsafe), the failsafe cycle,
// delays in 100 us units, the telemetry packet check with its sequence
// numbers, the canned packets of this build, and the options.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/telemetry.h"
#include "protocol/frskyx_cc2500.h"
#include "protocol/protocol.h"
#include "tests/protocol/frsky_test_util.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x1234;
constexpr uint8_t CHANNR = 0x0A;

// The FrSky CRC worked out bit by bit: the table entry of the reflected
// CCITT polynomial for each index, shifted in from the left.
uint16_t crc(const Bytes& d, size_t from, size_t to) {
    uint16_t c = 0;
    for (size_t i = from; i <= to; i++) {
        unsigned t = ((c >> 8) ^ d[i]) & 0xFF;
        for (int b = 0; b < 8; b++) t = (t & 1) ? (t >> 1) ^ 0x8408 : t >> 1;
        c = static_cast<uint16_t>((c << 8) ^ t);
    }
    return c;
}

// Hop channel of index i: (2 - 25 i) mod 235; 47 is channel 0.
uint8_t hop(unsigned i) {
    return i < 47 ? static_cast<uint8_t>(((2 - 25 * static_cast<int>(i)) % 235 + 235) % 235) : 0;
}

struct Skip {
    uint8_t chanskip, ctr, counter_rst;
};
Skip expected_skip(int32_t fixed) {
    uint32_t s = FrskyExpectedTxId(fixed);
    Skip k{};
    do k.chanskip = static_cast<uint8_t>((rand32_r(&s, 0) & 0xFEFEFEFE) % 47);
    while (k.chanskip == 0);
    k.ctr = k.chanskip % 4;
    k.counter_rst = static_cast<uint8_t>(k.chanskip / 4);
    return k;
}

class FrskyX : public ::testing::Test {
protected:
    ProtocolHarness h;
    uint8_t id_lo = 0, id_hi = 0;

    void SetUp() override { Configure(8); }

    void Configure(int channels) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_FRSKYX;
        Model.fixed_id = FIXED_ID;
        Model.tx_power = TXPOWER_10mW;
        Model.protocol_opts[FRSKYX_OPT_AD2GAIN] = 100;
        TELEMETRY_SetType(TELEM_FRSKY);
        const uint32_t id = FrskyExpectedTxId(FIXED_ID);
        id_lo = static_cast<uint8_t>(id);
        id_hi = static_cast<uint8_t>(id >> 8);
    }

    Transactions Start(bool bind) {
        FRSKYX_Cmds(bind ? CMD_BIND : CMD_INIT);
        return h.Take();
    }

    // A telemetry packet: header, identifier, 0x02, byte 4, sequence, count,
    // six data bytes, CRC over 3-12, signal strength and quality.
    Bytes Telem(uint8_t b4, uint8_t seq, const Bytes& data, uint8_t lrssi = 0x40, uint8_t lqi = 0x2D) const {
        Bytes p = {0x0E, id_lo, id_hi, 0x02, b4, seq, static_cast<uint8_t>(data.size())};
        p.insert(p.end(), data.begin(), data.end());
        p.resize(13, 0);
        const uint16_t c = crc(p, 3, 12);
        p.push_back(static_cast<uint8_t>(c >> 8));
        p.push_back(static_cast<uint8_t>(c));
        p.push_back(lrssi);
        p.push_back(lqi);
        return p;
    }
};

TEST(FrskyXCrc, LeftShiftOverTheReflectedTable) {
    // T[1] = 0x1189; then (0x1189 << 8) ^ T[0x11 ^ 0x02].
    EXPECT_EQ(FRSKYX_Crc(Bytes{0x01}), 0x1189);
    EXPECT_EQ(FRSKYX_Crc(Bytes{0x01, 0x02}), 0xAB1A);
    EXPECT_EQ(crc({0x01, 0x02}, 0, 1), 0xAB1A);
    // Canned packet 3's bytes 3-12 match its recorded CRC 8E AD.
    EXPECT_EQ(FRSKYX_Crc(Bytes{0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0, 0, 0}), 0x8EAD);
}

std::vector<RegWrite> FormatWrites(bool eu) {
    const uint8_t v[19][3] = {{0x02, 0x06, 0x06}, {0x00, 0x06, 0x06}, {0x17, 0x0C, 0x0E}, {0x18, 0x18, 0x18},
                              {0x06, 0x1E, 0x23}, {0x07, 0x04, 0x04}, {0x08, 0x01, 0x01}, {0x3E, 0xFF, 0xFF},
                              {0x0B, 0x0A, 0x08}, {0x0C, 0x00, 0x00}, {0x0D, 0x5C, 0x5C}, {0x0E, 0x76, 0x80},
                              {0x0F, 0x27, 0x00}, {0x10, 0x7B, 0x7B}, {0x11, 0x61, 0xF8}, {0x12, 0x13, 0x03},
                              {0x13, 0x23, 0x23}, {0x14, 0x7A, 0x7A}, {0x15, 0x51, 0x53}};
    std::vector<RegWrite> w;
    for (const auto& r : v) w.push_back({r[0], {eu ? r[2] : r[1]}});
    const uint8_t shared[17][2] = {{0x19, 0x16}, {0x1A, 0x6C}, {0x1B, 0x43}, {0x1C, 0x40}, {0x1D, 0x91},
                                   {0x21, 0x56}, {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A}, {0x25, 0x00},
                                   {0x26, 0x11}, {0x29, 0x59}, {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B},
                                   {0x03, 0x07}, {0x09, 0x00}};
    for (const auto& r : shared) w.push_back({r[0], {r[1]}});
    return w;
}

TEST_F(FrskyX, SetUpCalibratesEveryChannelAndStoresTheValues) {
    for (bool eu : {false, true}) {
        Model.protocol_opts[FRSKYX_OPT_FORMAT] = eu;
        Model.protocol_opts[FRSKYX_OPT_FINE] = -3;  // 0xFD
        auto log = Start(true);
        std::vector<RegWrite> want = FormatWrites(eu);
        want.push_back({0x0C, {0xFD}});
        for (unsigned c = 0; c <= 47; c++) want.push_back({CHANNR, {hop(c)}});
        want.push_back({0x00, {0x2F}});  // transmit
        want.push_back({0x02, {0x6F}});
        want.push_back({0x09, {0x03}});  // bind address
        want.push_back({0x0C, {0xFD}});
        want.push_back({0x18, {0x08}});
        want.push_back({0x07, {0x05}});
        ExpectWrites(RegisterWrites(log, CHIP), want);
        // idle, then per channel idle + calibrate
        Bytes strobes = {0x36};
        for (int c = 0; c < 48; c++) strobes.insert(strobes.end(), {0x36, 0x33});
        EXPECT_EQ(Strobes(log, CHIP), strobes);
    }
    auto log = Start(false);
    EXPECT_EQ(WritesOf(log, CHIP, 0x09).back(), Bytes{id_lo});
}

TEST_F(FrskyX, HopChannelsByHand) {
    EXPECT_EQ(hop(0), 2);
    EXPECT_EQ(hop(1), 212);
    EXPECT_EQ(hop(2), 187);
    EXPECT_EQ(hop(45), 52);
    EXPECT_EQ(hop(46), 27);
}

TEST_F(FrskyX, BindPacketsFccAndEu) {
    for (bool eu : {false, true}) {
        Model.protocol_opts[FRSKYX_OPT_FORMAT] = eu;
        Start(true);
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        for (int i = 0; i < 50; i++) {
            Transactions log;
            const Bytes p = h.NextPacket(CHIP, &log);
            const size_t size = eu ? 33 : 30;
            ASSERT_EQ(p.size(), size);
            const uint8_t k = static_cast<uint8_t>(i % 10 * 5);
            Bytes want(size, 0);
            want[0] = static_cast<uint8_t>(size - 1);  // 0x1D or 0x20
            want[1] = 0x03;
            want[2] = 0x01;
            want[3] = id_lo;
            want[4] = id_hi;
            want[5] = k;
            for (int j = 0; j < 5; j++) want[6 + j] = hop(k + j);  // 47-49 name channel 0
            want[11] = 0x02;
            want[12] = 0x10;
            const uint16_t c = crc(want, 3, size - 3);
            want[size - 2] = static_cast<uint8_t>(c >> 8);
            want[size - 1] = static_cast<uint8_t>(c);
            ASSERT_EQ(p, want) << i;
            ASSERT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{0}) << "bind channel";
        }
        uint32_t d = 0;
        h.RunCallback(&d);
        EXPECT_EQ(d, 1u);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

TEST_F(FrskyX, IdentifierAndHopSkipFollowTheFixedId) {
    for (int32_t fixed : {0, FIXED_ID, 999999}) {
        Model.fixed_id = fixed;
        const uint32_t id = FrskyExpectedTxId(fixed);
        const Skip k = expected_skip(fixed);
        Start(false);
        for (int n = 0; n < 50; n++) {
            Transactions log;
            const Bytes p = h.NextPacket(CHIP, &log);
            ASSERT_EQ(p.size(), 30u);
            EXPECT_EQ(p[1], static_cast<uint8_t>(id));
            EXPECT_EQ(p[2], static_cast<uint8_t>(id >> 8));
            const unsigned channr = n * k.chanskip % 47;
            ASSERT_EQ(p[4], (k.ctr << 6) + channr) << fixed << " " << n;
            ASSERT_EQ(p[5], k.counter_rst);
            ASSERT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{hop(channr)});
        }
    }
    EXPECT_NE(FrskyExpectedTxId(0) & 0xFFFF, FrskyExpectedTxId(FIXED_ID) & 0xFFFF);
}

TEST_F(FrskyX, EachHopUsesItsOwnCalibration) {
    Bytes cal3, cal2, cal1;
    for (int c = 0; c < 48; c++) {
        cal3.push_back(static_cast<uint8_t>(0x80 + c));
        cal2.push_back(static_cast<uint8_t>(0x20 + c));
        cal1.push_back(static_cast<uint8_t>(c));
    }
    h.QueueRead(CHIP, 0x23, cal3);
    h.QueueRead(CHIP, 0x24, cal2);
    h.QueueRead(CHIP, 0x25, cal1);
    Start(false);
    const Skip k = expected_skip(FIXED_ID);
    for (int n = 0; n < 10; n++) {
        Transactions log;
        h.NextPacket(CHIP, &log);
        const unsigned c = n * k.chanskip % 47;
        EXPECT_EQ(WritesOf(log, CHIP, 0x23).back(), Bytes{static_cast<uint8_t>(0x80 + c)});
        EXPECT_EQ(WritesOf(log, CHIP, 0x24).back(), Bytes{static_cast<uint8_t>(0x20 + c)});
        EXPECT_EQ(WritesOf(log, CHIP, 0x25).back(), Bytes{static_cast<uint8_t>(c)});
    }
    h.QueueRead(CHIP, 0x23, cal3);
    Start(true);
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x23).back(), Bytes{0x80 + 47}) << "bind channel's calibration";
}

// Three bytes per two 12-bit words.
void pack(Bytes& want, size_t at, uint16_t w1, uint16_t w2) {
    want[at] = static_cast<uint8_t>(w1);
    want[at + 1] = static_cast<uint8_t>(((w1 >> 8) & 0x0F) | ((w2 & 0x0F) << 4));
    want[at + 2] = static_cast<uint8_t>(w2 >> 4);
}

TEST_F(FrskyX, DataPacketsCarryEightChannelsEach) {
    Configure(6);
    // -150, -100, 0, +50, +100, +150 %: x 751 / 10000 + 1024, limited to 1..2046:
    // -102 -> 1, 273, 1024, 1399, 1775, 2150 -> 2046; channels 7, 8 absent: 1024.
    const int32_t values[] = {-15000, -10000, 0, 5000, 10000, 15000};
    std::copy(std::begin(values), std::end(values), Channels);
    Start(false);
    const Skip k = expected_skip(FIXED_ID);
    const uint16_t words[8] = {1, 273, 1024, 1399, 1775, 2046, 1024, 1024};
    for (int n = 0; n < 2; n++) {
        const Bytes p = h.NextPacket(CHIP);
        Bytes want(30, 0);
        want[0] = 0x1D;
        want[1] = id_lo;
        want[2] = id_hi;
        want[3] = 0x02;
        want[4] = static_cast<uint8_t>((k.ctr << 6) + n * k.chanskip % 47);
        want[5] = k.counter_rst;
        want[6] = 0x10;
        // Channels 9-16 are not in the model: they repeat 1-8, without 2048.
        for (int i = 0; i < 8; i += 2) pack(want, 9 + i / 2 * 3, words[i], words[i + 1]);
        want[21] = 0x08;  // expected 0, sending 8
        const uint16_t c = crc(want, 3, 27);
        want[28] = static_cast<uint8_t>(c >> 8);
        want[29] = static_cast<uint8_t>(c);
        EXPECT_EQ(p, want) << n;
    }
}

TEST_F(FrskyX, UpperChannelsAddTwoThousandFortyEight) {
    Configure(20);  // above the maximum: 16 carried
    for (int i = 0; i < 16; i++) Channels[i] = i < 8 ? 0 : 15000;
    Start(false);
    const Bytes a = h.NextPacket(CHIP);
    const Bytes b = h.NextPacket(CHIP);
    Bytes want_a(30, 0), want_b(30, 0);
    for (int i = 0; i < 8; i += 2) {
        pack(want_a, 9 + i / 2 * 3, 1024, 1024);
        pack(want_b, 9 + i / 2 * 3, 2046 + 2048, 2046 + 2048);
    }
    EXPECT_EQ(Bytes(a.begin() + 9, a.begin() + 21), Bytes(want_a.begin() + 9, want_a.begin() + 21));
    EXPECT_EQ(Bytes(b.begin() + 9, b.begin() + 21), Bytes(want_b.begin() + 9, want_b.begin() + 21));
    EXPECT_EQ(FRSKYX_Cmds(CMD_NUM_CHANNELS), 16);
    EXPECT_EQ(FRSKYX_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
}

TEST_F(FrskyX, RssiOnTheLastChannelUnscaled) {
    Configure(4);
    Model.protocol_opts[FRSKYX_OPT_RSSICHAN] = 1;
    Start(false);
    Telemetry.value[TELEM_FRSKY_RSSI] = 50;  // x 21 = 1050
    const Bytes p = h.NextPacket(CHIP);
    Bytes want(30, 0);
    pack(want, 12, 1024, 1050);
    EXPECT_EQ(Bytes(p.begin() + 12, p.begin() + 15), Bytes(want.begin() + 12, want.begin() + 15));
}

TEST_F(FrskyX, DelaysInHundredMicrosecondUnits) {
    Start(true);
    std::vector<uint32_t> delays;
    for (int i = 0; i < 59; i++) {
        uint32_t d = 0;
        h.RunCallback(&d);
        delays.push_back(d);
    }
    std::vector<uint32_t> want(50, 90);
    want.push_back(1);
    for (int i = 0; i < 2; i++) want.insert(want.end(), {52, 2, 31, 5});  // 9 ms per packet
    EXPECT_EQ(delays, want);
}

// The failsafe cycle: after more than 64 packets, on a packet starting with
// channel 1, one channel per packet, FS_flag 0x10, 0x12, ... in byte 7.
TEST_F(FrskyX, FailsafeCycleAfterItsPacketCount) {
    Model.limits[0].flags |= CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -50;  // -5000: 1024 - 375 = 649
    Start(false);
    std::vector<Bytes> p = h.RunPackets(160, CHIP);
    ASSERT_EQ(p.size(), 160u);
    for (int n = 0; n < 66; n++) ASSERT_EQ(p[n][7], 0) << n;
    // Packet 65 has counted 65 but starts with channel 9; 66 starts the cycle.
    const uint8_t flags[8] = {0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E};
    for (int i = 0; i < 8; i++) EXPECT_EQ(p[66 + i][7], flags[i]) << i;
    EXPECT_EQ(p[74][7], 0) << "the cycle ends after the last model channel";
    // Channel 1's failsafe value in its slot; channel 3 (Hold, not enabled) 2047.
    Bytes slot(30, 0);
    pack(slot, 9, 649, 1024);
    EXPECT_EQ(Bytes(p[66].begin() + 9, p[66].begin() + 12), Bytes(slot.begin() + 9, slot.begin() + 12));
    pack(slot, 12, 2047, 1024);
    EXPECT_EQ(Bytes(p[68].begin() + 12, p[68].begin() + 15), Bytes(slot.begin() + 12, slot.begin() + 15));
    // The next cycle: 65 more packets and an even one: 140.
    for (int n = 75; n < 140; n++) ASSERT_EQ(p[n][7], 0) << n;
    EXPECT_EQ(p[140][7], 0x10);
}

TEST_F(FrskyX, FailsafeOptions) {
    struct Case {
        int16_t option;
        uint8_t byte7;      // packet 68
        uint16_t ch3_word;  // in channel 3's slot of packet 68
    };
    for (const Case c :
         {Case{FRSKYX_FS_HOLD, 0x14, 2047}, Case{FRSKYX_FS_NOPULSE, 0x14, 0}, Case{FRSKYX_FS_RX, 0, 1024}}) {
        Configure(8);
        Model.protocol_opts[FRSKYX_OPT_FAILSAFE] = c.option;
        Start(false);
        const auto p = h.RunPackets(69, CHIP);
        EXPECT_EQ(p[68][7], c.byte7) << c.option;
        Bytes slot(30, 0);
        pack(slot, 12, c.ch3_word, 1024);
        EXPECT_EQ(Bytes(p[68].begin() + 12, p[68].begin() + 15), Bytes(slot.begin() + 12, slot.begin() + 15))
            << c.option;
    }
}

TEST_F(FrskyX, FineFrequencyRewrittenWhenChanged) {
    Start(false);
    h.NextPacket(CHIP);
    Model.protocol_opts[FRSKYX_OPT_FINE] = 100;
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0C), (std::vector<Bytes>{{100}}));
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0C).empty());
}

TEST_F(FrskyX, CommandsAndOptions) {
    Model.protocol_opts[FRSKYX_OPT_AD2GAIN] = 0;
    const ProtoOptionTable t = PROTO_OptionsFrom(FRSKYX_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t[0], "Failsafe");
    EXPECT_EQ(Model.protocol_opts[FRSKYX_OPT_AD2GAIN], 100) << "0 repaired";
    Model.protocol_opts[FRSKYX_OPT_AD2GAIN] = 7;
    FRSKYX_Cmds(CMD_GET_OPTIONS);
    EXPECT_EQ(Model.protocol_opts[FRSKYX_OPT_AD2GAIN], 7);
    EXPECT_EQ(FRSKYX_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(FRSKYX_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    EXPECT_EQ(FRSKYX_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(FRSKYX_Cmds(CMD_CURRENT_ID), FIXED_ID);
    Start(false);
    EXPECT_EQ(FRSKYX_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(FRSKYX_Cmds(CMD_CHECK_MODULE), 1);
}

// ---- telemetry ----------------------------------------------------------------

TEST_F(FrskyX, TelemetryPacketCheck) {
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    const Bytes good = Telem(0x85, 0x00, {});
    struct Case {
        const char* what;
        Bytes p;
    };
    Bytes bad_crc = good;
    bad_crc[14] ^= 1;
    Bytes other = good;
    other[1] ^= 1;
    Bytes header = good;
    header[0] = 0x0F;
    Bytes data_changed = good;
    data_changed[12] ^= 0x40;  // covered by the CRC
    const Case cases[] = {
        {"bad CRC", bad_crc},
        {"payload changed under the CRC", data_changed},
        {"other transmitter", other},
        {"header", header},
        {"16 bytes", Bytes(good.begin(), good.end() - 1)},
        {"18 bytes",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        TELEMETRY_Reset();
        TELEMETRY_SetType(TELEM_FRSKY);
        EXPECT_FALSE(FRSKYX_CheckTelemetry(c.p)) << c.what;
        EXPECT_FALSE(TELEMETRY_IsUpdated(255)) << c.what;
    }
    EXPECT_TRUE(FRSKYX_CheckTelemetry(good));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 5);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2D);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -38);
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x20, 0x01, {})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 320) << "bit 7 clear: x 10";
}

// An S.Port frame split over telemetry packets: 7E, sensor, 0x10, data id,
// value; here RPM (0x0500) = 0x00000BB8 = 3000.
const Bytes RPM_FRAME = {0x7E, 0x98, 0x10, 0x00, 0x05, 0xB8, 0x0B, 0x00, 0x00};

TEST_F(FrskyX, SportBytesInSequence) {
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, Bytes(RPM_FRAME.begin(), RPM_FRAME.begin() + 6))));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_RPM));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x01, Bytes(RPM_FRAME.begin() + 6, RPM_FRAME.end()))));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 3000);
    // A count above 6 is not fed.
    Bytes p = Telem(0x85, 0x02, {0x7E, 0x98, 0x10, 0x00, 0x05, 0x01});
    p[6] = 7;
    const uint16_t c = crc(p, 3, 12);
    p[13] = static_cast<uint8_t>(c >> 8);
    p[14] = static_cast<uint8_t>(c);
    EXPECT_TRUE(FRSKYX_CheckTelemetry(p));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x03, {0x7E, 0x98, 0x10, 0x00, 0x05, 0x01})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, {0x00, 0x00, 0x00})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 1);
}

TEST_F(FrskyX, Ad2gainScalesTheSecondAdc) {
    Model.protocol_opts[FRSKYX_OPT_AD2GAIN] = 2000;
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    // ADC2 (0xF103), first value byte 100: 100 x 132 x 2000 / 10000 = 2640.
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, {0x7E, 0x98, 0x10, 0x03, 0xF1, 0x64})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x01, {0x00, 0x00, 0x00})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 2640);
}

TEST_F(FrskyX, EarlyPacketHeldBackAndReplayed) {
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    // Expected 0; packet 1 arrives first and is held back, the receiver is
    // asked to repeat (4 + expected in the next data packet).
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x01, Bytes(RPM_FRAME.begin() + 6, RPM_FRAME.end()))));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_RPM));
    // Packet 0 now: its bytes, then the held packet's: the frame completes.
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, Bytes(RPM_FRAME.begin(), RPM_FRAME.begin() + 6))));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 3000);
    // Two ahead is not held: its bytes are lost.
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, {0x7E, 0x98, 0x10, 0x00, 0x05, 0x07})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x02, {0x00, 0x00, 0x00})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x03, {0x00, 0x00, 0x00})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 3000);
}

TEST_F(FrskyX, SequenceResetNibble) {
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    // A half frame, then a packet with 8 in a nibble: the parser is idle again
    // and the expected number restarts from 8 (so 0 is expected next but one).
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, Bytes(RPM_FRAME.begin(), RPM_FRAME.begin() + 6))));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x80, {})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x01, Bytes(RPM_FRAME.begin() + 6, RPM_FRAME.end()))));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_RPM));
}

// The canned packets on the virtual clock, one per 9 ms frame. By hand with
// the CRC above: only #3, #5, #8, #11, #14 and #17 carry a matching CRC
// (#0, the one with the reset sequence 0x88, does not), so:
//   #3  0xBF: RSSI 63; LQI 0xD3 & 0x7F = 83; LRSSI 0xCA = -54 -> -27 - 70 = -97;
//       sequence 0x32 vs expected 0: not it, expected becomes 4
//   #5  0xCB: RSSI 75, LQI 53, LRSSI -108; 0x10 matches 4 & 3 = 0: expected 1
//   #8  0x2D: Volt1 450, LQI 127, LRSSI -85; 0x03 not 1: expected 5
//   #11 RSSI 87; 0x32 is the one after 1: held, expected 5
//   #14 Volt1 450, LRSSI -9; 0x21 matches: 2, the held one follows: 3
//   #17 RSSI 90; 0x10 is the one after 3: held, expected 7
// The expected number goes out in the next data packet's byte 21 (high
// nibble; the low nibble stays 8, no reset arrives). No canned S.Port frame
// ever completes: every 0x7E restarts the one in progress.
TEST_F(FrskyX, CannedPacketsInOrder) {
    Start(false);
    const int expected_after[20] = {0, 0, 0, 4, 4, 1, 1, 1, 5, 5, 5, 5, 5, 5, 3, 3, 3, 7, 7, 7};
    struct Link {
        int window;
        int value;
        int32_t v;
    };
    const Link link[] = {{3, TELEM_FRSKY_RSSI, 63}, {3, TELEM_FRSKY_LQI, 83},     {3, TELEM_FRSKY_LRSSI, -97},
                         {5, TELEM_FRSKY_RSSI, 75}, {5, TELEM_FRSKY_LRSSI, -108}, {8, TELEM_FRSKY_VOLT1, 450},
                         {8, TELEM_FRSKY_LQI, 127}, {11, TELEM_FRSKY_RSSI, 87},   {14, TELEM_FRSKY_LRSSI, -9},
                         {17, TELEM_FRSKY_RSSI, 90}};
    h.NextPacket(CHIP);
    for (int w = 0; w < 20; w++) {
        h.RunCallbacks(3);  // to and through the telemetry state
        if (w < 3) {
            EXPECT_FALSE(TELEMETRY_IsUpdated(255)) << w;
        }
        for (const Link& l : link) {
            if (l.window == w) {
                EXPECT_EQ(Telemetry.value[l.value], l.v) << w;
            }
        }
        const Bytes p = h.NextPacket(CHIP);
        ASSERT_EQ(p.size(), 30u);
        EXPECT_EQ(p[21], (expected_after[w] << 4) | 8) << w;
    }
    for (int n = TELEM_FRSKY_VOLTA; n <= TELEM_FRSKY_DISCHARGE; n++)
        EXPECT_FALSE(TELEMETRY_IsUpdated(n)) << n;
}

TEST_F(FrskyX, ResetTelemetry) {
    Start(false);
    FRSKYX_Cmds(CMD_DEINIT);
    Model.ground_level = 500;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = 10;
    EXPECT_EQ(FRSKYX_Cmds(CMD_RESET_TELEMETRY), 0);
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 500);
    // The next altitude frame (0x0100, 1234 cm) becomes the ground level.
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x00, {0x7E, 0x98, 0x10, 0x00, 0x01, 0xD2})));
    EXPECT_TRUE(FRSKYX_CheckTelemetry(Telem(0x85, 0x01, {0x04, 0x00, 0x00})));
    EXPECT_EQ(Model.ground_level, 1234);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
}

TEST_F(FrskyX, SelectedAndStartedThroughTheManager) {
    h.StartThroughManager(PROTOCOL_FRSKYX);
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 4).size(), 30u);
    PROTOCOL_Bind();
    EXPECT_EQ(h.NextPacket(CHIP)[1], 0x03) << "bind packet";
}
}  // namespace
