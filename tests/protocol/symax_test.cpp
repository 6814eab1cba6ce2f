// SymaX from the bytes it writes to the nRF24L01: chip set-up, the first
// packet, binding, both packet variants, the address and flying channels, the
// hopping and the timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;

// The address the receivers expect: the generator fed the fixed ID when set,
// four rounds, then four bytes drawn one by one; 0xA2 last.
Bytes expected_address(int32_t fixed_id) {
    uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    Bytes a(5);
    for (int i = 0; i < 4; i++) {
        a[i] = static_cast<uint8_t>(s);
        rand32_r(&s, static_cast<uint8_t>(i));
    }
    a[4] = 0xA2;
    return a;
}

// The standard checksum: byte 0 XOR bytes 1..8, plus 0x55.
uint8_t std_checksum(const Bytes& p) {
    uint8_t c = p[0];
    for (int i = 1; i <= 8; i++) c ^= p[i];
    return static_cast<uint8_t>(c + 0x55);
}

class SymaX : public ::testing::Test {
protected:
    ProtocolHarness h;

    // Starts and runs the first-packet step; the next call sends the first
    // bind packet.
    void Start(bool x5c = false, int32_t fixed_id = FIXED_ID, int channels = 9) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_SYMAX;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = x5c ? 1 : 0;
        SYMAX_Cmds(CMD_INIT);
        h.Take();
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 1u);
        EXPECT_EQ(SentPackets(t, CHIP), (std::vector<Bytes>{{0xF9, 0x96, 0x82, 0x1B, 0x20, 0x08, 0x08, 0xF2,
                                                             0x7D, 0xEF, 0xFF, 0, 0, 0, 0}}));
        EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{0x08}}));
    }
    // Runs the five bind packets and the call that ends binding.
    Transactions Bind() {
        Transactions log;
        for (int i = 0; i < 6; i++) {
            uint32_t delay = 0;
            const auto t = h.RunCallback(&delay);
            EXPECT_EQ(delay, 4000u) << i;
            log.insert(log.end(), t.begin(), t.end());
        }
        return log;
    }
};

TEST_F(SymaX, ChipSetUp) {
    Model.fixed_id = FIXED_ID;
    SYMAX_Cmds(CMD_INIT);
    const auto log = h.Take();
    const std::vector<RegWrite> expected = {
        {0x07, {0x70}}, {0x00, {0x0E}},  // transmit mode
        {0x00, {0x0C}}, {0x01, {0x00}}, {0x02, {0x3F}},
        {0x03, {0x03}}, {0x04, {0xFF}}, {0x05, {0x08}},
        {0x06, {0x27}},  // 250 kbit/s
        {0x06, {0x21}},  // power 0
        {0x07, {0x70}}, {0x08, {0x00}}, {0x09, {0x00}},
        {0x0C, {0xC3}}, {0x0D, {0xC4}}, {0x0E, {0xC5}},
        {0x0F, {0xC6}}, {0x11, {10}},   {0x12, {10}},
        {0x13, {10}},   {0x14, {10}},   {0x15, {10}},
        {0x16, {10}},   {0x17, {0x00}}, {0x10, {0xAB, 0xAC, 0xAD, 0xAE, 0xAF}},
        {0x07, {0x0E}}, {0x00, {0x0C}}, {0x00, {0x0E}},
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(Strobes(log, CHIP), Bytes{NRF24L01_FLUSH_TX});
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);
}

TEST_F(SymaX, CommandAnswers) {
    EXPECT_EQ(SYMAX_Cmds(CMD_NUM_CHANNELS), 9);
    EXPECT_EQ(SYMAX_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(SYMAX_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(SYMAX_Cmds(CMD_TELEMETRY_STATE), -1);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(SYMAX_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(SYMAX_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "SymaX5C");
    EXPECT_STREQ(opts[2], "On");
    EXPECT_EQ(SYMAX_Cmds(CMD_CHECK_MODULE), 1);
    EXPECT_EQ(SYMAX_Cmds(CMD_DEINIT), 1);
}

TEST_F(SymaX, BindPacketsCarryTheAddressOnTheBindChannels) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(false, id);
        const Bytes a = expected_address(id);
        const auto log = Bind();
        const auto packets = SentPackets(log, CHIP);
        ASSERT_EQ(packets.size(), 5u);
        Bytes bind = {a[4], a[3], a[2], a[1], a[0], 0xAA, 0xAA, 0xAA, 0x00, 0};
        bind[9] = std_checksum(bind);
        for (const auto& p : packets) EXPECT_EQ(p, bind) << id;
        // Two packets per bind channel: 4B 4B 30 30 40.
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH),
                  (std::vector<Bytes>{{0x4B}, {0x4B}, {0x30}, {0x30}, {0x40}}));
        // The data address follows binding.
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{a}));
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

