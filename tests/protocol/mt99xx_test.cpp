// The MT99XX family from the XN297 frames it hands the nRF24L01: identifier
// from the CRC-32, bind packets, addresses, hop channels, the stick bytes
// (limited before scaling), each format's switch bytes, rolling bytes and
// checksums, and the call timing.
#include <gtest/gtest.h>

#include "core/crc.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/start_model.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_frames.h"

namespace {
// SPICHIP_NRF24L01 is passed to the harness calls that pick packets and register writes out of a
// transaction log, so each expectation looks at that chip's traffic.
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int MT9916 = 0, H7 = 1, YZ = 2, LS114 = 3, FY805 = 4;
constexpr int32_t FIXED_ID = 0x5EED1234;
constexpr uint8_t DATA_FREQ[16] = {2, 72, 12, 62, 22, 52, 32, 42, 42, 32, 52, 22, 62, 12, 72, 2};
// All 16 values differ, so one received byte tells which hop index sent it; RewindHop depends on
// that.
constexpr uint8_t H7_MYS[16] = {1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 0, 16};

struct Ident {
    uint8_t id0, id1, offset, chan_offset;
};
// txid = bits 8-15 and 0-7 of the CRC-32 of the fixed id's four bytes
// (lowest first); the checksum offset their sum (+0xCC for LS114); the
// channel offset the sum of its nibbles mod 8.
Ident expected_ident(int format, int32_t fixed_id) {
    uint32_t c;
    // An id of 0 means no fixed id, so the CRC is taken from the model through ExpectedModelCrc
    // instead of the four id bytes.
    if (fixed_id) {
        const uint32_t id = static_cast<uint32_t>(fixed_id);
        const uint8_t b[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                              static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
        c = Crc(b, 4);
    } else {
        c = ExpectedModelCrc();
    }
    Ident r{static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0, 0};
    // YZ and FY805 replace the CRC bytes with constants. This has to come before the offset is
    // formed, because the offset sums the final id bytes: FY805 gives 0x81 + 0x0F = 0x90.
    if (format == YZ) r.id0 = 0x53, r.id1 = 0x00;
    if (format == FY805) r.id0 = 0x81, r.id1 = 0x0F;
    r.offset = static_cast<uint8_t>((format == LS114 ? 0xCC : 0) + r.id0 + r.id1);
    // For an offset of 0x90 this is (9 + 0) mod 8 = 1; for YZ's 0x53 it is (5 + 3) mod 8 = 0.
    r.chan_offset = static_cast<uint8_t>(((r.offset >> 4) + (r.offset & 0x0F)) % 8);
    return r;
}

// Adds the first n bytes to init and wraps at 256. A format's checksum offset goes in as init; p
// must hold at least n bytes.
uint8_t sum(const Bytes& p, int n, uint8_t init = 0) {
    for (int i = 0; i < n; i++) init = static_cast<uint8_t>(init + p[i]);
    return init;
}

// Tests call Start, then Bind, then NextData. Start records the format because Frame needs it to
// decode whatever is sent afterwards.
class Mt99xx : public ::testing::Test {
protected:
    ProtocolHarness h;
    int format = MT9916;

    void Start(int f = MT9916, int32_t fixed_id = FIXED_ID, int channels = 9) {
        format = f;
        StartModel(h, MT99XX_Cmds, PROTOCOL_MT99XX, fixed_id, channels, CMD_INIT, f);
    }
    Xn297Frame Frame(const Bytes& raw) {
        // Five address bytes and nine payload bytes. YZ is sent without whitening, so the flag
        // must follow the format or the CRC check fails.
        const Xn297Frame f = DecodeXn297(raw, 5, 9, format != YZ, true);
        EXPECT_TRUE(f.ok && f.crc_ok) << raw.size();
        return f;
    }
    // Silent call, 20 bind packets, the call that sets the data address.
    std::vector<Bytes> Bind(Transactions* log = nullptr, int calls = 22) {
        // Collects the decoded payloads and, if log is given, appends the raw transactions to it.
        // A caller that has already made the silent call itself passes 21 calls instead of 22.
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
    // rf_chan goes on across starts: steps it round to 0, where the first
    // start in a process finds it, whatever test ran before.
    void RewindHop() {
        Start(H7);
        Bind();
        const uint8_t b = NextData()[7];  // H7_MYS[rf_chan], then one hop
        // Finds the index j that was just sent. The chip has hopped once since, so the next index
        // is (j + 1) mod 16.
        int j = 0;
        while (j < 15 && H7_MYS[j] != b) j++;
        // Sends as many packets as are left to reach 0. Byte 3 is index 4, so the next is 5 and 11
        // more packets are needed; index 15 has already wrapped and needs none.
        for (int n = (16 - (j + 1) % 16) % 16; n > 0; n--) NextData();
    }
};

TEST_F(Mt99xx, BindPacketsAddressAndIdentifier) {
    struct Case {
        int format;
        uint8_t b1, b2, b3;
        uint32_t period, bind_ms;
    };
    // The binding time is 20 packet periods in whole milliseconds: 20 * 2625 us = 52.5, cut to 52;
    // 20 * 3125 = 62.5, cut to 62; 20 * 2460 = 49.2, cut to 49.
    const Case cases[] = {{MT9916, 0x14, 0x03, 0x25, 2625, 52},
                          {H7, 0x14, 0x03, 0x25, 2625, 52},
                          {YZ, 0x15, 0x05, 0x06, 3125, 62},
                          {LS114, 0x14, 0x05, 0x11, 2625, 52},
                          {FY805, 0x15, 0x12, 0x17, 2460, 49}};
    for (const auto& c : cases) {
        for (int32_t id : {FIXED_ID, 0}) {
            Start(c.format, id);
            EXPECT_EQ(PROTOCOL_Binding(), static_cast<int>(c.bind_ms));
            EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
            // Drops the set-up transactions before the first callback is checked for silence.
            h.Take();
            const Ident e = expected_ident(c.format, id);
            uint32_t delay = 0;
            EXPECT_TRUE(h.RunCallback(&delay).empty());
            EXPECT_EQ(delay, c.period);
            Transactions log;
            // 21 calls, since the silent one was made above: 20 bind packets and the call that
            // sets the data address, which sends nothing.
            const auto binds = Bind(&log, 21);
            ASSERT_EQ(binds.size(), 20u) << c.format;
            // LS114 puts 0xCC in front of the two id bytes, where the other formats put 0x00
            // behind them. The checksum offset stays in byte 7 either way.
            const Bytes want = c.format == LS114
                                   ? Bytes{0x20, c.b1, c.b2, c.b3, 0xCC, e.id0, e.id1, e.offset, 0xAA}
                                   : Bytes{0x20, c.b1, c.b2, c.b3, e.id0, e.id1, 0x00, e.offset, 0xAA};
            EXPECT_EQ(binds[0], want) << c.format;
            EXPECT_EQ(PROTOCOL_Binding(), 0);
            const Xn297Frame d = Frame(h.NextPacket(CHIP));
            // The data address is bytes 4 to 6 of the bind packet followed by two 0xCC, so the two
            // layouts above carry over to it.
            const Bytes addr = c.format == LS114 ? Bytes{0xCC, e.id0, e.id1, 0xCC, 0xCC}
                                                 : Bytes{e.id0, e.id1, 0x00, 0xCC, 0xCC};
            EXPECT_EQ(d.addr, addr) << c.format;
        }
    }
    // An offset of 0xCC: (12 + 12) mod 8 = 0.
    EXPECT_EQ(((0xCC >> 4) + (0xCC & 0x0F)) % 8, 0);
}

// Sticks at -150 .. +150 %: 225 -> 0 gives 225, 225, 113, 57, 0, 0 and
// 0 -> 225 gives 0, 0, 112, 168, 225, 225 (limited to +-100 % first: +150 %
// would otherwise be 281, wrapping to 25).
TEST_F(Mt99xx, SticksAreLimitedBeforeScaling) {
    struct Case {
        int32_t v;
        uint8_t down, up, yz_up, yz_down;
    };
    const Case cases[] = {{-15000, 225, 0, 0, 100}, {-10000, 225, 0, 0, 100}, {0, 113, 112, 50, 50},
                          {5000, 57, 168, 75, 25},  {10000, 0, 225, 100, 0},  {15000, 0, 225, 100, 0}};
    for (int f : {MT9916, YZ}) {
        Start(f);
        Bind();
        for (const auto& c : cases) {
            // All four sticks get the same value, so the alternating bytes show which are scaled
            // upwards and which downwards.
            for (int i = 0; i < 4; i++) Channels[i] = c.v;
            const Bytes p = NextData();
            if (f == YZ) {
                EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{c.yz_up, c.yz_down, c.yz_up, c.yz_down}))
                    << c.v;
                // YZ's checksum is in byte 7, a plain sum of bytes 0 to 6 without the offset, and
                // a constant 0xFF follows. The other formats have theirs in byte 8.
                EXPECT_EQ(p[7], sum(p, 7));
                EXPECT_EQ(p[8], 0xFF);
            } else {
                EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{c.down, c.up, c.down, c.up})) << c.v;
            }
        }
    }
    // Each stick from its channel: throttle 3, rudder 4, aileron 1, elevator 2.
    Start();
    Bind();
    // With channel 3 at -100 %, 225 in byte 0 shows that this byte is the throttle and runs
    // downwards.
    Channels[2] = -10000;
    EXPECT_EQ(NextData()[0], 225);
}

