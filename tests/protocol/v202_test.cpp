// The V202 protocol from the bytes it writes to the nRF24L01: chip set-up,
// bind and data packets (sticks, flags, LED, the JXD-506 format), hopping,
// power changes and the wait for the chip.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "protocol/v202_nrf24l01.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int OPT_FORMAT = 0, OPT_REBIND = 1, OPT_250K = 2;
constexpr int32_t FIXED_ID = 0x123456;

// The low two bits of the identifier's byte sum pick the row. Each entry is a base channel, to
// which expected_ident adds an offset.
constexpr uint8_t ROWS[4][16] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};

// id holds the three bytes in the order they go out in packet bytes 7 to 9. hops holds the 16
// channels in the order they are used.
struct Ident {
    Bytes id;
    Bytes hops;
};
// The identifier and hop list as the receivers derive them.
Ident expected_ident(int32_t fixed_id) {
    // The ID's bytes go in lowest first, so 0x123456 feeds 0x56, 0x34, 0x12, 0x00. An ID of 0
    // feeds nothing, which is not the same as feeding four zero bytes.
    uint32_t s = 0xB2C54A2F;
    if (fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&s, static_cast<uint8_t>(static_cast<uint32_t>(fixed_id) >> (8 * i)));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    Ident r;
    // Only the low 24 bits of the state are used, highest byte first. The top byte is dropped.
    r.id = {static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
    const uint8_t sum = static_cast<uint8_t>(r.id[0] + r.id[1] + r.id[2]);
    for (int i = 0; i < 16; i++) {
        // Bits 0-1 of the sum choose the row. The offset comes from bits 2-4, since the shift
        // drops bit 1, so it runs from 0 to 7. Sum 0x1D gives row 1 and offset 7: the first
        // channel is 0x2E + 7 = 0x35.
        uint8_t ch = static_cast<uint8_t>(ROWS[sum & 3][i] + ((sum & 0x1E) >> 2));
        // A channel whose low four bits are 0 moves down by 3. With row 0 and offset 7, 0x39
        // becomes 0x40 and then 0x3D.
        if ((ch & 0x0F) == 0) ch = static_cast<uint8_t>(ch - 3);
        r.hops.push_back(ch);
    }
    return r;
}

// Sum modulo 256 of bytes 0 to 14, which belongs in byte 15. Fill in all the other bytes before
// calling it; the packet must hold at least 15.
uint8_t checksum(const Bytes& p) {
    uint8_t s = 0;
    for (int i = 0; i < 15; i++) s = static_cast<uint8_t>(s + p[i]);
    return s;
}

class V202 : public ::testing::Test {
protected:
    ProtocolHarness h;

    // Starts with `channels` channels, all centred, LED steady off (channel 5
    // at +100 %), and runs the second chip step.
    void Start(bool bind, int channels = 12, int16_t format = 0, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_V202;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[OPT_FORMAT] = format;
        Model.protocol_opts[OPT_REBIND] = bind ? 1 : 0;
        for (auto& c : Channels) c = 0;
        // With the LED off, bit 0x10 of byte 14 stays 0, so tests can compare whole packets and
        // flag words without masking it.
        Channels[4] = 10000;
        V202_Cmds(CMD_INIT);
        // Drops the register set-up. The callback below is the chip's second step and sends no
        // packet, so the next packet a test sees is the protocol's first.
        h.Take();
        uint32_t delay = 0;
        h.RunCallback(&delay);
        EXPECT_EQ(delay, 150u);
    }
    Bytes Next(Transactions* log = nullptr) {
        Bytes p = h.NextPacket(CHIP, log, 4);
        if (p.size() != 16) {
            ADD_FAILURE() << "packet of " << p.size() << " bytes";
            // ADD_FAILURE does not stop the test, so the packet is brought to 16 bytes to keep the
            // callers' indexing in range.
            p.resize(16);
        }
        return p;
    }
    // Byte 10 is the high half and byte 14 the low half: 0x2A and 0x07 read as 0x2A07.
    uint16_t Flags(const Bytes& p) { return static_cast<uint16_t>(p[10] << 8 | p[14]); }
};

TEST_F(V202, ChipSetUpThenSecondStep) {
    // Start() is not used here because it throws away the set-up traffic this test compares.
    Model.fixed_id = FIXED_ID;
    Model.protocol_opts[OPT_250K] = 1;
    Model.tx_power = static_cast<TxPower>(7);
    V202_Cmds(CMD_INIT);
    const auto log = h.Take();
    const std::vector<RegWrite> expected = {
        {0x00, {0x0C}},
        {0x01, {0x00}},
        {0x02, {0x3F}},
        {0x03, {0x03}},
        {0x04, {0xFF}},
        {0x05, {0x08}},
        {0x06, {0x27}},  // 250 kbit/s
        {0x06, {0x27}},  // power 7 (bits already set by the power-on shadow)
        {0x07, {0x70}},
        {0x0C, {0xC3}},
        {0x0D, {0xC4}},
        {0x0E, {0xC5}},
        {0x0F, {0xC6}},
        {0x11, {16}},
        {0x12, {16}},
        {0x13, {16}},
        {0x14, {16}},
        {0x15, {16}},
        {0x16, {16}},
        {0x17, {0x00}},
        {0x0A, {0x66, 0x88, 0x68, 0x68, 0x68}},
        {0x0B, {0x88, 0x66, 0x86, 0x86, 0x86}},
        {0x10, {0x66, 0x88, 0x68, 0x68, 0x68}},
    };
    // The whole list is compared, so a missing, extra or reordered write fails, even a repeated
    // one such as the second 0x06.
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_TRUE(SentPackets(log, CHIP).empty());
    // msec_cbtime holds a point in time, so the current time is subtracted to get the delay.
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);

    // First call: FIFO flushed, transmit mode, CONFIG 0x0E.
    uint32_t delay = 0;
    const auto t = h.RunCallback(&delay);
    EXPECT_EQ(delay, 150u);
    EXPECT_EQ(Strobes(t, CHIP), Bytes{NRF24L01_FLUSH_TX});
    // Writing 0x70 to STATUS clears its three interrupt flags. CONFIG goes from 0x0C to 0x0E,
    // which adds the power-up bit, and is expected twice.
    EXPECT_EQ(RegisterWrites(t, CHIP),
              (std::vector<RegWrite>{{0x07, {0x70}}, {0x00, {0x0E}}, {0x00, {0x0E}}}));
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
}

