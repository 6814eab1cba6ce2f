// The MJXq family from the bytes it writes to the nRF24L01: chip set-up per
// format, the 20 bind packets, the packet with its sticks, trims and each
// format's switch flags, identifiers and channels, the camera bits, hopping
// and timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;  // 1193046: mod 3 = 0, AND 7 = 6
enum Fmt : int16_t { WLH08, X600, X800, H26D, H26WH, E010, PHOENIX };
const Bytes ADDR_77 = {0x6D, 0x6A, 0x77, 0x77, 0x77};
const Bytes ADDR_73 = {0x6D, 0x6A, 0x73, 0x73, 0x73};

bool plain(int16_t f) { return f == H26D || f == H26WH; }

uint8_t sum15(const Bytes& p) {
    uint8_t s = 0;
    for (int i = 0; i < 15; i++) s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// The "WLH08" identifier: the generator, fed the fixed ID when set, four
// rounds; bits 16-23 AND 0xF8, 8-15, 0-7.
Bytes generator_txid(int32_t fixed_id) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    return {static_cast<uint8_t>((s >> 16) & 0xF8), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
}

class MJXq : public ::testing::Test {
protected:
    ProtocolHarness h;
    int16_t fmt = WLH08;

    void Start(int16_t format, int32_t fixed_id = FIXED_ID, int channels = 12) {
        h.Reset(0, channels);
        fmt = format;
        Model.protocol = PROTOCOL_MJXQ;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
    }
    void Init() {
        MJXq_Cmds(CMD_INIT);
        h.Take();
    }
    // Start, then the 20 bind packets and the call that ends binding.
    void StartAndBind(int16_t format, int32_t fixed_id = FIXED_ID, int channels = 12) {
        Start(format, fixed_id, channels);
        Init();
        h.RunCallbacks(22);
    }
    // The packet of the next send, as the receiver reads it.
    Bytes Payload(const Bytes& sent) const { return plain(fmt) ? sent : xn297_expect::payload_of(sent, 16); }
    Bytes Next(Transactions* log = nullptr) { return Payload(h.NextPacket(CHIP, log, 2)); }
};

TEST_F(MJXq, CommandAnswers) {
    EXPECT_EQ(MJXq_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(MJXq_Cmds(CMD_DEFAULT_NUM_CHANNELS), 12);
    EXPECT_EQ(MJXq_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(MJXq_Cmds(CMD_TELEMETRY_STATE), -1);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(MJXq_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(MJXq_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    const char* const expected[] = {"Format", "WLH08", "X600", "X800", "H26D", "H26WH", "E010", "Phoenix"};
    for (int i = 0; i < 8; i++) EXPECT_STREQ(opts[i], expected[i]);
    EXPECT_EQ(opts[8], nullptr);
    EXPECT_EQ(MJXq_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(MJXq, ChipSetUpPlainAndXn297) {
    Start(H26D);
    MJXq_Cmds(CMD_INIT);
    auto log = h.Take();
    const std::vector<RegWrite> plain_writes = {
        {0x07, {0x70}},  {0x00, {0x0E}},  // transmit mode
        {0x10, ADDR_77},                  // the address directly
        {0x07, {0x70}},  {0x01, {0x00}}, {0x02, {0x01}},
        {0x04, {0x00}},  {0x11, {16}},   {0x06, {0x07}},  // 1 Mbit/s
        {0x06, {0x01}},                                   // power 0
        {0x1C, {0x00}},  {0x1D, {0x00}},
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), plain_writes);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);

    // XN297 formats give the chip the XN297 preamble as its address; E010 and
    // Phoenix run at 250 kbit/s.
    Start(E010);
    MJXq_Cmds(CMD_INIT);
    log = h.Take();
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{{0x55, 0x0F, 0x71, 0x0C, 0x00}}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), (std::vector<Bytes>{{0x03}}));
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);
    for (int16_t f : {WLH08, X600, X800, H26WH}) {
        Start(f);
        MJXq_Cmds(CMD_INIT);
        EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00) << f;
    }
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %:
// aileron sign-magnitude 0xFF; elevator 0xFF ^ 0x80 = 0x7F; throttle 0 - 128
// = 0x80; rudder 5000 * 127 / 10000 = 63 = 0x3F; trims from 0x7F (bit 7
// clear: (127 - 0x7F) >> 1 = 0) and 0xFF (0xFF >> 1 = 0x7F).
void set_channels() {
    const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
}

TEST_F(MJXq, BindThenDataPacketsH26d) {
    Start(H26D);
    set_channels();
    Init();
    uint32_t delay = 0;
    EXPECT_TRUE(SentPackets(h.RunCallback(&delay), CHIP).empty());
    EXPECT_EQ(delay, 150u);
    // Identifier F8 4F 1C (row 0 = fixed ID mod 3); byte 14 0xC0 while binding.
    const Bytes bind = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, 0xF8, 0x4F, 0x1C, 0, 0, 0, 0, 0xC0, 0x1F};
    Transactions log;
    for (int i = 0; i < 20; i++) {
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 150u);
        const auto p = SentPackets(t, CHIP);
        ASSERT_EQ(p.size(), 1u) << i;
        EXPECT_EQ(p[0], bind) << i;
        log.insert(log.end(), t.begin(), t.end());
    }
    // Bind channels 54, 62, 70, 46, two packets each, the fourth followed by the first.
    const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
    const uint8_t bind_ch[4] = {54, 62, 70, 46};
    for (size_t i = 0; i < rf.size(); i++) EXPECT_EQ(rf[i], Bytes{bind_ch[(i / 2) % 4]}) << i;
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EXPECT_TRUE(SentPackets(h.RunCallback(&delay), CHIP).empty());
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Data: byte 14 = 0x04 | 0x01 (channel 6 on); sum 0x64.
    const Bytes data = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, 0xF8, 0x4F, 0x1C, 0, 0, 0, 0, 0x05, 0x64};
    Transactions dlog;
    const auto packets = h.RunPackets(8, CHIP, &dlog, 1);
    for (const auto& p : packets) EXPECT_EQ(p, data);
    // Data channels of H26D; the hop step runs on from the 20 bind packets
    // (20 AND 7 = 4), so the third channel comes first.
    const uint8_t data_ch[4] = {50, 62, 66, 78};
    const auto drf = WritesOf(dlog, CHIP, NRF24L01_05_RF_CH);
    ASSERT_EQ(drf.size(), 8u);
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(drf[i], Bytes{data_ch[(i / 2 + 2) % 4]}) << i;
}

