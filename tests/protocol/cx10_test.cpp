// The CX10 family from the XN297 frames it hands the nRF24L01: identifier
// and hop channels, bind count, stick words, the format flags, the "Q282"
// video toggle, the "Blue-A" handshake and the call timing.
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
constexpr int GREEN = 0, BLUE_A = 1, DM007 = 2, Q282 = 3, JC3015_1 = 4, JC3015_2 = 5, MK33041 = 6, Q242 = 7;
constexpr int32_t FIXED_ID = 0x00C0FFEE;
// Payload length by format. The position is the format number, so the order must follow the
// constants above.
constexpr int SIZES[8] = {15, 19, 15, 21, 15, 15, 15, 21};

struct Ident {
    Bytes txid, chans;
};
// Generator from 0xB2C54A2F, fixed id fed lowest byte first, four rounds;
// txid = bits 24-31, (16-23) mod 48, 8-15, 0-7; channels from the nibbles of
// txid[0] and txid[1] plus 3, 22, 45, 64.
Ident expected_ident(int32_t fixed_id) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    Ident r;
    // The remainder keeps txid[1] at 0 to 47, so its high nibble is at most 2 and the fourth
    // channel stays within 64-66. The ranges 3-18, 22-37, 45-60 and 64-66 do not overlap. A txid
    // starting 0x5A, 0x21 gives channels 13, 27, 46 and 66.
    r.txid = {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(((s >> 16) & 0xFF) % 48),
              static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
    r.chans = {static_cast<uint8_t>((r.txid[0] & 0x0F) + 3), static_cast<uint8_t>((r.txid[0] >> 4) + 22),
               static_cast<uint8_t>((r.txid[1] & 0x0F) + 45), static_cast<uint8_t>((r.txid[1] >> 4) + 64)};
    return r;
}

class Cx10 : public ::testing::Test {
protected:
    ProtocolHarness h;
    int format = GREEN;

    // Remembers the format as well, because Decode() takes the payload length from it. CMD_INIT
    // alone leads into binding here, so a test that wants data packets calls Bind() first.
    void Start(int f = GREEN, int32_t fixed_id = FIXED_ID, int channels = 12) {
        format = f;
        StartModel(h, CX10_Cmds, PROTOCOL_CX10, fixed_id, channels, CMD_INIT, f);
    }
    // Checks the CRC and the five-byte address of each frame on the way. A frame that does not
    // decode is reported and replaced by zeros of the right length, so callers can still index the
    // result.
    Bytes Decode(const Bytes& frame) {
        const Xn297Frame f = DecodeXn297(frame, 5, SIZES[format], true, true);
        EXPECT_TRUE(f.ok) << frame.size();
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, Bytes(5, 0xCC));
        return f.ok ? f.payload : Bytes(SIZES[format], 0);
    }
    // The silent call, four bind packets, the call that ends binding.
    std::vector<Bytes> Bind() {
        // Six calls in all, each 1316 us apart. BLUE_A cannot use this: it runs at 6000 us and
        // waits for an answer.
        std::vector<Bytes> out;
        for (int i = 0; i < 6; i++) {
            uint32_t delay = 0;
            for (const auto& p : SentPackets(h.RunCallback(&delay), CHIP)) out.push_back(Decode(p));
            EXPECT_EQ(delay, 1316u);
        }
        return out;
    }
    Bytes NextData() { return Decode(h.NextPacket(CHIP, nullptr, 2)); }
};

// Words travel low byte first: 0xDC, 0x05 reads as 0x05DC = 1500.
uint16_t word(const Bytes& p, int at) { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }

