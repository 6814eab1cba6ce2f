// Corona from the bytes it writes to the CC2500: identifier and hop channels
// per format, chip set-up, bind packets, data and identification packets,
// their periods and channels, and the fine tuning.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x123456;
enum Fmt : int16_t { V1, V2, FDV3 };

struct Ident {
    Bytes addr, hops;
};
// The generator fed the serial number, the fixed ID when set and four
// rounds; four bytes drawn one by one; the hop channels from them; then each
// format's changes to the address.
Ident expected_ident(int32_t fixed_id, int16_t format) {
    uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {.serial = true}, 4);
    Ident id{Bytes(4), Bytes(4)};
    // Each byte is the low end of the state before it is stepped, so the first comes straight from
    // the state above and the result of the last step goes unused. The step is fed the loop index,
    // so the order of the draws matters.
    for (int i = 0; i < 4; i++) {
        id.addr[i] = static_cast<uint8_t>(s);
        rand32_r(&s, static_cast<uint8_t>(i));
    }
    // XOR with a fixed two-bit value permutes 0 to 3, so each slot is filled exactly once. The
    // bands are 2-40, 42-80, 82-120 and 122-160 for i = 0 to 3. With addr[3] = 0x06, i = 0 fills
    // slot 2 with 6 % 39 + 2 = 8. This has to run before the format changes below, which alter
    // address bytes it reads.
    for (int i = 0; i < 4; i++)
        id.hops[(id.addr[3] & 3) ^ i] = static_cast<uint8_t>(id.addr[3 - i] % 39 + 40 * i + 2);
    if (format == FDV3) {
        id.addr[1] = 0xFA;
        id.addr[3] = id.hops[3];
    } else {
        // The lowest bit of the last byte decides which of bytes 0 and 2 becomes odd; the other
        // becomes even, so their lowest bits always differ.
        if (id.addr[3] & 1) {
            id.addr[0] |= 1;
            id.addr[2] &= 0xFE;
        } else {
            id.addr[0] &= 0xFE;
            id.addr[2] |= 1;
        }
        id.addr[1] = 0xFE;
    }
    return id;
}

class Corona : public ::testing::Test {
protected:
    ProtocolHarness h;
    Ident id;

    // The model is filled before the command because the start-up writes already depend on the
    // format. Taking the log at the end drops that start-up traffic, so a test sees just what its
    // own callbacks send.
    void Start(int16_t format, bool bind = false, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 8);
        Model.protocol = PROTOCOL_CORONA;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        id = expected_ident(fixed_id, format);
        Corona_Cmds(bind ? CMD_BIND : CMD_INIT);
        h.Take();
    }
    struct Sent {
        Bytes packet;
        uint32_t delay;
        std::vector<Bytes> channels;
    };
    // Runs one timer callback and requires exactly one packet from it. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void; on a failure the packet stays
    // empty. An empty channel list means the call left register 0x0A alone.
    Sent Next() {
        Sent s{};
        const auto t = h.RunCallback(&s.delay);
        const auto p = SentPackets(t, CHIP);
        EXPECT_EQ(p.size(), 1u);
        if (!p.empty()) s.packet = p[0];
        s.channels = WritesOf(t, CHIP, 0x0A);
        return s;
    }
};