TEST_F(V202, BitRateFollowsTheOption) {
    V202_Cmds(CMD_INIT);
    // 0x20 and 0x08 are the two data-rate bits; both clear means 1 Mbit/s.
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00);  // 1 Mbit/s
}

TEST_F(V202, BindsWithFivePacketsThenSendsData) {
    Start(true);
    const Ident ident = expected_ident(FIXED_ID);
    for (int i = 0; i < 5; i++) {
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 4000u);
        const auto p = SentPackets(t, CHIP);
        ASSERT_EQ(p.size(), 1u) << i;
        // Sticks are centred, yet a bind packet carries 0 in the stick bytes. Only the identifier,
        // the 0xC0 mark in byte 14 and the checksum are set.
        Bytes bind(16, 0);
        bind[7] = ident.id[0];
        bind[8] = ident.id[1];
        bind[9] = ident.id[2];
        bind[14] = 0xC0;
        bind[15] = checksum(bind);
        EXPECT_EQ(p[0], bind) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The sixth packet is data: centred throttle 0x80, the constant 0x40 in byte 4, and the bind
    // mark gone from byte 14.
    const Bytes d = Next();
    EXPECT_EQ(d[0], 0x80);
    EXPECT_EQ(d[4], 0x40);
    EXPECT_EQ(d[14] & 0xC0, 0x00);
}