TEST_F(Cx10, BindsWithFourPacketsOnChannelTwo) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(GREEN, id);
        EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
        // The product is 5.74 and the fraction is cut off, which leaves 5 ms.
        EXPECT_EQ(PROTOCOL_Binding(), 5);  // 1316 x 4.36 / 1000
        h.Take();
        const Ident ident = expected_ident(id);
        Transactions log;
        uint32_t delay = 0;
        // The whole log must be empty here, so this call may not touch the chip's registers
        // either.
        EXPECT_TRUE(h.RunCallback(&delay).empty());  // the silent first call
        std::vector<Bytes> binds;
        for (int i = 0; i < 4; i++) {
            const auto t = h.RunCallback(&delay);
            log.insert(log.end(), t.begin(), t.end());
            for (const auto& p : SentPackets(t, CHIP)) binds.push_back(Decode(p));
        }
        ASSERT_EQ(binds.size(), 4u);
        // 0xAA, txid, four centred sticks 1500 = 0x05DC, rate 0, flags 0.
        Bytes want = {0xAA, ident.txid[0], ident.txid[1], ident.txid[2], ident.txid[3], 0xDC, 0x05, 0xDC,
                      0x05, 0xDC,          0x05,          0xDC,          0x05,          0x00, 0x00};
        for (const auto& b : binds) EXPECT_EQ(b, want);
        // Register 0x05 is the nRF24L01's channel. It is written again before each bind packet
        // although the value stays 2.
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), std::vector<Bytes>(4, Bytes{2}));
        EXPECT_TRUE(SentPackets(h.RunCallback(), CHIP).empty());  // binding ends
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // Data hops over the four channels, one packet each.
        Transactions data;
        // Eight packets are two rounds of the four channels, so the wrap is checked too.
        h.RunPackets(8, CHIP, &data, 2);
        std::vector<Bytes> want_ch;
        for (int i = 0; i < 8; i++) want_ch.push_back({ident.chans[i % 4]});
        EXPECT_EQ(WritesOf(data, CHIP, 0x05), want_ch);
    }
    // The loop ended with ID 0, which is what the handler now reports.
    EXPECT_EQ(CX10_Cmds(CMD_CURRENT_ID), 0);
}

// -150 and -100 % give 1000, 0 % 1500, +50 % 1750, +100 and +150 % 2000;
// elevator and rudder are sent as 3000 minus the value.
TEST_F(Cx10, StickWords) {
    struct Case {
        int32_t v;
        uint16_t c;
    };
    const Case cases[] = {{-15000, 1000}, {-10000, 1000}, {0, 1500},
                          {5000, 1750},   {10000, 2000},  {15000, 2000}};
    Start();
    Bind();
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = NextData();
        EXPECT_EQ(p[0], 0x55);
        // The value is 1500 + v * 500 / 10000 held to 1000-2000, so 5000 gives 1750, and 15000
        // gives the same 2000 as 10000. The mirrored words then run from 2000 down to 1000.
        EXPECT_EQ(word(p, 5), c.c) << c.v;
        EXPECT_EQ(word(p, 7), 3000 - c.c) << c.v;
        EXPECT_EQ(word(p, 9), c.c) << c.v;
        EXPECT_EQ(word(p, 11), 3000 - c.c) << c.v;
    }
}

TEST_F(Cx10, FormatsReverseTheirSticks) {
    // The flags say which sticks a format reverses, relative to GREEN.
    struct Case {
        int format;
        bool a, e, r;
    };
    const Case cases[] = {{GREEN, false, false, false},  {DM007, true, false, false},
                          {Q282, true, false, true},     {Q242, true, false, true},
                          {JC3015_1, true, true, false}, {JC3015_2, true, true, false},
                          {MK33041, false, true, false}};
    for (const auto& c : cases) {
        Start(c.format);
        Bind();
        for (int i = 0; i < 4; i++) Channels[i] = 10000;  // 2000 each before the format
        const Bytes p = NextData();
        // Full deflection tells the two directions apart. The words at 7 and 11 are mirrored to
        // begin with, so there a reversed stick reads 2000 and a plain one 1000, the opposite of
        // the word at 5. The word at 9 is the same for each format listed.
        EXPECT_EQ(word(p, 5), c.a ? 1000 : 2000) << c.format;
        EXPECT_EQ(word(p, 7), c.e ? 2000 : 1000) << c.format;
        EXPECT_EQ(word(p, 9), 2000) << c.format;
        EXPECT_EQ(word(p, 11), c.r ? 2000 : 1000) << c.format;
    }
}

TEST_F(Cx10, RateFromChannelFive) {
    Start();
    Bind();
    // The pairs sit on both sides of each limit: 5000 and above is rate 2, 1 to 4999 is rate 1,
    // zero and below is rate 0.
    for (const auto& [v, rate] : {std::pair{5000, 2}, {4999, 1}, {1, 1}, {0, 0}, {-10000, 0}}) {
        Channels[4] = v;
        EXPECT_EQ(NextData()[13], rate) << v;
    }
}

