// The H8-3D family from the XN297 frames it hands the nRF24L01: identifier
// and channels (derived or from the fixed sets), bind and data packets, the
// rudder's dead zone, stick commands, the H20H channel pairs and timing.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/start_model.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_frames.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
// Each value is the format that Start hands to StartModel as its last argument.
constexpr int H8_3D = 0, H20H = 1, H20_MINI = 2, H30_MINI = 3;
constexpr int32_t FIXED_ID = 0x00345679;

struct Ident {
    Bytes txid, chans;
};
// Generator from 0xB2C54A2F, fixed id lowest byte first, four rounds; txid
// most significant byte first; channel i = 15i + (nibble sum mod 15) + 6.
Ident expected_h8(int32_t fixed_id) {
    // The state is sliced from the top byte down, so txid[0] is s >> 24. Each channel lies in its
    // own band of fifteen, 15i + 6 to 15i + 20, and the four can't coincide. A byte 0xAD at i = 0
    // gives 10 + 13 = 23, mod 15 = 8, channel 14.
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    Ident r;
    for (int i = 0; i < 4; i++) r.txid.push_back(static_cast<uint8_t>(s >> (24 - 8 * i)));
    for (int i = 0; i < 4; i++)
        r.chans.push_back(static_cast<uint8_t>(15 * i + ((r.txid[i] >> 4) + (r.txid[i] & 0x0F)) % 15 + 6));
    return r;
}

// Adds the bytes from `from` up to but not including `to`, wrapping at 256.
uint8_t sum(const Bytes& p, int from, int to) {
    uint8_t s = 0;
    for (int i = from; i < to; i++) s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// A test calls Start, then Bind to use up the bind packets, then NextData for each data packet.
// Without Bind, NextData would return a bind payload.
class H83d : public ::testing::Test {
protected:
    ProtocolHarness h;
    int format = H8_3D;
    void Start(int f = H8_3D, int32_t fixed_id = FIXED_ID, int channels = 11) {
        format = f;
        StartModel(h, H8_3D_Cmds, PROTOCOL_H8_3D, fixed_id, channels, CMD_INIT, f);
    }
    // A frame that fails to decode is reported but still returned, so the caller's own checks run
    // as well.
    Xn297Frame Frame(const Bytes& raw) {
        const Xn297Frame f = DecodeXn297(raw, 5, 20, true, true);
        EXPECT_TRUE(f.ok && f.crc_ok);
        return f;
    }
    // Twelve calls cover the whole binding: ten send a packet and two send nothing, the first call
    // being one of those two. Transactions are appended to `log`, which is not cleared here.
    std::vector<Bytes> Bind(Transactions* log = nullptr, int calls = 12) {
        std::vector<Bytes> out;
        for (int i = 0; i < calls; i++) {
            uint32_t delay = 0;
            const auto t = h.RunCallback(&delay);
            if (log) log->insert(log->end(), t.begin(), t.end());
            for (const auto& p : SentPackets(t, CHIP)) out.push_back(Frame(p).payload);
        }
        return out;
    }
    Bytes NextData(Transactions* log = nullptr) { return Frame(h.NextPacket(CHIP, log, 2)).payload; }
};

TEST_F(H83d, BindsWithTenPacketsThenData) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(H8_3D, id);
        // 18 agrees with ten packets spaced 1800 apart: 10 * 1800 = 18000.
        EXPECT_EQ(PROTOCOL_Binding(), 18);
        EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
        h.Take();
        const Ident e = expected_h8(id);
        uint32_t delay = 0;
        EXPECT_TRUE(h.RunCallback(&delay).empty());
        EXPECT_EQ(delay, 1800u);
        Transactions log;
        const auto binds = Bind(&log, 11);
        ASSERT_EQ(binds.size(), 10u);
        // Byte 7 is 1 here and 3 in data packets, byte 6 is 0 here and 0x08 there. Byte 8 sums the
        // four identifier bytes.
        Bytes want = {0x13, e.txid[0], e.txid[1], e.txid[2], e.txid[3], 0, 0, 1, sum(e.txid, 0, 4)};
        want.resize(20, 0);
        EXPECT_EQ(binds[0], want);
        // Binding stays on the first channel, which is nevertheless written again for each packet.
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), std::vector<Bytes>(10, Bytes{e.chans[0]}));
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        const Xn297Frame d = Frame(h.NextPacket(CHIP));
        // The data address is the same for both fixed ids; only the payload and channels depend on
        // the identifier.
        EXPECT_EQ(d.addr, (Bytes{0xC4, 0x57, 0x09, 0x65, 0x21}));
        // Centred: throttle 127, rudder 0, elevator and aileron 127; byte 17 0x04.
        Bytes data = {0x13, e.txid[0], e.txid[1], e.txid[2], e.txid[3], 0,    0x08, 3,    sum(e.txid, 0, 4),
                      127,  0,         127,       127,       0x20,      0x20, 0x20, 0x20, 0x04,
                      0x00};
        // Byte 19 covers bytes 9 to 18 only: 3 * 127 + 4 * 0x20 + 0x04 = 513, which wraps to 1.
        data.push_back(sum(data, 9, 19));
        EXPECT_EQ(d.payload, data);
        Transactions hops;
        h.RunPackets(8, CHIP, &hops, 2);
        std::vector<Bytes> want_ch;
        // One data packet has already gone, so the count starts at 1: channels 1, 2, 3, 0, twice
        // over.
        for (int i = 1; i < 9; i++) want_ch.push_back({e.chans[i % 4]});
        EXPECT_EQ(WritesOf(hops, CHIP, 0x05), want_ch);
    }
}

