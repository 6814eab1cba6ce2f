// The one-way Flysky protocol from the bytes it writes to the A7105: set-up,
// identifier and hop list, bind and data packets, the WLToys extensions.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/a7105.h"
#include "protocol/flysky_a7105.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
// Drives the protocol through its command function and timer callback and checks what reaches the
// radio. Typically a test fills the globals Model and Channels, has Start issue the command and
// takes packets one callback at a time with NextPacket. Options must be in Model before the
// command, since set-up depends on them; stick values may change between packets. A packet holds a
// type byte, four identifier bytes and eight words, low byte first, which the extensions partly
// overwrite.
constexpr int CHIP = SPICHIP_A7105;
constexpr size_t LEN = 21;

uint16_t word_at(const Bytes& p, size_t i) { return static_cast<uint16_t>(p[i] | p[i + 1] << 8); }

class Flysky : public ::testing::Test {
protected:
    ProtocolHarness h;

    // Leaves Channels alone, so values set before the call go into the first packet. The set-up
    // log is dropped; tests of the set-up writes call FLYSKY_Cmds themselves.
    void Start(int32_t fixed_id, int16_t ext = WLTOYS_OFF, int channels = 8, ProtoCommand cmd = CMD_INIT) {
        Model.protocol = PROTOCOL_FLYSKY;
        Model.fixed_id = fixed_id;
        Model.num_channels = static_cast<uint8_t>(channels);
        Model.protocol_opts[FLYSKY_OPT_WLTOYS] = ext;
        FLYSKY_Cmds(cmd);
        h.Take();
    }
    // Runs one callback and expects exactly one packet. If that fails or the length is wrong, 21
    // zeros come back, so callers can still index up to byte 20. Channel 0xFF means that no hop
    // channel was written.
    Bytes NextPacket(uint8_t* channel = nullptr, uint32_t* delay = nullptr) {
        const Transactions log = h.RunCallback(delay);
        const auto p = SentPackets(log, CHIP);
        const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
        if (channel) *channel = ch.empty() ? 0xFF : ch.back()[0];
        EXPECT_EQ(p.size(), 1u);
        return p.empty() || p[0].size() != LEN ? Bytes(LEN, 0) : p[0];
    }
};

// Comparing whole lists checks the number of writes as well as the values: a single ID write means
// that set-up passed at the first attempt.
TEST_F(Flysky, SetUpWritesTableWithCx20Overrides) {
    for (int16_t ext : {WLTOYS_OFF, WLTOYS_CX20}) {
        Model.protocol_opts[FLYSKY_OPT_WLTOYS] = ext;
        Model.fixed_id = 0x123456;
        FLYSKY_Cmds(CMD_INIT);
        const auto log = h.Take();
        EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA), (std::vector<Bytes>{{0x54, 0x75, 0xC5, 0x2A}}));
        EXPECT_EQ(WritesOf(log, CHIP, 0x01), (std::vector<Bytes>{{0x42}}));
        const bool cx = ext == WLTOYS_CX20;
        EXPECT_EQ(WritesOf(log, CHIP, 0x0E), (std::vector<Bytes>{{static_cast<uint8_t>(cx ? 0x01 : 0x00)}}));
        EXPECT_EQ(WritesOf(log, CHIP, 0x1F), (std::vector<Bytes>{{static_cast<uint8_t>(cx ? 0x1F : 0x0F)}}));
        EXPECT_EQ(WritesOf(log, CHIP, 0x20), (std::vector<Bytes>{{static_cast<uint8_t>(cx ? 0x1E : 0x13)}}));
        EXPECT_TRUE(WritesOf(log, CHIP, 0x00).empty());
        EXPECT_TRUE(WritesOf(log, CHIP, 0x32).empty());
        EXPECT_EQ(WritesOf(log, CHIP, A7105_25_VCO_SBCAL_I).back(), (Bytes{0x08}));
        EXPECT_EQ(WritesOf(log, CHIP, A7105_02_CALC), (std::vector<Bytes>{{0x00}, {0x01}, {0x02}, {0x02}}));
    }
}

TEST_F(Flysky, FailedVcoCalibrationRepeatsTheSetUp) {
    // The one queued value spoils the first calibration and the second succeeds, hence two ID
    // writes. It must be queued before the command, which runs the set-up.
    h.QueueRead(CHIP, A7105_25_VCO_SBCAL_I, {0x08});
    Model.fixed_id = 1;
    FLYSKY_Cmds(CMD_INIT);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, A7105_06_ID_DATA).size(), 2u);
}

