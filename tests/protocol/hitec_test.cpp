// Hitec from the bytes it writes to the CC2500 and the answers scripted into
// it: identifier and hop list, calibration, the frame's timing, data and bind
// packets, the F5 pair, the bind handshake and the telemetry decoder.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/hitec_telemetry.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"
#include "tests/support/clean_firmware.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x123456;
constexpr uint8_t RXBYTES = 0x3B, FIFO = 0x3F;

struct Ident {
    Bytes addr;  // 5 bytes
    Bytes hops;  // 21 channels
};
// The generator from 0x7649ECA9 fed the serial number and the fixed ID (also
// 0), one more round; the address most significant first; the hop picker's
// linear congruential steps.
Ident expected_ident(int32_t fixed_id) {
    uint32_t r = ExpectedTxIdState(0x7649ECA9, fixed_id, {.serial = true, .id_always = true}, 1);
    Ident id;
    id.addr = {static_cast<uint8_t>(r >> 24), static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(r >> 8),
               static_cast<uint8_t>(r)};
    id.addr.push_back(static_cast<uint8_t>((id.addr[2] & 0xF0) | (id.addr[3] & 0x0F)));
    int band[3] = {};
    while (id.hops.size() < 21) {
        r = r * 1664525u + 1013904223u;
        const uint8_t c = static_cast<uint8_t>(((r >> 8) % 141) & ~1u);
        const int b = c < 48 ? 0 : c < 94 ? 1 : 2;
        if (std::find(id.hops.begin(), id.hops.end(), c) != id.hops.end() || band[b] > 7) continue;
        band[b]++;
        id.hops.push_back(c);
    }
    return id;
}

class Hitec : public ::testing::Test {
protected:
    ProtocolHarness h;
    Ident id;