// Ailerons and elevator 67..187, throttle 0..255; rudder 0 within +-166,
// 68..188 to the right, 60..-60 to the left.
TEST_F(H83d, StickBytes) {
    struct Case {
        int32_t v;
        uint8_t ae, t, r;
    };
    // The scaling truncates. At 167, ailerons get 67 + 10167 * 120 / 20000 = 67 + 61 = 128, while
    // 166 still gives 127. The rudder goes straight from 0 to 68 + 61 = 129; to the left, -5000
    // gives 60 - 30 = 30. The rows at 15000 either way show the limit at 100 %.
    const Case cases[] = {{-15000, 67, 0, 60},   {-10000, 67, 0, 60},    {0, 127, 127, 0},
                          {5000, 157, 191, 158}, {10000, 187, 255, 188}, {15000, 187, 255, 188},
                          {166, 127, 129, 0},    {167, 128, 129, 129},   {-5000, 97, 63, 30}};
    Start();
    Bind();
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = NextData();
        EXPECT_EQ(p[9], c.t) << c.v;
        EXPECT_EQ(p[10], c.r) << c.v;
        EXPECT_EQ(p[11], c.ae) << c.v;
        EXPECT_EQ(p[12], c.ae) << c.v;
        EXPECT_EQ(p[19], sum(p, 9, 19));
    }
    // H30 Mini reverses ailerons and elevator.
    Start(H30_MINI);
    Bind();
    // The same value gives 67 in the table above; reversed it lands on the other end, 187.
    Channels[0] = Channels[1] = -10000;
    const Bytes p = NextData();
    EXPECT_EQ(p[11], 187);
    EXPECT_EQ(p[12], 187);
}

TEST_F(H83d, SwitchBitsAndStickCommands) {
    struct Case {
        int ch;
        int32_t v;
        int byte;
        uint8_t value;
    };
    // Channels count from 1. Byte 17 rests at 0x04, so channel 5 adds 0x08 to make 0x0C; byte 18
    // rests at 0. Channel 11 acts only beyond 5000 either way, so both limits are tried on each
    // side.
    const Case cases[] = {{5, 10000, 17, 0x0C},  {6, 10000, 17, 0x05},  {9, 10000, 17, 0x14},
                          {10, 10000, 17, 0x24}, {7, 10000, 18, 0x40},  {8, 10000, 18, 0x80},
                          {11, -5001, 18, 0x08}, {11, -5000, 18, 0x00}, {11, 5001, 18, 0x04},
                          {11, 5000, 18, 0x00}};
    for (const auto& c : cases) {
        // A new start for each case keeps the previous switch out: with channel 5 still on,
        // channel 6 would give 0x0D instead of 0x05.
        Start();
        Bind();
        Channels[c.ch - 1] = c.v;
        EXPECT_EQ(NextData()[c.byte], c.value) << c.ch << " " << c.v;
    }
    // Throttle low, rudder and aileron right, elevator low: calibrate.
    Start();
    Bind();
    Channels[2] = -10000;
    Channels[3] = Channels[0] = 10000;
    Channels[1] = -10000;
    EXPECT_EQ(NextData()[18], 0x20);
    // Rudder at 39..60 (left) with everything else low: 0x10.
    Channels[3] = -10000;
    // Throttle and elevator keep their low values from the calibrate case. A full left rudder is
    // sent as 60, the upper end of the range.
    Channels[0] = -10000;
    EXPECT_EQ(NextData()[18], 0x10);
    // H20H: every stick at 69 or below.
    Start(H20H);
    Bind();
    for (int i = 0; i < 4; i++) Channels[i] = -10000;
    EXPECT_EQ(NextData()[18], 0x10);
    // Throttle and elevator stay low, so these are the calibrate sticks of the H8-3D case, with
    // the same bit expected.
    Channels[3] = Channels[0] = 10000;
    EXPECT_EQ(NextData()[18], 0x20);
}