TEST_F(Cx10, FormatFlags) {
    // Rows with channel 0 give a format's resting value, and the others add one switch to it: Q282
    // rests at 0x03 in byte 13 and channel 10 adds 0x80, giving 0x83. The whole byte is compared,
    // so a stray flag in it fails too.
    struct Case {
        int format;
        int ch;  // 1-based, set to +100 % (0: none)
        int byte;
        uint8_t value;
    };
    const Case cases[] = {
        {GREEN, 6, 12, 0x15},  // 0x05 of 1500's high byte, OR 0x10
        {GREEN, 7, 14, 0x00},    {DM007, 9, 13, 0x04},    {DM007, 7, 14, 0x04},    {DM007, 8, 14, 0x02},
        {Q282, 0, 13, 0x03},     {Q282, 10, 13, 0x83},    {Q282, 6, 14, 0x80},     {Q282, 5, 14, 0x40},
        {Q282, 9, 14, 0x08},     {Q282, 11, 14, 0x04},    {Q282, 12, 14, 0x02},    {Q282, 7, 14, 0x10},
        {Q242, 0, 13, 0x02},     {Q242, 10, 13, 0x82},    {Q242, 7, 14, 0x01},     {Q242, 8, 14, 0x10},
        {JC3015_1, 7, 14, 0x08}, {JC3015_1, 8, 14, 0x10}, {JC3015_2, 7, 14, 0x08}, {MK33041, 7, 13, 0x80},
        {MK33041, 10, 13, 0x04}, {MK33041, 8, 14, 0x01},  {MK33041, 9, 14, 0x20},
    };
    for (const auto& c : cases) {
        // Each row starts and binds afresh, so no switch or toggle state carries over from the row
        // before.
        Start(c.format);
        Bind();
        if (c.ch) Channels[c.ch - 1] = 10000;
        const Bytes p = NextData();
        EXPECT_EQ(p[c.byte], c.value) << c.format << " ch" << c.ch;
    }
    // Q282 (and Q242) close with fixed bytes.
    Start(Q282);
    Bind();
    Bytes p = NextData();
    EXPECT_EQ(Bytes(p.begin() + 15, p.end()), (Bytes{0x10, 0x10, 0xAA, 0xAA, 0x00, 0x00}));
    Start(Q242);
    Bind();
    p = NextData();
    EXPECT_EQ(Bytes(p.begin() + 15, p.end()), (Bytes{0x10, 0x10, 0x00, 0x00, 0x00, 0x00}));
}

// The limit is strict: at exactly 5000 the bit is still in byte 12. That byte is also the high
// byte of the last stick word, which is at most 0x07 (2000 = 0x07D0), so bit 0x10 does not disturb
// the stick.
TEST_F(Cx10, Jc3015TwoMovesTheFlipBitAbove5000) {
    Start(JC3015_2);
    Bind();
    Channels[5] = 5000;
    Bytes p = NextData();
    EXPECT_EQ(p[12] & 0x10, 0x10);
    EXPECT_EQ(p[14] & 0x10, 0x00);
    Channels[5] = 5001;
    p = NextData();
    EXPECT_EQ(p[12] & 0x10, 0x00);
    EXPECT_EQ(p[14] & 0x10, 0x10);
}

TEST_F(Cx10, Q282VideoTogglesOncePerSwitchingOn) {
    Start(Q282);
    Bind();
    // Bit 0x20 follows the switch, while bit 0x01 flips at each change from off to on. Holding the
    // switch changes neither: the first switching on sets 0x01, it survives switching off, and the
    // second clears it. The steps build on each other, so their order matters.
    const struct {
        int32_t ch8;
        uint8_t bits;
    } steps[] = {{-10000, 0x00}, {10000, 0x21}, {10000, 0x21}, {-10000, 0x01},
                 {-10000, 0x01}, {10000, 0x20}, {-10000, 0x00}};
    for (const auto& s : steps) {
        Channels[7] = s.ch8;
        EXPECT_EQ(NextData()[14] & 0x21, s.bits);
    }
}