TEST_F(MJXq, Xn297FrameOfWlh08) {
    for (int32_t id : {FIXED_ID, 0}) {
        StartAndBind(WLH08, id);
        set_channels();
        const Bytes t = generator_txid(id);
        Bytes p = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, t[0], t[1], t[2], 0, 0, 0, 0, 0x05, 0};
        p[15] = sum15(p);
        Transactions log;
        EXPECT_EQ(h.NextPacket(CHIP, &log, 2), xn297_expect::frame(ADDR_77, p)) << id;
        // Configure with the XN297 CRC, status cleared, flushed, the frame.
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_00_CONFIG), (std::vector<Bytes>{{0x02}}));
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{50}}));  // third channel
    }
}

TEST_F(MJXq, StickAndTrimBytes) {
    struct Case {
        int32_t v;
        uint8_t thr, ele, ele_trim, ail, ail_trim;
    };
    const Case cases[] = {
        {-10000, 0x00, 0x7F, 0x00, 0xFF, 0x7F},
        {-50, 0x7F, 0x00, 0x3F, 0x80, 0x40},  // -0.5 %: sign bit with magnitude 0
        {0, 0x80, 0x80, 0x40, 0x00, 0x3F},
        {10000, 0xFF, 0xFF, 0x7F, 0x7F, 0x00},
        {15000, 0xFF, 0xFF, 0x7F, 0x7F, 0x00},
    };
    StartAndBind(H26D);
    for (const auto& c : cases) {
        Channels[0] = Channels[1] = Channels[2] = c.v;
        const Bytes p = Next();
        EXPECT_EQ((Bytes{p[0], p[2], p[5], p[3], p[6]}), (Bytes{c.thr, c.ele, c.ele_trim, c.ail, c.ail_trim}))
            << c.v;
    }
    // Channel 9 on: both trim bytes 0x40.
    Channels[8] = 1;
    const Bytes p = Next();
    EXPECT_EQ((Bytes{p[5], p[6]}), (Bytes{0x40, 0x40}));
}

TEST_F(MJXq, FormatFlags) {
    struct Case {
        int16_t format;
        bool ch5_negative;  // else every switch channel 5..12 at +100 %
        uint8_t bind10, b10, b11, b14;
    };
    const Case cases[] = {
        {WLH08, false, 0x03, 0x03, 0x00, 0x1D},   {WLH08, true, 0x00, 0x00, 0x00, 0x24},
        {E010, false, 0x03, 0x03, 0x00, 0x1D},    {E010, true, 0x00, 0x00, 0x00, 0x24},
        {PHOENIX, false, 0x03, 0xA3, 0x00, 0x19}, {PHOENIX, true, 0x00, 0x20, 0x00, 0x00},
        {H26WH, true, 0x00, 0x40, 0x00, 0x00},    {X600, false, 0x00, 0x00, 0x01, 0x36},
        {X600, true, 0x02, 0x02, 0x00, 0x02},     {X800, false, 0x11, 0x11, 0x00, 0x1E},
        {X800, true, 0x12, 0x12, 0x00, 0x02},
    };
    for (const auto& c : cases) {
        Start(c.format);
        for (int ch = 4; ch < 12; ch++) Channels[ch] = c.ch5_negative ? 0 : 10000;
        if (c.ch5_negative) Channels[4] = -10000;
        Init();
        h.RunCallbacks(1);
        const Bytes b = Payload(h.NextPacket(CHIP, nullptr, 2));
        EXPECT_EQ(b[10], c.bind10) << c.format;
        EXPECT_EQ(b[14], 0xC0) << c.format;
        h.RunCallbacks(20);
        const Bytes d = Next();
        EXPECT_EQ((Bytes{d[10], d[11], d[14]}), (Bytes{c.b10, c.b11, c.b14}))
            << c.format << " " << c.ch5_negative;
        EXPECT_EQ(d[15], sum15(d)) << c.format;
    }
}

