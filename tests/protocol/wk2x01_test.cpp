// WK2801, WK2601 and WK2401 from the bytes they write to the CYRF6936:
// identifiers, bind packets, the three channel encodings, the WK2801
// fail-safe beacon, the packet sequence, timing and the kept command answers.
#include <gtest/gtest.h>

#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CYRF6936;
// On the echoing bus every channel reads equally quiet, so the scan picks
// 4, 8 and 12 (at least 4 apart from 4 on).
constexpr uint8_t CH0 = 0x04, CH1 = 0x08, CH2 = 0x0C;
// Model fixed id 0x123456 spread as ((f << 2) & 0xFFC00) | ((f >> 10) & 0x300)
// | (f & 0xFF) = 0x8D056: byte 10 = 0x56, 11 = 0xD0, 12 = 0x80 | pkt_num.
constexpr int32_t FIXED = 0x123456;

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %.
void SetTestChannels() {
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
}

class Wk : public ::testing::Test {
protected:
    ProtocolHarness h;

    void Start(int protocol, int32_t fixed_id = FIXED) {
        Model.protocol = protocol;
        Model.fixed_id = fixed_id;
        WK2x01_Cmds(CMD_INIT);
        h.Take();
    }
    Bytes Next() { return h.NextPacket(CHIP, nullptr, 4); }
};

TEST_F(Wk, BindPacketCarriesChannelsAndTheManufacturerDerivedId) {
    // Without a model fixed id: id = (ch ^ m0 ^ m3, ch ^ m1 ^ m4, ch ^ m2 ^ m5)
    // = (04^11^44, 08^22^55, 0C^33^66) = 0x517F59.
    h.QueueRead(CHIP, CYRF_MFG_ID, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    Start(PROTOCOL_WK2801, 0);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    // C5 34, channels 04 08, template 60, channel 0C, FF 00 00 32, id 59 7F
    // (0x517F59 >> 12) & 0xF0 = 0x10 | pkt_num 0, template 00; XOR and sum
    // of bytes 0-13 from 0x25.
    EXPECT_EQ(Next(), (Bytes{0xC5, 0x34, 0x04, 0x08, 0x60, 0x0C, 0xFF, 0x00, 0x00, 0x32, 0x59, 0x7F, 0x10,
                             0x00, 0x4F, 0xAF}));
}

TEST_F(Wk, Wk2801DataPacketWithAModelFixedId) {
    SetTestChannels();
    Start(PROTOCOL_WK2801);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "no bind with a fixed id";
    // |v| with v = value * 400 / 10000: 600 (0x258), 400 (0x190), 0, 200,
    // 400, 600, 0, 0 -> low bytes in 0-3 and 5-8; top bits 2,1,0,0,1,2,0,0
    // as pairs from the top: 0x9060 -> byte 4 0x90, byte 9 0x60; signs 0x03.
    EXPECT_EQ(Next(), (Bytes{0x58, 0x90, 0x00, 0xC8, 0x90, 0x90, 0x58, 0x00, 0x00, 0x60, 0x56, 0xD0, 0x80,
                             0x03, 0x18, 0x56}));
}

TEST_F(Wk, CentredWk2801SendsZerosAndTheChecksumOfZerosIsTheInit) {
    Start(PROTOCOL_WK2801);
    const Bytes p = Next();
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) EXPECT_EQ(p[i], 0) << i;
}

TEST_F(Wk, Wk2801SequenceSevenDataThenABeacon) {
    Model.limits[2].flags = CH_FAILSAFE_EN;  // channel 3 first in the map
    Model.limits[2].failsafe = -28;
    Model.limits[5].flags = CH_FAILSAFE_EN;  // channel 6 in the second beacon
    Model.limits[5].failsafe = 100;
    Start(PROTOCOL_WK2801);
    auto ps = h.RunPackets(16, CHIP, nullptr, 4);
    // Packets 1-7 data (checksum 0x25), 8 a beacon, 9-15 data, 16 a beacon.
    // Beacon 1 (last_beacon 1 -> channels 5..8): ch6 -> byte 2 = 228 and bit 1,
    // then byte 5 <- byte 4 (0), byte 4 = 0x40; channels; 0x1B; id; 0.
    const Bytes& b1 = ps[7];
    EXPECT_EQ(Bytes(b1.begin(), b1.begin() + 14),
              (Bytes{0x02, 0x00, 0xE4, 0x00, 0x40, 0x00, CH0, CH1, CH2, 0x1B, 0x56, 0xD0, 0x87, 0x00}));
    // Beacon 2 (channels 3, 2, 1, 4): ch3 -> byte 1 = 100, bit 0; byte 4 = 0.
    const Bytes& b2 = ps[15];
    EXPECT_EQ(Bytes(b2.begin(), b2.begin() + 10),
              (Bytes{0x01, 0x64, 0x00, 0x00, 0x00, 0x00, CH0, CH1, CH2, 0x1B}));
    EXPECT_EQ(b2[12], 0x80 | 3) << "pkt_num 15 mod 12";
}