TEST_F(Mt99xx, SwitchBytesByFormat) {
    struct Case {
        int format;
        int ch;  // 1-based, at +100 % (0: none)
        uint8_t b6;
        int b7;  // -1: the rolling byte
    };
    // Each switch adds one bit to the format's resting byte. MT9916 rests at 0x42: channel 6 adds
    // 0x80 (0xC2), channel 7 0x20 (0x62), channel 8 0x10 (0x52). FY805 keeps byte 6 at 0x20 and
    // has its bits in byte 7.
    const Case cases[] = {
        {MT9916, 0, 0x42, -1},  {MT9916, 6, 0xC2, -1},  {MT9916, 7, 0x62, -1}, {MT9916, 8, 0x52, -1},
        {H7, 0, 0x01, -1},      {H7, 6, 0x81, -1},      {LS114, 0, 0x02, -1},  {LS114, 9, 0x12, -1},
        {LS114, 5, 0x03, -1},   {LS114, 7, 0x22, -1},   {LS114, 8, 0x42, -1},  {FY805, 0, 0x20, 0x01},
        {FY805, 6, 0x20, 0x81}, {FY805, 9, 0x20, 0x11},
    };
    for (const auto& c : cases) {
        // A row expects just its own switch, so the channel raised by the row before must be back
        // at rest after Start; otherwise 0x62 would come out as 0xE2.
        Start(c.format);
        Bind();
        if (c.ch) Channels[c.ch - 1] = 10000;
        const Bytes p = NextData();
        EXPECT_EQ(p[4], 0x20);
        EXPECT_EQ(p[5], 0x20);
        EXPECT_EQ(p[6], c.b6) << c.format << " ch" << c.ch;
        if (c.b7 >= 0) {
            EXPECT_EQ(p[7], c.b7) << c.format;
        }
        const Ident e = expected_ident(c.format, FIXED_ID);
        // The sum of bytes 0 to 7 starts from the id's offset. FY805 starts from 0 here, although
        // its bind packet does carry the offset 0x90.
        EXPECT_EQ(p[8], sum(p, 8, c.format == FY805 ? 0 : e.offset)) << c.format;
    }
    struct YzCase {
        int ch;
        uint8_t b5, b6;
    };
    // Byte 5 rests at 0x02 and takes the bits of channels 6 to 9; channel 5 goes to bit 7 of byte
    // 6 and leaves byte 5 alone.
    for (const YzCase c :
         {YzCase{0, 0x02, 0}, {8, 0x12, 0}, {6, 0x82, 0}, {9, 0x06, 0}, {7, 0x22, 0}, {5, 0x02, 0x80}}) {
        Start(YZ);
        Bind();
        if (c.ch) Channels[c.ch - 1] = 10000;
        const Bytes p = NextData();
        EXPECT_EQ(p[5], c.b5) << c.ch;
        EXPECT_EQ(p[6], c.b6) << c.ch;
    }
}