    void Start(bool bind, int16_t format = 0, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 8);
        Model.protocol = PROTOCOL_HITEC;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        id = expected_ident(fixed_id);
        Hitec_Cmds(bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    // Set-up and calibration: one call plus one per channel.
    void Calibrate(int channels) {
        for (int i = 0; i < channels + 1; i++) {
            uint32_t d = 0;
            h.RunCallback(&d);
            EXPECT_EQ(d, 2000u) << i;
        }
    }
    // One frame: build, four copies, receive, answer. Answers its packets.
    std::vector<Bytes> Frame(Transactions* log = nullptr) {
        Transactions all;
        const uint32_t delays[7] = {462, 2736, 2736, 2736, 2736, 4636, 6458};
        for (uint32_t want : delays) {
            uint32_t d = 0;
            const auto t = h.RunCallback(&d);
            EXPECT_EQ(d, want);
            all.insert(all.end(), t.begin(), t.end());
        }
        if (log) *log = all;
        return SentPackets(all, CHIP);
    }
    Bytes Answer(std::initializer_list<uint8_t> body) {
        Bytes a = {0, id.addr[1], id.addr[2], id.addr[3]};
        a.insert(a.end(), body);
        a[0] = static_cast<uint8_t>(a.size() - 3);
        return a;
    }
    void Queue(const Bytes& a) {
        h.QueueRead(CHIP, RXBYTES, {static_cast<uint8_t>(a.size())});
        h.QueueRead(CHIP, FIFO, a);
    }
};

TEST_F(Hitec, CommandAnswers) {
    EXPECT_EQ(Hitec_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(Hitec_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(Hitec_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(Hitec_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(Hitec_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(Hitec_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(Hitec_Cmds(CMD_GET_OPTIONS));
    const char* const expected[] = {"Format",    "OPTIMA", "MINIMA", nullptr,
                                    "Freq-Fine", "-127",   "127",    nullptr};
    for (int i = 0; i < 8; i++) EXPECT_STREQ(opts[i], expected[i]) << i;
    EXPECT_EQ(opts[8], nullptr);
    EXPECT_EQ(Hitec_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(Hitec, HopListFromTheIdentifier) {
    for (int32_t fid : {FIXED_ID, 0}) {
        const Ident e = expected_ident(fid);
        int band[3] = {};
        for (uint8_t c : e.hops) {
            EXPECT_EQ(c % 2, 0);
            EXPECT_LE(c, 140);
            band[c < 48 ? 0 : c < 94 ? 1 : 2]++;
        }
        for (int b : band) EXPECT_LE(b, 8);
        // Started without binding: the sync word from the address, then the
        // 21 channels tuned in list order.
        Start(false, 0, fid);
        Transactions log;
        for (int i = 0; i < 22; i++) {
            const auto t = h.RunCallback();
            log.insert(log.end(), t.begin(), t.end());
        }
        // (The first write of each is the register table's.)
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), (std::vector<Bytes>{{0x91}, {e.addr[2]}}));
        EXPECT_EQ(WritesOf(log, CHIP, 0x04), (std::vector<Bytes>{{0xD3}, {e.addr[3]}}));
        const auto ch = WritesOf(log, CHIP, 0x0A);
        ASSERT_EQ(ch.size(), 22u);
        for (size_t i = 0; i < 21; i++) EXPECT_EQ(ch[i + 1], Bytes{e.hops[i]}) << i;
    }
    EXPECT_NE(expected_ident(0).addr, expected_ident(FIXED_ID).addr);
}

TEST_F(Hitec, StartAndSetUp) {
    Model.protocol_opts[1] = -3;
    Hitec_Cmds(CMD_INIT);
    auto log = h.Take();
    EXPECT_EQ(RegisterWrites(log, CHIP), (std::vector<RegWrite>{{0x0C, {0xFD}}}));
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    log = h.RunCallback();
    const auto w = RegisterWrites(log, CHIP);
    ASSERT_GE(w.size(), 39u);
    EXPECT_EQ(w[0], (RegWrite{0x00, {0x2F}}));
    EXPECT_EQ(w[4], (RegWrite{0x04, {0xD3}}));
    EXPECT_EQ(w[38], (RegWrite{0x26, {0x11}}));
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{0x36, 0x36, 0x3B, 0x33, 0x35}));
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %: w = 1024 + v * 1024 /
// 10000 = -512, 0, 1024, 1536, 2048, 2560; 7047 + (w - 204) * 7550 / 1640 =
// 3751, 6108, 10822, 13179, 15536, 17893. Channels 7, 8 centred, and the
// ninth slot (beyond the eight carried) too.
TEST_F(Hitec, DataPacketsAndFrameTiming) {
    Start(false);
    const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    Channels[8] = 10000;
    Calibrate(21);
    Bytes p = {0x1A, id.addr[1], id.addr[2], id.addr[3], 0x0E, 0xA7, 0x17, 0xDC, 0x2A,
               0x46, 0x33,       0x7B,       0x3C,       0xB0, 0x45, 0xE5, 0x2A, 0x46,
               0x2A, 0x46,       0x2A,       0x46,       0xEE, 0x80, 0x00, 0x00, 0x00};
    Transactions log;
    auto packets = Frame(&log);
    ASSERT_EQ(packets.size(), 4u);
    // Four copies, byte 23 halved after each.
    for (int i = 0; i < 4; i++) {
        p[23] = static_cast<uint8_t>(0x80 >> i);
        EXPECT_EQ(packets[i], p) << i;
    }
    // Fast channel change: the first hop channel with its calibration value.
    EXPECT_EQ(WritesOf(log, CHIP, 0x0A), (std::vector<Bytes>{{id.hops[0]}}));
    // F5 pair every other frame: F5 DB (counter 0), 00 00, F5 DF, ...
    const Bytes pairs[] = {{0xF5, 0xDB}, {0, 0}, {0xF5, 0xDF}};
    for (const auto& pair : pairs) {
        packets = Frame(&log);
        ASSERT_EQ(packets.size(), 4u);
        EXPECT_EQ(Bytes(packets[0].begin() + 24, packets[0].begin() + 26), pair);
    }
    // The hop list wraps at 21.
    for (int f = 4; f < 21; f++) Frame();
    Frame(&log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0A), (std::vector<Bytes>{{id.hops[0]}}));
}

TEST_F(Hitec, F5SecondByteOnEveryNinthPair) {
    Start(false);
    Calibrate(21);
    for (int pair = 0; pair < 60; pair++) {
        Frame();  // the zero pair
        const auto packets = Frame();
        ASSERT_EQ(packets.size(), 4u);
        EXPECT_EQ(packets[0][25], (pair % 59) % 9 == 0 ? 0xDB : 0xDF) << pair;
    }
}

TEST_F(Hitec, ChannelValueStopsAtZero) {
    struct Case {
        int32_t v;
        uint16_t value;
    };
    // -229 % is about where the formula crosses 0; beyond it the value stays 0.
    const Case cases[] = {{-22000, 455}, {-30000, 0}, {INT32_MIN, 0}, {INT32_MAX, 0xFFFF}, {0, 10822}};
    Start(false);
    Calibrate(21);
    for (const auto& c : cases) {
        Channels[0] = c.v;
        const auto packets = Frame();
        ASSERT_EQ(packets.size(), 4u);
        EXPECT_EQ(packets[0][4] << 8 | packets[0][5], c.value) << c.v;
    }
}

TEST_F(Hitec, BindPacketsAndHandshake) {
    Start(true);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    Transactions log;
    for (int i = 0; i < 15; i++) {
        const auto t = h.RunCallback();
        log.insert(log.end(), t.begin(), t.end());
    }
    // 14 channels calibrated, numbered 0, 10, 20, ...
    const auto ch = WritesOf(log, CHIP, 0x0A);
    ASSERT_EQ(ch.size(), 15u);  // the register table's, then the 14
    for (size_t i = 0; i < 14; i++) EXPECT_EQ(ch[i + 1], Bytes{static_cast<uint8_t>(i * 10)});
    // Phase 'r': the first 14 hop channels halved; byte 19 halved per copy.
    Bytes b = {0x16, id.addr[1], id.addr[2], id.addr[3], 0x72};
    for (int i = 0; i < 14; i++) b.push_back(id.hops[i] >> 1);
    b.insert(b.end(), {0x08, 0x00, 0x00, 0xEE});
    auto packets = Frame();
    ASSERT_EQ(packets.size(), 4u);
    for (int i = 0; i < 4; i++) {
        b[19] = static_cast<uint8_t>(0x08 >> i);
        EXPECT_EQ(packets[i], b) << i;
    }
    // The receiver acknowledges 'r': phase 's' with the other seven halved.
    Queue(Answer({0x72, 5, 6, 7, 8, 9, 0, 0x00, 0x80}));
    packets = Frame();  // built before the answer is read at its end
    // F5 pair of a bind packet: one more (0xDC on the first pair).
    EXPECT_EQ((Bytes{packets[0][20], packets[0][21]}), (Bytes{0xF5, 0xDC}));
    packets = Frame();
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0][4], 0x73);
    for (int i = 0; i < 7; i++) EXPECT_EQ(packets[0][5 + i], id.hops[14 + i] >> 1) << i;
    EXPECT_EQ(packets[0][12], 0);
    // 't': 0x55 in bytes 7 and 8.
    Queue(Answer({0x73, 5, 6, 7, 8, 9, 0, 0x00, 0x80}));
    Frame();
    packets = Frame();
    EXPECT_EQ(packets[0][4], 0x74);
    EXPECT_EQ((Bytes{packets[0][7], packets[0][8]}), (Bytes{0x55, 0x55}));
    // A bad answer (no CRC flag, wrong address, wrong pattern) changes nothing.
    Bytes bad = Answer({0x74, 5, 6, 7, 8, 9, 0, 0x00, 0x00});
    Queue(bad);
    Frame();
    bad = Answer({0x74, 5, 6, 7, 8, 9, 0, 0x00, 0x80});
    bad[2] ^= 1;
    Queue(bad);
    Frame();
    Queue(Answer({0x74, 5, 6, 7, 8, 9, 1, 0x00, 0x80}));
    Frame();
    EXPECT_EQ(Frame()[0][4], 0x74);
    // '{' ends binding 164 frames later, then a normal set-up follows.
    Queue(Answer({0x7A, 5, 6, 7, 8, 9, 0, 0x00, 0x80}));
    Frame();
    packets = Frame();
    EXPECT_EQ(packets[0][4], 0x7B);
    EXPECT_EQ(packets[0][5], id.hops[13] >> 1);
    for (int f = 0; f < 161; f++) Frame();  // 163 frames after the answer's
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    Frame();
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    Calibrate(21);
    EXPECT_EQ(Frame()[0][0], 0x1A);
}

TEST_F(Hitec, MinimaAlternatesTheHopHalves) {
    Start(true, 1);
    h.RunCallbacks(15);
    const auto packets = Frame();
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0][4], 0x82);
    EXPECT_EQ(packets[1][4], 0x83);
    EXPECT_EQ(packets[2][4], 0x82);
    for (int i = 0; i < 7; i++) EXPECT_EQ(packets[1][5 + i], id.hops[14 + i] >> 1);
    for (int i = 0; i < 14; i++) EXPECT_EQ(packets[2][5 + i], id.hops[i] >> 1);
}

TEST_F(Hitec, TelemetryAnswerLandsInTheValues) {
    Start(false);
    Calibrate(21);
    // Frame type 0x00: Volt1 = (0x02BC / 28) * 100 = 2500; RSSI byte 0xF0
    // (-16) gives -16 / 2 - 70 = -78; 0xC5 gives LQI 0x45.
    Queue(Answer({0x00, 0x00, 0, 0, 0, 0, 0x02, 0xBC, 0x00, 0xF0, 0xC5}));
    Frame();
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 2500);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -78);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x45);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    // Not 15 bytes, byte 4 or 12 set, no CRC flag, or longer than 28: ignored.
    const Bytes rejects[] = {
        Answer({0x00, 0x00, 0, 0, 0, 0, 0x03, 0x00, 0x00, 0xF0, 0xC5, 0x80}),
        Answer({0x01, 0x00, 0, 0, 0, 0, 0x03, 0x00, 0x00, 0xF0, 0xC5}),
        Answer({0x00, 0x00, 0, 0, 0, 0, 0x03, 0x00, 0x01, 0xF0, 0xC5}),
        Answer({0x00, 0x00, 0, 0, 0, 0, 0x03, 0x00, 0x00, 0xF0, 0x45}),
    };
    for (const auto& r : rejects) {
        Queue(r);
        Frame();
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 2500);
    }
    h.QueueRead(CHIP, RXBYTES, {29});
    Frame();
    EXPECT_EQ(h.Pending(CHIP, FIFO), 0u);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 2500);
}