TEST_F(SymaX, StandardChecksumOfABlankBindBody) {
    // Bytes 0-4 and 8 zero, 5-7 0xAA: 0xAA ^ 0xAA ^ 0xAA = 0xAA, + 0x55 = 0xFF.
    EXPECT_EQ(std_checksum({0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0, 0}), 0xFF);
}

// Sticks at -100 % (aileron), +50 % (elevator), 0 (throttle), +100 % (rudder),
// channel 5 at -150 % and 6 at +150 %: sign-magnitude 0xFF, 0x3F, 0x00, 0x7F;
// throttle 0x00 -> 0x80.
void set_sticks() {
    Channels[0] = -10000;
    Channels[1] = 5000;
    Channels[2] = 0;
    Channels[3] = 10000;
    Channels[4] = -15000;
    Channels[5] = 15000;
}

TEST_F(SymaX, StandardDataPacket) {
    Start();
    Bind();
    set_sticks();
    // byte 5 = (0x3F >> 2) | 0xC0; 6 = (0x7F >> 2) | 0x40 (ch 6); 7 = 0xFF >> 2.
    Bytes d = {0x80, 0x3F, 0x7F, 0xFF, 0x00, 0xCF, 0x5F, 0x3F, 0x00, 0xE5};
    EXPECT_EQ(h.NextPacket(CHIP), d);
    // Channels 7, 8, 9 on: byte 4 0x40 | 0x80, byte 7 | 0x80.
    Channels[6] = Channels[7] = Channels[8] = 1;
    d[4] = 0xC0;
    d[7] = 0xBF;
    d[9] = std_checksum(d);
    EXPECT_EQ(h.NextPacket(CHIP), d);
    // Beyond +-100 % like the ends; centred sticks.
    struct Case {
        int32_t v;
        uint8_t thr, stick;
    };
    const Case cases[] = {
        {-15000, 0x00, 0xFF}, {-10000, 0x00, 0xFF}, {0, 0x80, 0x00},  {5000, 0xBF, 0x3F},
        {10000, 0xFF, 0x7F},  {15000, 0xFF, 0x7F},  {-50, 0x7F, 0x80}};  // -0.5 %: magnitude 0 with the sign
                                                                         // bit, throttle NOT 0x80
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = h.NextPacket(CHIP);
        EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3]}), (Bytes{c.thr, c.stick, c.stick, c.stick})) << c.v;
        EXPECT_EQ(p[9], std_checksum(p)) << c.v;
    }
    // All centred, switches off: 80 00 00 00 / C0 00 00.
    for (auto& c : Channels) c = 0;
    const Bytes p = h.NextPacket(CHIP);
    EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}),
              (Bytes{0x80, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00}));
}

TEST_F(SymaX, X5cPacketsAndChannels) {
    Start(true);
    const auto log = Bind();
    const auto packets = SentPackets(log, CHIP);
    ASSERT_EQ(packets.size(), 5u);
    Bytes bind(16, 0);
    bind[7] = 0xAE;
    bind[8] = 0xA9;
    bind[14] = 0xC0;
    bind[15] = 0x17;
    for (const auto& p : packets) EXPECT_EQ(p, bind);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH),
              (std::vector<Bytes>{{0x27}, {0x27}, {0x1B}, {0x1B}, {0x39}}));
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR).empty());

    set_sticks();
    // rudder 0x7F, elevator 0x3F ^ 0x80, aileron 0xFF; trims from 0xFF
    // ((0xFF - 0xFF) >> 2) + 0x20, from 0x3F ((0x3F + 0x80) >> 2) + 0x20, from
    // 0x7F ((0x7F + 0x80) >> 2) + 0x20; byte 14 0x04 | 0x01 (ch 6); byte 15 the sum.
    const Bytes d = {0x80, 0x7F, 0xBF, 0xFF, 0x20, 0x4F, 0x5F, 0xAE, 0xA9, 0, 0, 0, 0, 0, 0x05, 0xE7};
    Transactions t;
    EXPECT_EQ(h.NextPacket(CHIP, &t), d);
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{0x1D}}));
    Channels[6] = Channels[7] = 1;  // 0x08 | 0x10
    EXPECT_EQ(h.NextPacket(CHIP)[14], 0x1D);
    // Fifteen flying channels, two packets each.
    Transactions hops;
    h.RunPackets(30, CHIP, &hops);
    const auto rf = WritesOf(hops, CHIP, NRF24L01_05_RF_CH);
    constexpr uint8_t x5c_chans[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                       0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
    ASSERT_EQ(rf.size(), 30u);
    for (size_t i = 0; i < rf.size(); i++) EXPECT_EQ(rf[i], Bytes{x5c_chans[((i + 2) / 2) % 15]}) << i;
}