TEST_F(Mt99xx, RollingBytes) {
    // H7: the byte of the hop index; LS114: 24 bytes in turn; YZ: the
    // sequence byte moves every 24 packets.
    RewindHop();
    // The rewind ended in the data phase, so a new start is needed. The hop index stays at 0
    // across it.
    Start(H7);
    Bind();
    // 20 mod 16 = 4, so the first data byte is H7_MYS[4] = 3, and packet 12 comes round to index
    // 0.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(NextData()[7], H7_MYS[(20 + i) % 16]) << i;  // 20 bind packets stepped it
    Start(LS114);
    Bind();
    const uint8_t ls[24] = {5, 21, 37, 6, 22, 38, 7, 23, 39, 0, 16, 32,
                            1, 17, 33, 2, 18, 34, 3, 19, 35, 4, 20, 36};
    // 30 packets go past the end of the list, so packet 24 must show 5 again.
    for (int i = 0; i < 30; i++) EXPECT_EQ(NextData()[7], ls[i % 24]) << i;
    Start(YZ);
    Bind();
    const uint8_t seq[3] = {0xA0, 0x20, 0x60};
    // Packets 0-23 carry 0xA0, 24-47 0x20, 48-71 0x60, and from 72 on 0xA0 again.
    for (int i = 0; i < 80; i++) EXPECT_EQ(NextData()[4], seq[(i / 24) % 3]) << i;
}