TEST_F(V202, StartWithoutRebindSendsDataAtOnce) {
    Start(false);
    const Ident ident = expected_ident(FIXED_ID);
    uint32_t delay = 0;
    const auto t = h.RunCallback(&delay);
    EXPECT_EQ(delay, 4000u);
    const auto p = SentPackets(t, CHIP);
    ASSERT_EQ(p.size(), 1u);
    Bytes data = {0x80,        0x80,        0x80, 0x80, 0x40, 0x40, 0x40, ident.id[0],
                  ident.id[1], ident.id[2], 0,    0,    0,    0,    0,    0};
    data[15] = checksum(data);
    EXPECT_EQ(p[0], data);
    // The command reports the model's fixed ID, not the identifier derived from it.
    EXPECT_EQ(V202_Cmds(CMD_CURRENT_ID), FIXED_ID);
}

TEST_F(V202, IdentifierWithoutFixedId) {
    Start(false, 12, 0, 0);
    const Bytes p = Next();
    const Ident ident = expected_ident(0);
    EXPECT_EQ(Bytes(p.begin() + 7, p.begin() + 10), ident.id);
}

TEST_F(V202, StickBytes) {
    struct Case {
        int32_t value;
        uint8_t throttle, dir;
    };
    // Throttle runs from 0x00 to 0xFF. The other sticks keep 0x80 to 0xFF for zero and above, but
    // below zero they count up from 0x00 as the stick moves away: 0x7F minus the throttle byte. At
    // -5000 that is 0x7F - 0x40 = 0x3F. Values past 100 % are clamped.
    const Case cases[] = {
        {0, 0x80, 0x80},     {-10000, 0x00, 0x7F}, {10000, 0xFF, 0xFF}, {-15000, 0x00, 0x7F},
        {15000, 0xFF, 0xFF}, {-40, 0x7F, 0x00},    {5000, 0xBF, 0xBF},  {-5000, 0x40, 0x3F},
    };
    Start(false);
    for (const auto& c : cases) {
        Channels[0] = Channels[1] = Channels[2] = Channels[3] = c.value;
        const Bytes p = Next();
        EXPECT_EQ(p[0], c.throttle) << c.value;
        EXPECT_EQ(p[1], c.dir) << c.value;
        EXPECT_EQ(p[2], c.dir) << c.value;
        EXPECT_EQ(p[3], c.dir) << c.value;
        EXPECT_EQ(p[15], checksum(p));
    }
    // Each stick from its own channel: aileron 1, elevator 2, throttle 3, rudder 4.
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 0;
    Channels[3] = 5000;
    const Bytes p = Next();
    // Packet order is throttle, rudder, elevator, aileron. The four channels hold different
    // values, so a swap would show.
    EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3]}), (Bytes{0x80, 0xBF, 0x7F, 0xFF}));
}

TEST_F(V202, FlagsFromSwitchChannels) {
    struct Case {
        int channels;
        int16_t format;
        uint16_t flags;
    };
    // Going down the rows, each added channel shows its bit: channel 7 adds 0x0001, 8 adds 0x0002,
    // 9 adds 0x0200. In format 0, channel 10 adds 0x0800 and 11 adds 0x2000; in format 1, channel
    // 10 adds nothing here and 11 adds 0x8000. Channel 12 has no flag.
    const Case cases[] = {
        {6, 0, 0x0004},  // only channel 6 counts with 6 channels
        {7, 0, 0x0005},  {8, 0, 0x0007},  {9, 0, 0x0207},  {10, 0, 0x0A07},
        {11, 0, 0x2A07}, {12, 0, 0x2A07}, {10, 1, 0x0207}, {11, 1, 0x8207},
    };
    for (const auto& c : cases) {
        Start(false, c.channels, c.format);
        // Channels 6 to 12 are all raised, even those past the model's count, so the expected
        // flags also prove that the count masks the rest.
        for (int ch = 5; ch < 12; ch++) Channels[ch] = 10000;
        EXPECT_EQ(Flags(Next()), c.flags) << c.channels << " channels, format " << c.format;
        // Off at 0 and below.
        for (int ch = 5; ch < 12; ch++) Channels[ch] = 0;
        EXPECT_EQ(Flags(Next()), 0) << c.channels;
    }
}