TEST_F(SymaX, X5cRunsAtOneMegabit) {
    h.Reset(0, 9);
    Model.protocol_opts[0] = 1;
    SYMAX_Cmds(CMD_INIT);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00);
    h.Reset(0, 9);
    SYMAX_Cmds(CMD_INIT);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);
}

// The flying channels of the standard receivers from the first address byte.
Bytes expected_channels(uint8_t b) {
    const uint8_t a = b & 0x1F;
    static constexpr uint8_t s1[4] = {0x0A, 0x1A, 0x2A, 0x3A}, s2[4] = {0x2A, 0x0A, 0x42, 0x22},
                             s3[4] = {0x1A, 0x3A, 0x12, 0x32};
    Bytes c(4);
    for (int i = 0; i < 4; i++) {
        if (a < 16)
            c[i] = static_cast<uint8_t>((a == 6 ? 7 : a) + s1[i]);
        else if (a < 24)
            c[i] = static_cast<uint8_t>(s2[i] + (b & 7) + (a == 22 && i < 2 ? 1 : 0));
        else if (a < 30)
            c[i] = static_cast<uint8_t>(s3[i] + (b & 7));
    }
    if (a == 30) c = {0x21, 0x41, 0x18, 0x38};
    if (a == 31) c = {0x21, 0x41, 0x19, 0x39};
    return c;
}

TEST_F(SymaX, FlyingChannelsFollowTheAddress) {
    // Fixed IDs whose first address byte falls in each range (22 and 6 too).
    std::vector<int32_t> ids;
    bool seen[32] = {};
    for (int32_t id = 1; id < 4000 && ids.size() < 32; id++) {
        const uint8_t a = expected_address(id)[0] & 0x1F;
        if (!seen[a]) {
            seen[a] = true;
            ids.push_back(id);
        }
    }
    ASSERT_TRUE(seen[22] && seen[6] && seen[30] && seen[31]);
    for (int32_t id : ids) {
        const uint8_t b = expected_address(id)[0];
        Start(false, id);
        Bind();
        Transactions log;
        h.RunPackets(8, CHIP, &log);
        const Bytes c = expected_channels(b);
        const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
        ASSERT_EQ(rf.size(), 8u);
        for (size_t i = 0; i < 8; i++)
            EXPECT_EQ(rf[i], Bytes{c[i / 2]}) << "byte " << int(b) << " packet " << i;
    }
    // The worked case: 0x16 (a = 22) gives 0x31, 0x11, 0x48, 0x28.
    EXPECT_EQ(expected_channels(0x16), (Bytes{0x31, 0x11, 0x48, 0x28}));
}

TEST_F(SymaX, SendOrderAndPowerChange) {
    Start();
    Bind();
    const auto t = OfChip(h.RunCallback(), CHIP);
    Bytes first;
    for (const auto& x : t) first.push_back(Sent(x)[0]);
    // STATUS, CONFIG, RF_CH, flush, payload.
    EXPECT_EQ(first, (Bytes{0x27, 0x20, 0x25, 0xE1, 0xA0}));
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_00_CONFIG), (std::vector<Bytes>{{0x2E}}));
    Model.tx_power = static_cast<TxPower>(6);
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP), (std::vector<Bytes>{{0x27}}));
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
}

TEST_F(SymaX, ChannelsBeyondTheModelCountAreOff) {
    Start(false, FIXED_ID, 5);
    Bind();
    Channels[5] = 10000;  // channel 6, not carried
    Channels[2] = 10000;
    const Bytes p = h.NextPacket(CHIP);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[6] & 0x40, 0);
    // A damaged count above the maximum reads at most nine channels.
    Start(false, FIXED_ID, 16);
    Bind();
    Channels[5] = 10000;
    EXPECT_EQ(h.NextPacket(CHIP)[6] & 0x40, 0x40);
}
}  // namespace