TEST_F(Hitec, FineTuneChangeRecalibrates) {
    Start(false);
    Calibrate(21);
    Frame();
    Model.protocol_opts[1] = 100;
    uint32_t d = 0;
    const auto t = h.RunCallback(&d);
    EXPECT_EQ(d, 462u);
    EXPECT_EQ(WritesOf(t, CHIP, 0x0C), (std::vector<Bytes>{{100}}));
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    Calibrate(21);
    EXPECT_EQ(Frame().size(), 4u);
}

// The decoder fed directly, from power-on.
class HitecTelemetry : public txtest::CleanFirmware {};

// By frame type: pkt[5] the type, data from pkt[6].
TEST_F(HitecTelemetry, FrameTypes) {
    struct Case {
        Bytes data;  // pkt[5..11]
        int value;   // telemetry number, or a GPS field
        int32_t expected;
    };
    const Case cases[] = {
        {{0x11, 0, 0, 0, 0x01, 0x18, 0}, TELEM_FRSKY_VOLT1, 1000},      // 0x0118 = 280 -> 10 V
        {{0x13, 0, 0, 0, 0, 0x19, 0}, TELEM_FRSKY_TEMP2, -15},          // 25 - 40
        {{0x14, 0x01, 0x02, 0x00, 0x10, 0x64, 0}, TELEM_GPS_ALT, 160},  // 16 * 10
        {{0x14, 0x01, 0x02, 0x00, 0x10, 0x64, 0}, TELEM_GPS_SPEED, 0x0102},
        {{0x14, 0x01, 0x02, 0x00, 0x10, 0x64, 0}, TELEM_FRSKY_TEMP1, 60},
        {{0x15, 80, 0x34, 0x12, 0, 0, 0}, TELEM_FRSKY_FUEL, 80},
        {{0x15, 80, 0x34, 0x12, 0, 0, 0}, TELEM_FRSKY_RPM, 0x1234},
        {{0x17, 0x0E, 0x10, 9, 0, 0, 0}, TELEM_GPS_HEADING, 3600},
        {{0x17, 0x0E, 0x10, 9, 0, 0, 0}, TELEM_GPS_SATCOUNT, 9},
        {{0x18, 0x01, 0x18, 0xF4, 0x01, 0, 0}, TELEM_FRSKY_VOLT2, 1000},
        {{0x18, 0x01, 0x18, 0xF4, 0x01, 0, 0}, TELEM_FRSKY_CURRENT, 220},   // (500 - 180) / 14 * 10
        {{0x18, 0x01, 0x18, 0x00, 0x00, 0, 0}, TELEM_FRSKY_CURRENT, -120},  // (0 - 180) / 14 * 10
        // Latitude: signed word at 8 times 1000 plus the signed word at 6.
        {{0x12, 0xFF, 0xFE, 0xFF, 0xFF, 0x2A, 0}, TELEM_GPS_LAT, -1002},
        {{0x13, 0x00, 0x05, 0x00, 0x07, 0, 0}, TELEM_GPS_LONG, 7005},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        Bytes pkt = {12, 1, 2, 3, 0};
        pkt.insert(pkt.end(), c.data.begin(), c.data.end());
        pkt.insert(pkt.end(), {0, 0x10, 0x85});
        HITEC_ParseTelemetry(pkt);
        int32_t got = 0;
        switch (c.value) {
            case TELEM_GPS_LAT: got = Telemetry.latitude; break;
            case TELEM_GPS_LONG: got = Telemetry.longitude; break;
            case TELEM_GPS_ALT: got = Telemetry.altitude; break;
            case TELEM_GPS_SPEED: got = Telemetry.velocity; break;
            case TELEM_GPS_HEADING: got = Telemetry.heading; break;
            case TELEM_GPS_SATCOUNT: got = Telemetry.satcount; break;
            default: got = Telemetry.value[c.value]; break;
        }
        EXPECT_EQ(got, c.expected) << "type " << int(c.data[0]) << " value " << c.value;
        EXPECT_TRUE(TELEMETRY_IsUpdated(c.value)) << c.value;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], 8 - 70);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 5);
    }
}