TEST_F(V202, Jxd506Bytes) {
    struct Case {
        int channels;
        int32_t ch10, ch12;
        uint8_t byte11;
    };
    // Channel 10 above 0 sets 0x40. Channel 12 is a three-way switch: 0x02 at -5000 and below,
    // 0x01 at 5000 and above, 0 between. With 11 channels it is ignored.
    const Case cases[] = {
        {12, 0, 0, 0x00},          {12, 1, 0, 0x40},      {12, 0, -5000, 0x02},
        {12, 0, -4999, 0x00},      {12, 0, 5000, 0x01},   {12, 0, 4999, 0x00},
        {12, 10000, -10000, 0x42}, {11, 0, -10000, 0x00}, {10, 10000, 0, 0x40},
    };
    for (const auto& c : cases) {
        Start(false, c.channels, 1);
        Channels[9] = c.ch10;
        Channels[11] = c.ch12;
        const Bytes p = Next();
        EXPECT_EQ(p[11], c.byte11) << c.channels << " " << c.ch10 << " " << c.ch12;
        EXPECT_EQ(p[12], 0x40);
        EXPECT_EQ(p[13], 0x40);
        EXPECT_EQ(p[15], checksum(p));
    }
    // The same rule applies to bind packets.
    Start(true, 12, 1);
    Channels[11] = -6000;
    const Bytes b = Next();
    EXPECT_EQ((Bytes{b[11], b[12], b[13], b[14]}), (Bytes{0x02, 0x40, 0x40, 0xC0}));
    // Format V202 leaves them 0.
    Start(false, 12, 0);
    Channels[9] = 10000;
    Channels[11] = -10000;
    const Bytes v = Next();
    EXPECT_EQ((Bytes{v[11], v[12], v[13]}), (Bytes{0, 0, 0}));
}

TEST_F(V202, HopsTwoPacketsPerChannel) {
    Start(false);
    const Ident ident = expected_ident(FIXED_ID);
    Transactions log;
    // 16 channels of two packets make a round of 32, so 64 packets also check the wrap: packets 0,
    // 1, 32 and 33 all use hop 0.
    h.RunPackets(64, CHIP, &log, 4);
    const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
    ASSERT_EQ(rf.size(), 64u);
    for (size_t i = 0; i < rf.size(); i++) EXPECT_EQ(rf[i], Bytes{ident.hops[(i / 2) % 16]}) << i;
    for (uint8_t ch : ident.hops) EXPECT_NE(ch & 0x0F, 0);
    // Each packet: the status check, channel, flush, payload, in that order.
    const auto t = OfChip(h.RunCallback(), CHIP);
    Bytes first;
    for (const auto& x : t) first.push_back(Sent(x)[0]);
    // First bytes on the bus: read STATUS, write RF_CH (0x20 + 5), flush the transmit FIFO, write
    // the payload.
    EXPECT_EQ(first, (Bytes{0x07, 0x25, 0xE1, 0xA0}));
}

TEST_F(V202, PowerChangeAppliedWhenTheHopRoundEnds) {
    Start(false);
    h.RunPackets(10, CHIP);
    // The change comes in mid-round, after 10 packets. The 21 that follow reach packet 31 and must
    // leave RF_SETUP alone.
    Model.tx_power = static_cast<TxPower>(6);
    Transactions log;
    h.RunPackets(21, CHIP, &log, 4);  // packets 11..31: still the first round
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
    log.clear();
    h.RunPackets(1, CHIP, &log, 4);  // the 32nd ends it
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP),
              (std::vector<Bytes>{{0x07}}));  // 1 Mbit/s, power bits 3
}