TEST_F(Flysky, IdentifierKeepsItsSecondDigitDecimal) {
    struct Case {
        int32_t fixed;
        uint32_t id;
    };
    // A second hex digit above 9 has 7 taken off: A5 gives 10 - 7 = 3, so 35, and F0 gives 15 - 7
    // = 8, so 80.
    for (const Case c : {Case{0x123456, 0x123456}, Case{0x1234A5, 0x123435}, Case{0xF0, 0x80}}) {
        Start(c.fixed);
        EXPECT_EQ(static_cast<uint32_t>(FLYSKY_Cmds(CMD_CURRENT_ID)), c.id);
        const Bytes p = NextPacket();
        EXPECT_EQ(p[1] | p[2] << 8 | p[3] << 16 | p[4] << 24, static_cast<int>(c.id));
    }
    // Without a fixed ID the id comes from the records and stays below 999999.
    Start(0);
    const auto id = static_cast<uint32_t>(FLYSKY_Cmds(CMD_CURRENT_ID));
    EXPECT_LT(id, 999999u);
    EXPECT_LE((id >> 4) & 0x0F, 9u);
}

// A table byte yields four channels: each hex digit, then that digit plus 8, times 10, less the
// offset. 18 gives 1, 9, 8, 16, so 10, 90, 80, 160, and with offset 2 the hops 8, 88, 78, 158.
TEST_F(Flysky, HopListFromTheChannelTable) {
    // id 0x22 / 0x23: row 1 (18 27 36 45), offset 2.
    const std::vector<uint8_t> even = {8, 88, 78, 158, 18, 98, 68, 148, 28, 108, 58, 138, 38, 118, 48, 128};
    struct Case {
        int32_t fixed;
        int16_t ext;
        std::vector<uint8_t> order;
    };
    // 0x23 differs from 0x22 in the lowest bit alone, which reverses the same sixteen hops.
    std::vector<uint8_t> odd(even.rbegin(), even.rend());
    std::vector<uint8_t> cx = even;
    cx[0] = 63;  // 10 -> 65
    cx[3] = 53;  // 160 -> 55 for offsets up to 3
    const Case cases[] = {{0x22, WLTOYS_OFF, even}, {0x23, WLTOYS_OFF, odd}, {0x22, WLTOYS_CX20, cx}};
    for (const auto& c : cases) {
        Start(c.fixed, c.ext);
        // Two packets more than the list holds, so hops 16 and 17 must return to entries 0 and 1.
        for (int i = 0; i < 18; i++) {
            uint8_t ch = 0;
            const Bytes p = NextPacket(&ch);
            EXPECT_EQ(p[0], 0x55);
            EXPECT_EQ(ch, c.order[i % 16]) << c.fixed << " hop " << i;
            if (c.ext == WLTOYS_CX20) {
                EXPECT_EQ(p[19], 0);
                // The packet count fills the high four bits and the cast drops its overflow:
                // packet 1 gives 0x1A, packet 16 gives 0x0A again.
                EXPECT_EQ(p[20], static_cast<uint8_t>(i << 4 | 0x0A));
            }
        }
    }
}

TEST_F(Flysky, BindsOnRequestOrWithoutFixedId) {
    struct Case {
        int32_t fixed;
        ProtoCommand cmd;
        bool binds;
    };
    for (const Case c : {Case{0, CMD_INIT, true}, Case{5, CMD_INIT, false}, Case{5, CMD_BIND, true}}) {
        Start(c.fixed, WLTOYS_OFF, 8, c.cmd);
        EXPECT_EQ(PROTOCOL_Binding() != 0, c.binds);
        if (c.binds) {
            // 241600 / 64 = 3775, read before the first callback; after the three bind packets it
            // must be 0.
            EXPECT_EQ(PROTOCOL_Binding(), 1510 * 160 / 64);
            for (int i = 0; i < 3; i++) {
                uint8_t ch = 0;
                EXPECT_EQ(NextPacket(&ch)[0], 0xAA);
                EXPECT_EQ(ch, 1);
            }
            EXPECT_EQ(PROTOCOL_Binding(), 0);
        }
        EXPECT_EQ(NextPacket()[0], 0x55);
    }
}