TEST_F(Corona, CommandAnswers) {
    EXPECT_EQ(Corona_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(Corona_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(Corona_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(Corona_Cmds(CMD_TELEMETRY_STATE), -1);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(Corona_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(Corona_Cmds(CMD_GET_OPTIONS));
    const char* const expected[] = {"Format",    "V1",   "V2",  "FDV3", nullptr,
                                    "Freq-Fine", "-127", "127", nullptr};
    // EXPECT_STREQ accepts two null pointers as equal, so the loop checks the null after each
    // option as well as the texts. The tenth entry is the second null that closes the table.
    for (int i = 0; i < 9; i++) EXPECT_STREQ(opts[i], expected[i]) << i;
    EXPECT_EQ(opts[9], nullptr);
    EXPECT_EQ(Corona_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(Corona, ChipSetUpByFormat) {
    struct Case {
        int16_t format;
        size_t extra;  // writes after the table
    };
    // The log of the start command is itself under test here, so the loop issues CMD_INIT
    // directly: Start() would throw that log away.
    for (const auto& c : {Case{V1, 0}, Case{V2, 8}, Case{FDV3, 1}}) {
        h.Reset(0, 8);
        Model.protocol_opts[0] = c.format;
        Model.protocol_opts[1] = -2;
        Corona_Cmds(CMD_INIT);
        const auto log = h.Take();
        const auto w = RegisterWrites(log, CHIP);
        // 47 table writes, the format's own, then four common ones: 51 for V1, 59 for V2 and 52
        // for FDV3. The indexes below shift by c.extra to reach the common tail.
        ASSERT_EQ(w.size(), 47u + c.extra + 4u) << c.format;
        EXPECT_EQ(w[0], (RegWrite{0x00, {0x29}}));
        EXPECT_EQ(w[46], (RegWrite{0x2E, {0x0B}}));
        if (c.format == V2) {
            EXPECT_EQ(w[47], (RegWrite{0x0A, {0xB8}}));
        }
        if (c.format == FDV3) {
            EXPECT_EQ(w[47], (RegWrite{0x15, {0x50}}));
        }
        // The fine tuning of -2 goes out as a two's complement byte, 0xFE.
        EXPECT_EQ(w[47 + c.extra], (RegWrite{0x0C, {0xFE}}));
        EXPECT_EQ(w[50 + c.extra], (RegWrite{0x3E, {0x60}}));  // power level 0
        EXPECT_EQ(Strobes(log, CHIP), (Bytes{0x36, 0x33}));
        EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10u);
    }
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %, 7 and 8 centred:
// 1500 + v * 500 / 10000 = 750, 1000, 1500, 1750, 2000, 2250, 1500, 1500
// (0x2EE, 0x3E8, 0x5DC, 0x6D6, 0x7D0, 0x8CA): low bytes, then the high
// nibbles in pairs (even channel low).
TEST_F(Corona, V1DataPacketsAndHops) {
    // An ID of 0 is not fed to the generator, so the second pass checks an identity drawn from the
    // serial number alone.
    for (int32_t fid : {FIXED_ID, 0}) {
        Start(V1, false, fid);
        const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
        for (int i = 0; i < 6; i++) Channels[i] = v[i];
        // The count of "even" starts at zero: channel 1 (0x2EE) gives the low nibble 2 and channel
        // 2 (0x3E8) the high nibble 3, hence 0x32. The length is 1 + 8 + 4 + 4 + 1 = 18 bytes.
        const Bytes data = {0x10, 0xEE, 0xE8, 0xDC, 0xD6,       0xD0,       0xCA,       0xDC,       0xDC,
                            0x32, 0x65, 0x87, 0x55, id.addr[0], id.addr[1], id.addr[2], id.addr[3], 0x00};
        const uint32_t periods[3] = {4991, 4991, 12520};
        for (int i = 0; i < 6; i++) {
            const Sent s = Next();
            EXPECT_EQ(s.packet, data) << i;
            EXPECT_EQ(s.packet.size(), 18u);
            EXPECT_EQ(s.delay, periods[i % 3]) << i;
            // Data uses the first three hop channels. Six calls go round twice, which also checks
            // the wrap back to hops[0] after the long period.
            EXPECT_EQ(s.channels, (std::vector<Bytes>{{id.hops[i % 3]}})) << i;
        }
    }
    // If both IDs led to one address, the second pass above would prove nothing new.
    EXPECT_NE(expected_ident(0, V1).addr, expected_ident(FIXED_ID, V1).addr);
}

TEST_F(Corona, V1BindAlternatesAddressAndChannels) {
    Start(V1, true);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    // 1400 counted down first: odd (1399) sends the address, even the channels.
    Sent s = Next();
    EXPECT_EQ(s.packet, (Bytes{4, id.addr[0], id.addr[1], id.addr[2], id.addr[3], 0xCD}));
    EXPECT_EQ(s.delay, 3689u);
    EXPECT_TRUE(s.channels.empty());
    s = Next();
    EXPECT_EQ(s.packet, (Bytes{3, id.hops[0], id.hops[1], id.hops[2], id.hops[3]}));
    EXPECT_EQ(s.delay, 3438u);
    // Two bind packets are already taken, so this runs the other 1398 and ends exactly at the
    // 1400th.
    for (int i = 2; i < 1400; i++) {
        s = Next();
        // Bind packets begin with 4 or 3 and data packets with 0x10, so this catches a bind phase
        // that ends early. ASSERT stops at the first wrong packet instead of reporting hundreds.
        ASSERT_LE(s.packet[0], 4) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(Next().packet[0], 0x10);
}

TEST_F(Corona, V2IdentificationThenData) {
    // Three phases follow one another: bind, identification, data. 187 packets of 26791 us make
    // about 5 s of binding, and 400 of 6647 us about 2.7 s of identification, during which binding
    // already counts as over.
    Start(V2, true);
    // 187 bind packets of the address, 26791 apart.
    for (int i = 0; i < 187; i++) {
        const Sent s = Next();
        EXPECT_EQ(s.packet, (Bytes{4, id.addr[0], id.addr[1], id.addr[2], id.addr[3], 0x00})) << i;
        EXPECT_EQ(s.delay, 26791u);
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // 400 identification packets on channel 0.
    const Bytes ident = {7,          id.hops[0], id.hops[1], id.hops[2], id.addr[0],
                         id.addr[1], id.addr[2], id.addr[3], 0};
    for (int i = 0; i < 400; i++) {
        const Sent s = Next();
        EXPECT_EQ(s.packet, ident) << i;
        EXPECT_EQ(s.delay, 6647u);
        EXPECT_EQ(s.channels, (std::vector<Bytes>{{0}}));
    }
    const uint32_t periods[3] = {4248, 4345, 13468};
    for (int i = 0; i < 6; i++) {
        const Sent s = Next();
        EXPECT_EQ(s.packet[0], 0x10);
        EXPECT_EQ(s.delay, periods[i % 3]) << i;
        // Byte 17 is 3 just in the packet before the long gap of 13468; V1 leaves it at 0
        // throughout.
        EXPECT_EQ(s.packet[17], i % 3 == 2 ? 3 : 0) << i;
        EXPECT_EQ(s.channels, (std::vector<Bytes>{{id.hops[i % 3]}}));
    }
}

// One round is three data packets on hops 0 to 2 and an identification packet on hops[3], 4000 +
// 4000 + 6000 + 8000 = 22000 us in all.
TEST_F(Corona, Fdv3IdentificationEveryThirdPacket) {
    Start(FDV3);
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 3; i++) {
            const Sent s = Next();
            EXPECT_EQ(s.packet[0], 0x10);
            EXPECT_EQ(s.delay, i == 2 ? 6000u : 4000u);
            EXPECT_EQ(s.channels, (std::vector<Bytes>{{id.hops[i]}}));
        }
        const Sent s = Next();
        // Here the address comes before the hop channels, the reverse of V2. Its last byte is
        // hops[3], so the packet carries all four channels.
        EXPECT_EQ(s.packet, (Bytes{7, id.addr[0], 0xFA, id.addr[2], id.hops[3], id.hops[0], id.hops[1],
                                   id.hops[2], 0}));
        EXPECT_EQ(s.delay, 8000u);
        EXPECT_EQ(s.channels, (std::vector<Bytes>{{id.hops[3]}}));
    }
    // Bind: 2000 address packets 5000 apart with a 10 s indication.
    Start(FDV3, true);
    // The indication is in milliseconds: 2000 packets of 5000 us last 10000 ms.
    EXPECT_GT(PROTOCOL_Binding(), 5000);
    const Sent s = Next();
    EXPECT_EQ(s.packet, (Bytes{4, id.addr[0], 0xFA, id.addr[2], id.hops[3], 0x00}));
    EXPECT_EQ(s.delay, 5000u);
}

TEST_F(Corona, HopChannelsInTheirBands) {
    for (int32_t fid = 1; fid < 50; fid++) {
        const Ident e = expected_ident(fid, V1);
        for (int i = 0; i < 4; i++) {
            // The index undoes the XOR, so i picks the channel made in step i. Removing the offset
            // 2 and dividing by 40 gives the band back: for i = 3, both 122 and 160 give 3.
            const int band = (e.hops[(e.addr[3] & 3) ^ i] - 2) / 40;
            EXPECT_EQ(band, i) << fid;
        }
    }
}

TEST_F(Corona, FineTuneAndPower) {
    Start(V1);
    Next();
    Model.protocol_opts[1] = 7;
    Model.tx_power = static_cast<TxPower>(4);
    const auto t = h.RunCallback();
    EXPECT_EQ(WritesOf(t, CHIP, 0x0C), (std::vector<Bytes>{{7}}));
    EXPECT_EQ(WritesOf(t, CHIP, 0x3E), (std::vector<Bytes>{{0x97}}));
    // Nothing changed since the last call, so the fine tuning is not written again.
    EXPECT_TRUE(WritesOf(h.RunCallback(), CHIP, 0x0C).empty());
}

TEST_F(Corona, ChannelsBeyondTheMaximumAreNotRead) {
    h.Reset(0, 16);
    Model.protocol = PROTOCOL_CORONA;
    Corona_Cmds(CMD_INIT);
    Channels[8] = 10000;  // channel 9: not carried
    Channels[7] = 10000;  // channel 8: 2000 = 0x7D0
    const Bytes p = SentPackets(h.RunCallback(), CHIP)[0];
    EXPECT_EQ(p[8], 0xD0);
    // Byte 12 pairs channel 7, still centred (0x5DC, low nibble 5), with channel 8 (0x7D0, high
    // nibble 7).
    EXPECT_EQ(p[12], 0x75);
}
}  // namespace