TEST_F(V202, WaitsWhileTheChipHoldsThePacket) {
    Start(false);
    // One packet goes out first, so that the cases below test the wait for an earlier packet.
    Next();
    struct Case {
        uint8_t status;
        bool sends;
    };
    // Sent, given up, both (the echo): go on. Neither: wait.
    const Case cases[] = {{0x00, false}, {0x0E, false}, {0x20, true},
                          {0x10, true},  {0x30, true},  {0xFF, true}};
    for (const auto& c : cases) {
        h.SetRegister(CHIP, NRF24L01_07_STATUS, c.status);
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(SentPackets(t, CHIP).size(), c.sends ? 1u : 0u) << int(c.status);
        EXPECT_EQ(delay, c.sends ? 4000u : 100u) << int(c.status);
    }
}

TEST_F(V202, LedBlinkPeriodFromChannel5) {
    // Steady on at -100 %, steady off at +100 %.
    Start(false);
    Channels[4] = -10000;
    for (int i = 0; i < 3; i++) Next();
    EXPECT_EQ(Next()[14] & 0x10, 0x10);
    Channels[4] = 10000;
    // One packet is let through before the check, so the LED bit may lag the channel by a packet.
    Next();
    EXPECT_EQ(Next()[14] & 0x10, 0x00);
    // Beyond +-100 % like the ends (no wrapped period).
    Channels[4] = 15000;
    Next();
    EXPECT_EQ(Next()[14] & 0x10, 0x00);

    // Centre: period 288; the countdown starts at 250 without binding, and
    // the LED bit changes in the packet whose step reaches 0.
    Start(false);
    Channels[4] = 0;
    std::vector<int> toggles;
    int led = 0;
    // i is the packet's number, counted from 1. The last one, 250 + 576 = 826, is exactly where
    // the third change is due.
    for (int i = 1; i <= 250 + 288 * 2; i++) {
        const int now = Next()[14] & 0x10;
        if (now != led) toggles.push_back(i);
        led = now;
    }
    EXPECT_EQ(toggles, (std::vector<int>{250, 250 + 288, 250 + 576}));
}

TEST_F(V202, LedPeriodShortensARunningCountdown) {
    Start(false);
    // The period of 87 is shorter than the 250 still to count. Were the countdown not cut, the LED
    // would first change at packet 250, past the 200 sent here, and toggles would stay empty.
    Channels[4] = 9000;  // 288 - 201 = 87
    std::vector<int> toggles;
    int led = 0;
    for (int i = 1; i <= 200; i++) {
        const int now = Next()[14] & 0x10;
        if (now != led) toggles.push_back(i);
        led = now;
    }
    // This must be an ASSERT: the next line reads toggles[0].
    ASSERT_FALSE(toggles.empty());
    EXPECT_LT(toggles[0], 100);
}

TEST_F(V202, Commands) {
    EXPECT_EQ(V202_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(V202_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(V202_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(V202_Cmds(CMD_TELEMETRY_STATE), -1);
    const ProtoOptionTable t = PROTO_OptionsFrom(V202_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(t, nullptr);
    // Option names stand four entries apart, in the order of OPT_FORMAT, OPT_REBIND and OPT_250K.
    EXPECT_STREQ(t[0], "Format");
    EXPECT_STREQ(t[4], "Re-bind");
    EXPECT_STREQ(t[8], "250kbps");
    EXPECT_EQ(PROTOCOL_Row(PROTOCOL_V202).cmds, &V202_Cmds);
    // CMD_BIND must both mark binding and start the timer; CMD_DEINIT must stop the timer again.
    V202_Cmds(CMD_BIND);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(V202_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