TEST_F(HitecTelemetry, GpsTime) {
    // Seconds from type 0x12, the rest from 0x16 (which sets the whole word).
    HITEC_ParseTelemetry(Bytes{12, 1, 2, 3, 0, 0x12, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0});
    EXPECT_EQ(Telemetry.time, 0x3Fu);
    HITEC_ParseTelemetry(Bytes{12, 1, 2, 3, 0, 0x16, 0xFF, 0x0F, 0x1F, 0x1F, 0x3F, 0, 0, 0, 0});
    EXPECT_EQ(Telemetry.time, (0xFFu << 26) | (0x0Fu << 22) | (0x1Fu << 17) | (0x1Fu << 12) | (0x3Fu << 6));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
}

TEST_F(HitecTelemetry, ShortOversizedAndGarbage) {
    Telemetry.value[TELEM_FRSKY_VOLT1] = 1;
    const Bytes full = {12, 1, 2, 3, 0, 0x00, 0, 0, 0, 0, 0x01, 0x18, 0, 0x10, 0x85};
    HITEC_ParseTelemetry(std::span<const uint8_t>(full.data(), 14));  // truncated
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 1);
    Bytes longer = full;
    longer.resize(64, 0xFF);  // oversized: the first 15 bytes count
    HITEC_ParseTelemetry(longer);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 1000);
    // An unknown type: only the signal values.
    Bytes garbage(15, 0xA5);
    HITEC_ParseTelemetry(garbage);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 1000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], static_cast<int8_t>(0xA5) / 2 - 70);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x25);
    HITEC_ParseTelemetry({});
}
}  // namespace