TEST_F(Wk, ShortRebindFlagsTheNextBeacon) {
    Start(PROTOCOL_WK2801);
    EXPECT_EQ(WK2x01_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(WK2x01_Cmds(CMD_BIND), 0);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    auto ps = h.RunPackets(16, CHIP, nullptr, 4);
    EXPECT_EQ(ps[7][9], 0xE4) << "bind flag while re-binding";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(ps[15][9], 0x1B);
    // Without a fixed id the beacon says so.
    Start(PROTOCOL_WK2801, 0);
    ps = h.RunPackets(3 + 8, CHIP, nullptr, 4);
    EXPECT_EQ(ps[10][9], 0x99);
}

TEST_F(Wk, Wk2401BindsThenSendsItsTenBitPairs) {
    Start(PROTOCOL_WK2401);
    EXPECT_EQ(WK2x01_Cmds(CMD_AUTOBIND_ENABLED), 1);
    // id 0x8D056 | 1; bind byte 10 = (id & 0x0E) | 0x10 = 0x16; checksum from 0.
    auto ps = h.RunPackets(3, CHIP, nullptr, 4);
    EXPECT_EQ(ps[0], (Bytes{0xA5, 0x23, 0x04, 0x08, 0xD0, 0x0C, 0xFF, 0x00, 0x00, 0x32, 0x16, 0xD0, 0x80,
                            0xF0, 0x2D, 0x37}));
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "three bind packets";
    // -150 %: |v| 2560 -> h 640 -> l = 128 << 2, h 511 -> h = 1, l = 0;
    // -100 %: h = 1, l = 512; 0: 512, 512; +50 %: v 1024 -> h 256+512 = 768, l 512.
    SetTestChannels();
    EXPECT_EQ(Next(), (Bytes{0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xAE, 0xE6, 0xD0, 0x83,
                             0xF0, 0xE9, 0xDB}));
}

// +125 % and above would give a low part of 1024, which ten bits send as 0.
TEST_F(Wk, Wk2401LimitsTheLowPartTo1023) {
    Start(PROTOCOL_WK2401);
    h.RunPackets(3, CHIP, nullptr, 4);
    Channels[0] = 10000;
    Channels[1] = 12500;
    Channels[2] = 15000;
    Channels[3] = 0;
    // +100 %: 1023, 512; +125 % and +150 %: 1023, 1023.
    EXPECT_EQ(Next(), (Bytes{0xFF, 0x00, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0x00, 0x00, 0xFA, 0xE6, 0xD0, 0x83,
                             0xF0, 0xAF, 0x0D}));
}

TEST_F(Wk, Wk2601FramesByChannelMode) {
    struct Case {
        int mode;
        Bytes frames[3];
    } cases[] = {
        // ch1-7: -150, -100, 0, +50, +100, +150, -50 %. Sticks |v| 511 (limit),
        // 400, 0, 200 -> bytes FF 90 00 C8, byte 4 = 11 11 00 00 = 0xF0.
        // Frame 0: A = 512 - 256 = 256, B = 0; 5+1 frame 1: B = 0, A 512;
        // frame 2: 512, 512. Channel 5 above 0 -> byte 8 bit 0.
        {0,
         {{0xFF, 0x90, 0x00, 0xC8, 0xF0, 0x00, 0x00, 0x00, 0x01, 0x14, 0x56, 0xD0, 0x83, 0xFF, 0x82, 0x3E},
          {0xFF, 0x90, 0x00, 0xC8, 0xF0, 0x00, 0x00, 0x00, 0x01, 0x25, 0x56, 0xD0, 0x84, 0xFF, 0xB4, 0x50},
          {0xFF, 0x90, 0x00, 0xC8, 0xF0, 0x00, 0x00, 0x00, 0x01, 0xA6, 0x56, 0xD0, 0x85, 0xFF, 0x36, 0xD2}}},
        // Heli, COL Inv "Inverted", COL Limit 50: frame 1 A = |g| = 1024 and
        // B = 1536, both limited to 1023; byte 7 0x04, byte 8 0x02 | 0x01.
        {1,
         {{0xFF, 0x90, 0x00, 0xC8, 0xF0, 0x00, 0x00, 0x04, 0x03, 0x14, 0x56, 0xD0, 0x83, 0xFF, 0x84, 0x44},
          {0xFF, 0x90, 0x00, 0xC8, 0xF0, 0xFF, 0xFF, 0x04, 0x03, 0xF5, 0x56, 0xD0, 0x84, 0xFF, 0x62, 0x24},
          {0xFF, 0x90, 0x00, 0xC8, 0xF0, 0x00, 0x00, 0x04, 0x03, 0xA6, 0x56, 0xD0, 0x85, 0xFF, 0x30, 0xD8}}},
        // 6+1 at throttle 0: T = 218 (0xDA), X = 0, the negative flag (t <= 0)
        // in byte 7 bit 5; frame 1 A = 0, B = |g| = 1023; frame 2 A = X, B 512.
        {2,
         {{0xFF, 0x90, 0xDA, 0xC8, 0xF0, 0x00, 0x00, 0x20, 0x01, 0x14, 0x56, 0xD0, 0x83, 0xFF, 0x78, 0x38},
          {0xFF, 0x90, 0xDA, 0xC8, 0xF0, 0xFF, 0x00, 0x20, 0x01, 0xC5, 0x56, 0xD0, 0x84, 0xFF, 0x51, 0xE9},
          {0xFF, 0x90, 0xDA, 0xC8, 0xF0, 0x00, 0x00, 0x20, 0x01, 0x86, 0x56, 0xD0, 0x85, 0xFF, 0xEC, 0xAC}}},
    };
    for (const auto& c : cases) {
        Model.protocol_opts[0] = static_cast<int16_t>(c.mode);
        Model.protocol_opts[1] = 1;
        Model.protocol_opts[2] = 50;
        Start(PROTOCOL_WK2601);
        h.RunPackets(3, CHIP, nullptr, 4);  // bind packets
        SetTestChannels();
        Channels[6] = -5000;
        for (int f = 0; f < 3; f++) EXPECT_EQ(Next(), c.frames[f]) << c.mode << " frame " << f;
        for (int i = 0; i < 7; i++) Channels[i] = 0;
    }
}

TEST_F(Wk, Wk2601ThrottleCurveOfSixPlusOne) {
    Model.protocol_opts[0] = 2;
    Start(PROTOCOL_WK2601);
    h.RunPackets(3, CHIP, nullptr, 4);
    // +90 %: t = 900 > 779: T = (293 * 900 - 228540) / 220 + 218 = 159 + 218
    // = 377 (0x179), X = 0; g = -1024 (its sign in bit 2 of byte 7).
    Channels[2] = 9000;
    Channels[5] = -10000;
    const Bytes f0 = Next();
    EXPECT_EQ(f0[2], 0x79);
    EXPECT_EQ(f0[4] & 0x0C, 0x04) << "bit 8 of T";
    EXPECT_EQ(f0[7], 0x04);
    // Frame 1: A = 0, B = 1024 - 16 * 1024 * 159 / 29300 = 1024 - 88 = 936
    // (0x3A8): byte 5 0xA8; byte 9 = (936 >> 2 & 0xC0) | 0x04 | frame 1.
    const Bytes f1 = Next();
    EXPECT_EQ(f1[5], 0xA8);
    EXPECT_EQ(f1[9], 0xC5);
}

TEST_F(Wk, TimingAndHopsEveryFourthPacket) {
    Start(PROTOCOL_WK2801);
    std::vector<uint32_t> delays;
    std::vector<uint8_t> hops;
    for (int i = 0; i < 24; i++) {
        uint32_t d = 0;
        const auto log = h.RunCallback(&d);
        delays.push_back(d);
        for (const auto& w : WritesOf(log, CHIP, CYRF_CHANNEL)) hops.push_back(w.at(0));
    }
    for (int i = 0; i < 24; i++) EXPECT_EQ(delays[i], i % 2 ? 1200u : 1600u) << i;
    EXPECT_EQ(hops, (std::vector<uint8_t>{CH1, CH2, CH0})) << "after packets 4, 8 and 12";
}

TEST_F(Wk, KeptAnswersDeinitLeavesTheTimerAndCheckAnswersZero) {
    struct Case {
        int protocol;
        intptr_t max, def;
        bool options;
    } cases[] = {
        {PROTOCOL_WK2801, 8, 8, false}, {PROTOCOL_WK2601, 7, 6, true}, {PROTOCOL_WK2401, 4, 4, false}};
    for (const auto& c : cases) {
        Start(c.protocol);
        EXPECT_EQ(WK2x01_Cmds(CMD_NUM_CHANNELS), c.max);
        EXPECT_EQ(WK2x01_Cmds(CMD_DEFAULT_NUM_CHANNELS), c.def);
        EXPECT_EQ(WK2x01_Cmds(CMD_GET_OPTIONS) != 0, c.options);
        EXPECT_EQ(WK2x01_Cmds(CMD_TELEMETRY_STATE), -1);
        EXPECT_EQ(WK2x01_Cmds(CMD_CURRENT_ID), 0);
        EXPECT_EQ(WK2x01_Cmds(CMD_DEINIT), 0);
        EXPECT_TRUE(h.TimerRunning()) << "the manager's own stop is relied on";
        EXPECT_EQ(WK2x01_Cmds(CMD_CHECK_MODULE), 0);
    }
    // Channel counts above the maximum: WK2401 reads four channels only.
    Model.num_channels = 16;
    Start(PROTOCOL_WK2401);
    h.RunPackets(3, CHIP, nullptr, 4);
    Channels[4] = 10000;
    const Bytes p = Next();
    // Four centred channels: h = l = 512 each, nibbles 0xA -> 0xAAAA.
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 10), (Bytes{0, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0xAA}));
}
}  // namespace