TEST_F(MJXq, PanAndTiltOnlyInHalfOfEvery32Packets) {
    for (int16_t f : {H26D, H26WH}) {
        Start(f);
        Channels[10] = 10000;   // pan right: 0x04
        Channels[11] = -10000;  // tilt down: 0x20
        Init();
        h.RunCallbacks(1);
        // The counter counts every packet, bind packets too: 1..20 while
        // binding, so the first data packet is number 21.
        Bytes seen;
        const auto bind = h.RunPackets(20, CHIP, nullptr, 2);
        for (size_t i = 0; i < bind.size(); i++) {
            const uint8_t n = static_cast<uint8_t>(i + 1);
            EXPECT_EQ(Payload(bind[i])[10] & 0x3C, (n & 0x10) ? 0x24 : 0) << f << " bind " << n;
        }
        h.RunCallbacks(1);
        for (int n = 21; n < 21 + 64; n++) {
            const Bytes d = Next();
            EXPECT_EQ(d[10] & 0x3C, (n & 0x10) ? 0x24 : 0) << f << " packet " << n;
        }
    }
    // Exactly +-50 % is not beyond.
    Start(H26D);
    Channels[10] = 5000;
    Channels[11] = -5000;
    Init();
    h.RunCallbacks(22);
    for (int n = 0; n < 32; n++) EXPECT_EQ(Next()[10] & 0x3C, 0) << n;
}

TEST_F(MJXq, IdentifiersAndDataChannelsByFormat) {
    struct Case {
        int16_t format;
        int32_t fixed_id;
        Bytes txid, channels;
    };
    const Case cases[] = {
        {X600, 1, {0xC8, 0x6E, 0x02}, {0x0A, 0x3C, 0x36, 0x3F}},  // 1 mod 3
        {X800, 5, {0x48, 0x6A, 0x40}, {0x0A, 0x43, 0x36, 0x3F}},  // 5 mod 3 = 2
        {H26D, 3, {0xF8, 0x4F, 0x1C}, {50, 62, 66, 78}},          // row 0, fixed channels
        {H26WH, 7, {0xA4, 0x03, 0x00}, {71, 66, 55, 50}},
        {E010, 9, {0x90, 0x1C, 0x00}, {0x2E, 0x36, 0x3E, 0x46}},            // 9 AND 7 = 1
        {PHOENIX, FIXED_ID, {0xFD, 0x4F, 0x00}, {0x33, 0x3B, 0x43, 0x4B}},  // AND 7 = 6
        {WLH08, 0, generator_txid(0), {18, 34, 50, 66}},
    };
    for (const auto& c : cases) {
        StartAndBind(c.format, c.fixed_id);
        Transactions log;
        Bytes p;
        for (int i = 0; i < 8; i++) p = Payload(h.NextPacket(CHIP, &log, 2));
        EXPECT_EQ(Bytes(p.begin() + 7, p.begin() + 10), c.txid) << c.format;
        const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
        ASSERT_EQ(rf.size(), 8u);
        for (size_t i = 0; i < 8; i++)
            EXPECT_EQ(rf[i], Bytes{c.channels[(i / 2 + 2) % 4]}) << c.format << " " << i;
    }
    // X600 and X800 bind on 10, 53, 66, 61 at the "mjsss" address.
    Start(X600);
    Init();
    h.RunCallbacks(1);
    Transactions log;
    const Bytes f = h.NextPacket(CHIP, &log, 2);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{10}}));
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 5),
              (Bytes{0x73 ^ 0xE3, 0x73 ^ 0xB1, 0x73 ^ 0x4B, 0x6A ^ 0xEA, 0x6D ^ 0x85}));
}

TEST_F(MJXq, PowerChangeAppliedAfterTheNextPacket) {
    StartAndBind(H26D);
    Next();
    Model.tx_power = static_cast<TxPower>(7);
    Transactions log;
    Next(&log);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP), (std::vector<Bytes>{{0x07}}));
    log.clear();
    Next(&log);
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
}

TEST_F(MJXq, ChannelsBeyondTheCountAreOff) {
    // With 8 channels, channel 9 (trims) and 10 (flag) are not carried.
    StartAndBind(WLH08, FIXED_ID, 8);
    Channels[8] = Channels[9] = 10000;
    Bytes d = Next();
    EXPECT_EQ(d[10], 0x00);
    EXPECT_EQ(d[5], 0x40);  // from the centred elevator, not the channel-9 override
    // A damaged count above 16 reads at most 12.
    StartAndBind(WLH08, FIXED_ID, 200);
    Channels[8] = Channels[9] = 10000;
    d = Next();
    EXPECT_EQ(d[10], 0x03);
}
}  // namespace