TEST_F(Cx10, ChannelCountAboveTheMaximum) {
    Start(MK33041, FIXED_ID, 255);
    Bind();
    for (auto& c : Channels) c = 10000;
    const Bytes p = NextData();
    // Channel 8 gives 0x01 and channel 9 gives 0x20.
    EXPECT_EQ(p[14], 0x21);
    // With five channels the switches read as off.
    Start(MK33041, FIXED_ID, 5);
    Bind();
    for (auto& c : Channels) c = 10000;
    // The array entries are at +100 % here too; the flags stay clear because the model has no
    // channels beyond the fifth.
    EXPECT_EQ(NextData()[14], 0x00);
}

TEST_F(Cx10, FixedChannelsOfQ282AndQ242) {
    // These two formats ignore the identifier for hopping: Q282 uses 70, 72, 74, 76 and Q242 72,
    // 74, 76, 78.
    for (const auto& [f, first] : {std::pair{Q282, 70}, {Q242, 72}}) {
        Start(f);
        Bind();
        Transactions log;
        h.RunPackets(4, CHIP, &log, 2);
        std::vector<Bytes> want;
        for (int i = 0; i < 4; i++) want.push_back({static_cast<uint8_t>(first + 2 * i)});
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), want);
    }
}

TEST_F(Cx10, BlueAHandshake) {
    Start(BLUE_A);
    // -1 stands for binding without a time limit: it lasts until the right answer arrives, however
    // many packets go out.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    h.Take();
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);  // no answer yet
    uint32_t delay = 0;
    EXPECT_TRUE(h.RunCallback(&delay).empty());
    EXPECT_EQ(delay, 6000u);
    for (int i = 0; i < 3; i++) {
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 6000u);
        // The 300 us wait sleeps: within the call virtual time moves by at
        // most one tick, and the next call keeps its deadline.
        ASSERT_FALSE(t.empty());
        EXPECT_LE(t.back().time_ms - t.front().time_ms, 1u);
        EXPECT_LE(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - t.front().time_ms, 6001u);
        const auto p = SentPackets(t, CHIP);
        ASSERT_EQ(p.size(), 1u);
        const Bytes b = Decode(p[0]);
        EXPECT_EQ(b[0], 0xAA);
        // Bytes 5 to 8 are filler until an answer supplies them. They push the stick words four
        // bytes back, so the first is at 9 instead of 5, and the payload is 19 bytes long instead
        // of 15.
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), Bytes(4, 0xFF));
        EXPECT_EQ(word(b, 9), 1500);
        // Then the chip listens with the XN297 CRC check on.
        EXPECT_EQ(RegisterWrites(t, CHIP).back(), (RegWrite{0x00, {0x0F & ~0x0C}}));
        EXPECT_EQ(PROTOCOL_Binding(), -1);
    }
    // An answer whose byte 9 is not 1 keeps binding; byte 9 of 1 ends it.
    Bytes answer(19, 0);
    // Four different values, so that a wrong order in the copy checked below would show.
    answer[5] = 0x12;
    answer[6] = 0x34;
    answer[7] = 0x56;
    answer[8] = 0x78;
    answer[9] = 2;
    // 0x40 is the nRF24L01's flag for a received payload. Without it, as in the calls above, the
    // handler goes on sending bind packets.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x40);
    h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, EncodeXn297Answer(answer, 5, true));
    EXPECT_TRUE(SentPackets(h.RunCallback(), CHIP).empty());
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    answer[9] = 1;
    h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, EncodeXn297Answer(answer, 5, true));
    // This call reads the accepted answer; it takes one more silent call before binding is
    // reported as over.
    EXPECT_TRUE(SentPackets(h.RunCallback(), CHIP).empty());
    EXPECT_TRUE(SentPackets(h.RunCallback(), CHIP).empty());  // binding ends
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    Channels[6] = -10000;
    Channels[7] = 10000;
    const Bytes d = NextData();
    EXPECT_EQ(d[0], 0x55);
    EXPECT_EQ(Bytes(d.begin() + 5, d.begin() + 9), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(word(d, 9), 1500);
    // Channel 7 works the other way round from channel 8: its bit is set while the channel is not
    // positive.
    EXPECT_EQ(d[17], 0x18);  // channel 7 not positive 0x10, channel 8 0x08
}
}  // namespace