TEST_F(Flysky, ChannelWordsAndTiming) {
    const int32_t values[] = {10000, -10000, 0, 13000, -40000, 5000, 1, -1};
    for (int i = 0; i < 8; i++) Channels[i] = values[i];
    Start(0x123456, WLTOYS_OFF, 6);
    uint32_t delay = 0;
    const Bytes p = NextPacket(nullptr, &delay);
    EXPECT_EQ(delay, 1510u);
    // Scaling is value x 497 / 10000 + 1497, fraction dropped: 5000 gives 248 + 1497 = 1745.
    // -40000 would give -491 and is held at 0. Channels 7 and 8 lie beyond the count of 6, so they
    // send 0, not 1497.
    const uint16_t want[] = {1994, 1000, 1497, 2143, 0, 1745, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(word_at(p, 5 + 2 * i), want[i]) << i;

    Channels[1] = 0;
    Start(0x123456, WLTOYS_CX20, 6);
    EXPECT_EQ(word_at(NextPacket(nullptr, &delay), 7), 3000 - 1497);
    EXPECT_EQ(delay, 3984u);
    Channels[1] = 40000;  // 3485: mirrored below 0
    EXPECT_EQ(word_at(NextPacket(), 7), 0);
}

TEST_F(Flysky, WltoysExtensionsSetSwitchBits) {
    struct Case {
        int16_t ext;
        int on_channel;  // 1-based, the only channel above 0
        int byte;
        uint8_t bit;
    };
    const Case cases[] = {
        {WLTOYS_V9X9, 5, 12, 0x20},  {WLTOYS_V9X9, 6, 10, 0x40},  {WLTOYS_V9X9, 7, 10, 0x80},
        {WLTOYS_V9X9, 8, 12, 0x10},  {WLTOYS_V6X6, 5, 14, 0x40},  {WLTOYS_V6X6, 6, 14, 0x80},
        {WLTOYS_V6X6, 7, 14, 0x10},  {WLTOYS_V6X6, 8, 14, 0x01},  {WLTOYS_V6X6, 10, 14, 0x08},
        {WLTOYS_V6X6, 11, 14, 0x04}, {WLTOYS_V6X6, 12, 14, 0x02}, {WLTOYS_V912, 5, 14, 0x80},
        {WLTOYS_V912, 6, 14, 0x40},
    };
    for (const auto& c : cases) {
        // With all channels low the first packet shows the flag clear; raising one without a new
        // Start shows that switches are read again for the next packet.
        for (auto& ch : Channels) ch = -10000;
        Start(0x123456, c.ext, 12);
        const Bytes off = NextPacket();
        Channels[c.on_channel - 1] = 10000;
        const Bytes on = NextPacket();
        // Channel words 5-8 sit in bytes 13-20 and change with the channel too;
        // compare only the flag bit.
        EXPECT_EQ(off[c.byte] & c.bit, 0) << c.ext << " ch" << c.on_channel;
        EXPECT_EQ(on[c.byte] & c.bit, c.bit) << c.ext << " ch" << c.on_channel;
    }
    // V6x6: channel 9 sets two bits, only with more than 8 channels.
    for (int count : {8, 9}) {
        for (auto& ch : Channels) ch = -10000;
        Channels[8] = 10000;
        Start(0x123456, WLTOYS_V6X6, count);
        const Bytes p = NextPacket();
        EXPECT_EQ(p[13], count > 8 ? 0x83 : 0x03);
        EXPECT_EQ(p[14], count > 8 ? 0x20 : 0x00);
        EXPECT_EQ(Bytes(p.begin() + 15, p.end()), (Bytes{0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02}));
    }
}

TEST_F(Flysky, V912SequenceCounter) {
    for (auto& ch : Channels) ch = -10000;
    Start(0x123456, WLTOYS_V912);
    // Indexed by packet number modulo 10, counted from 1: the first packet carries 0x31, and 0x14
    // first appears in packet 10. Twelve packets take the check past the wrap.
    const uint8_t seq[10] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49};
    for (int i = 1; i <= 12; i++) {
        const Bytes p = NextPacket();
        const int k = i % 10;
        EXPECT_EQ(p[12] & 0x20, 0x20);
        EXPECT_EQ(p[13], 0);
        EXPECT_EQ(p[15], 0x27);
        EXPECT_EQ(p[16], 0x03);
        EXPECT_EQ(p[17], seq[k]) << i;
        EXPECT_EQ(p[18], k == 0 ? 2 : 0) << i;
        EXPECT_EQ(p[19], 0);
        EXPECT_EQ(p[20], 0);
    }
}

TEST_F(Flysky, PowerAndFreqTuneReappliedOnChange) {
    Start(0x123456);
    auto log = h.RunCallbacks(1);
    EXPECT_TRUE(WritesOf(log, CHIP, A7105_11_PLL_III).empty());
    Model.protocol_opts[FLYSKY_OPT_FREQ_TUNE] = 100;
    Model.tx_power = TXPOWER_30mW;
    log = h.RunCallbacks(1);
    EXPECT_EQ(WritesOf(log, CHIP, A7105_13_PLL_V), (std::vector<Bytes>{{0xCC}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_28_TX_TEST), (std::vector<Bytes>{{0x17}}));
    // Unchanged settings must not be written again, so the driver has to remember what it last
    // applied.
    log = h.RunCallbacks(2);
    EXPECT_TRUE(WritesOf(log, CHIP, A7105_13_PLL_V).empty());
    EXPECT_TRUE(WritesOf(log, CHIP, A7105_28_TX_TEST).empty());
}

TEST_F(Flysky, CommandAnswers) {
    Model.fixed_id = 0;
    EXPECT_EQ(FLYSKY_Cmds(CMD_AUTOBIND_ENABLED), 1);
    Model.fixed_id = 7;
    EXPECT_EQ(FLYSKY_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(FLYSKY_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(FLYSKY_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(FLYSKY_Cmds(CMD_TELEMETRY_STATE), -1);
    const ProtoOptionTable t = PROTO_OptionsFrom(FLYSKY_Cmds(CMD_GET_OPTIONS));
    EXPECT_STREQ(t[0], "WLToys ext.");
    EXPECT_STREQ(t[5], "CX20");
    EXPECT_STREQ(t[7], "Freq Tune");
    // Deinit needs a running protocol, otherwise the stopped timer would prove nothing.
    Start(7);
    EXPECT_EQ(FLYSKY_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