TEST_F(Mt99xx, HopChannels) {
    Start(MT9916);
    Transactions log;
    Bind(&log);
    const Ident e = expected_ident(MT9916, FIXED_ID);
    // rf_chan goes on across starts: note where this start began.
    const auto bind_ch = WritesOf(log, CHIP, 0x05);
    // Register 0x05 is the RF channel. One write per bind packet means that the silent call and
    // the address call write none.
    ASSERT_EQ(bind_ch.size(), 20u);
    int start = -1;
    // Tries each of the 16 rotations of the table against the bind channels. No two rotations are
    // alike, so a match fixes the start. The bind channels carry no offset.
    for (int i = 0; i < 16 && start < 0; i++) {
        bool all = true;
        for (int k = 0; k < 20; k++) all = all && bind_ch[k][0] == DATA_FREQ[(i + k) % 16];
        if (all) start = i;
    }
    ASSERT_GE(start, 0);
    Transactions data;
    h.RunPackets(16, CHIP, &data, 2);
    const auto ch = WritesOf(data, CHIP, 0x05);
    // Data goes on where binding stopped, now with the channel offset added. From start 0 the
    // first index is 20 mod 16 = 4, so the channel is 22 plus the offset.
    for (int k = 0; k < 16; k++) EXPECT_EQ(ch[k][0], DATA_FREQ[(start + 20 + k) % 16] + e.chan_offset) << k;

    // YZ i6S: every second entry; LS114 45 and FY805 75 always.
    Start(YZ);
    Bind();
    data.clear();
    h.RunPackets(8, CHIP, &data, 2);
    const Ident y = expected_ident(YZ, FIXED_ID);
    for (const auto& c : WritesOf(data, CHIP, 0x05)) {
        const int base = c[0] - y.chan_offset;
        EXPECT_TRUE(base == 2 || base == 12 || base == 22 || base == 32 || base == 42 || base == 52 ||
                    base == 62 || base == 72)
            << base;
    }
    // The log takes in bind and data packets, so the channel has to hold through both. FY805's
    // offset of 0x90 would give a channel offset of 1, but it is not added: the channel stays 75.
    for (const auto& [f, fixed] : {std::pair{LS114, 45}, {FY805, 75}}) {
        Start(f);
        Transactions all;
        Bind(&all);
        h.RunPackets(4, CHIP, &all, 2);
        for (const auto& c : WritesOf(all, CHIP, 0x05)) EXPECT_EQ(c[0], fixed);
    }
}

TEST_F(Mt99xx, YzUsesTwoHundredFiftyKbitWithoutWhitening) {
    Start(YZ);
    // The mask covers the two data rate bits, 0x20 and 0x08; 0x20 alone selects 250 kbit/s.
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);
    Bind();
    const Xn297Frame plain = DecodeXn297(h.NextPacket(CHIP), 5, 9, false, true);
    EXPECT_TRUE(plain.crc_ok);
}

TEST_F(Mt99xx, ChannelCountAboveTheMaximumAndPower) {
    Start(MT9916, FIXED_ID, 255);
    Bind();
    for (auto& c : Channels) c = 10000;
    Model.tx_power = static_cast<TxPower>(3);
    Transactions log;
    const Bytes p = NextData(&log);
    // The resting 0x42 with the bits of channels 6, 7 and 8: 0xF2, the same flags as with nine
    // channels.
    EXPECT_EQ(p[6], 0x80 | 0x62 | 0x10);
    EXPECT_EQ(WritesOf(log, CHIP, 0x06).size(), 1u);  // applied after the data packet
    Start(MT9916, FIXED_ID, 5);
    Bind();
    for (auto& c : Channels) c = 10000;
    // With five channels in the model the values in channels 6 to 8 are not read, so the byte
    // stays at rest even though they are at +100 %.
    EXPECT_EQ(NextData()[6], 0x42);
}
}  // namespace