TEST_F(H83d, H20hChannelPairsAndCountdown) {
    Start(H20H, 4);  // set 4 mod 3 = 1
    Transactions log;
    const auto binds = Bind(&log);
    ASSERT_EQ(binds.size(), 10u);
    EXPECT_EQ(binds[0][0], 0x14);
    EXPECT_EQ(Bytes(binds[0].begin() + 1, binds[0].begin() + 5), (Bytes{0x5C, 0x2B, 0x60, 0x00}));
    EXPECT_EQ(WritesOf(log, CHIP, 0x05), std::vector<Bytes>(10, Bytes{73}));
    Transactions data;
    Bytes counts, chans;
    for (int i = 0; i < 32; i++) {
        // The log is emptied for each packet, so the first channel write read below belongs to
        // this packet and not to an earlier one.
        data.clear();
        const Xn297Frame f = Frame(h.NextPacket(CHIP, &data, 2));
        EXPECT_EQ(f.addr, (Bytes{0xEE, 0xDD, 0xCC, 0xBB, 0x11}));
        counts.push_back(f.payload[6]);
        chans.push_back(WritesOf(data, CHIP, 0x05)[0][0]);
        EXPECT_EQ(f.payload[15], 0x40);
        EXPECT_EQ(f.payload[10], 127);  // rudder centred
    }
    for (int i = 0; i < 32; i++) {
        // The count runs 8 down to 1 and the channel changes as it restarts: packets 0-7 on 0x4A,
        // 8-15 on 0x3C, 16-23 on 0x4A again. Thirty-two packets go through the pair twice.
        EXPECT_EQ(counts[i], 8 - i % 8) << i;
        EXPECT_EQ(chans[i], (i / 8) % 2 ? 0x3C : 0x4A) << i;
    }
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 9340u);
}

TEST_F(H83d, MiniSetsByFixedId) {
    Start(H20_MINI, 6);  // 6 & 3 = 2
    const auto binds = Bind();
    EXPECT_EQ(Bytes(binds[0].begin() + 1, binds[0].begin() + 5), (Bytes{0xD1, 0xD0, 0x00, 0x00}));
    Transactions log;
    // No data packet has been taken yet, so the hops are seen from the first channel of the set.
    h.RunPackets(4, CHIP, &log, 2);
    EXPECT_EQ(WritesOf(log, CHIP, 0x05), (std::vector<Bytes>{{0x3F}, {0x42}, {0x46}, {0x4A}}));
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 3100u);
}

TEST_F(H83d, ChannelCountAboveTheMaximum) {
    Start(H8_3D, FIXED_ID, 255);
    Bind();
    for (auto& c : Channels) c = 10000;
    const Bytes p = NextData();
    // Every switch shows despite the count of 255: 0x04 + 0x08 + 0x01 + 0x10 + 0x20 = 0x3D, and
    // 0x40 + 0x80 + 0x04 = 0xC4. The high throttle keeps the stick commands out of byte 18.
    EXPECT_EQ(p[17], 0x3D);
    EXPECT_EQ(p[18], 0xC4);
    Start(H8_3D, FIXED_ID, 4);
    Bind();
    for (auto& c : Channels) c = 10000;
    const Bytes q = NextData();
    // With four channels, the values set in the higher ones must not reach the packet, so both
    // bytes stay at rest.
    EXPECT_EQ(q[17], 0x04);
    EXPECT_EQ(q[18], 0x00);
}
}  // namespace
