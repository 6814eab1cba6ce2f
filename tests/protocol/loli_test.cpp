// The LOLI protocol from what it writes to the nRF24L01 and what it makes of
// scripted receiver packets: identity and hops, binding until "OK", the
// failsafe and configuration bursts, channel packets, receive windows and
// telemetry.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/interface.h"
#include "protocol/loli_telemetry.h"
#include "protocol/nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int32_t FIXED_ID = 0x123456;
// The emulated processor's serial number (no transmitter id set).
constexpr uint8_t SERIAL[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

struct Ident {
    Bytes addr, hops;
};
Ident ident(int32_t fixed_id) {
    uint32_t s = 0xB2C54A2F;
    for (uint8_t b : SERIAL) rand32_r(&s, b);
    if (fixed_id)
        for (int i = 0; i < 4; i++) rand32_r(&s, byte_of(static_cast<uint32_t>(fixed_id), i));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    Ident r;
    r.addr = {byte_of(s, 3), static_cast<uint8_t>(byte_of(s, 2) % 48), byte_of(s, 1), byte_of(s, 0)};
    rand32_r(&s, 0);
    r.addr.push_back(byte_of(s, 3));
    for (int i = 0; i < 5; i++) {
        rand32_r(&s, 0);
        uint8_t ch = static_cast<uint8_t>(17 * i + s % 18);
        if (ch == 33) ch = 34;
        r.hops.push_back(ch);
    }
    return r;
}
// Four 10-bit values, most significant bit first, into five bytes.
void pack(const uint16_t* v, uint8_t* o) {
    o[0] = static_cast<uint8_t>(v[0] >> 2);
    o[1] = static_cast<uint8_t>(v[0] << 6 | v[1] >> 4);
    o[2] = static_cast<uint8_t>(v[1] << 4 | v[2] >> 6);
    o[3] = static_cast<uint8_t>(v[2] << 2 | v[3] >> 8);
    o[4] = static_cast<uint8_t>(v[3]);
}
Bytes packet(uint8_t head, const uint16_t (&v)[8]) {
    Bytes p(11);
    p[0] = head;
    pack(v, &p[1]);
    pack(v + 4, &p[6]);
    return p;
}

class Loli : public TwoWayTest {
protected:
    Ident id = ident(FIXED_ID);
    void Start(bool bind, int32_t fixed_id = FIXED_ID) {
        Prepare(PROTOCOL_LOLI, fixed_id, 8);
        id = ident(fixed_id);
        Launch(LOLI_Cmds, bind ? CMD_BIND : CMD_INIT);
    }
    // Past the configuration burst of a start: ten packets.
    void SkipConfig() {
        Call(1);
        for (int i = 0; i < 10; i++) Call(20000);
    }
    // One channel packet and its window.
    Bytes Channel(Transactions* log = nullptr) {
        auto t = Call(2000);
        if (log) *log = t;
        Call(18000);
        return SentPackets(t, CHIP).at(0);
    }
};

TEST_F(Loli, CommandsAndChipSetUp) {
    Model.num_channels = 16;
    EXPECT_EQ(LOLI_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(LOLI_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(LOLI_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(LOLI_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(LOLI_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    EXPECT_EQ(LOLI_Cmds(CMD_SET_OPTIONS), 0);
    const auto opts = PROTO_OptionsFrom(LOLI_Cmds(CMD_GET_OPTIONS));
    EXPECT_STREQ(opts[0], "Chan 1");
    EXPECT_STREQ(opts[4], "PPM");
    Model.fixed_id = FIXED_ID;
    LOLI_Cmds(CMD_INIT);
    const auto log = h.Take();
    const std::vector<RegWrite> expected = {
        {0x07, {0x70}}, {0x01, {0x00}},  {0x02, {0x01}},  {0x04, {0x00}},
        {0x11, {11}},   {0x06, {0x27}},  {0x06, {0x21}},  // 250 kbit/s, power 0
        {0x07, {0x70}}, {0x00, {0x0E}},                   // transmit mode
        {0x00, {0x0A}}, {0x0A, id.addr}, {0x10, id.addr},
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    EXPECT_EQ(LOLI_Cmds(CMD_CURRENT_ID), FIXED_ID);
}

TEST_F(Loli, BindPacketUntilTheReceiverSaysOk) {
    for (int32_t fid : {FIXED_ID, 0}) {
        Start(true, fid);
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        LOLI_Cmds(CMD_BIND);  // again, to see its set-up: the bind address "LOVE!"
        EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x10), (std::vector<Bytes>{{0x4C, 0x4F, 0x56, 0x45, 0x21}}));
        auto t = Call(2000);
        EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{33}});
        Bytes expect = {0xA0};
        expect.insert(expect.end(), id.hops.begin(), id.hops.end());
        expect.insert(expect.end(), id.addr.begin(), id.addr.end());
        EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{expect}) << fid;
        for (uint8_t ch : id.hops) EXPECT_NE(ch, 33);
        t = Call(1);  // receive switch
        EXPECT_EQ(WritesOf(t, CHIP, 0x00).back(), Bytes{0x3B});
        // 51 waits of 1 ms without "OK", then the bind packet again.
        for (int i = 0; i < 51; i++) Call(1000);
        EXPECT_EQ(SentPackets(Call(2000), CHIP).size(), 1u);
    }
    // A packet without "OK" counts as no answer; "OK" ends binding.
    Call(1);
    status(h, ST_RX);
    h.QueueRead(CHIP, 0x61, Bytes{'O', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Call(1000);
    h.QueueRead(CHIP, 0x61, Bytes{'O', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const auto ok = Call(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(ok, CHIP, 0x10), std::vector<Bytes>{id.addr});
    EXPECT_EQ(WritesOf(ok, CHIP, 0x0A), std::vector<Bytes>{id.addr});
}

// After a start: eleven failsafe packets (the failsafe check starts from 0),
// then ten configuration packets, then channels every 20 ms.
TEST_F(Loli, StartSendsFailsafeThenConfigurationThenChannels) {
    Start(false);
    Model.limits[0].failsafe = -100;
    Model.limits[1].failsafe = 100;
    Model.limits[2].failsafe = 50;    // (50 + 100) * 1023 / 200 = 767
    Model.limits[7].failsafe = -120;  // beyond the range: as -100
    EXPECT_EQ(SentPackets(Call(1), CHIP).size(), 0u);
    const Bytes fs = packet(0xA0, {0, 1023, 767, 511, 511, 511, 511, 0});
    for (int i = 0; i < 11; i++) EXPECT_EQ(SentPackets(Call(20000), CHIP), std::vector<Bytes>{fs}) << i;
    Call(1);  // the failsafe check now holds; configuration next
    for (int i = 0; i < 10; i++) {
        const Bytes p = SentPackets(Call(20000), CHIP).at(0);
        EXPECT_EQ(p[0], 0xA2);
        EXPECT_EQ((Bytes{p[1], p[2]}), (Bytes{0, 0}));
        // Bytes 3-10 are what the buffer held: the failsafe packet's.
        EXPECT_EQ(Bytes(p.begin() + 3, p.end()), Bytes(fs.begin() + 3, fs.end()));
    }
    EXPECT_EQ(SentPackets(Call(2000), CHIP).at(0)[0], 0xA1);
    // A changed option sends ten configuration packets before the next channels.
    Call(18000);
    LOLI_Cmds(CMD_SET_OPTIONS);
    Call(1);
    for (int i = 0; i < 10; i++) EXPECT_EQ(SentPackets(Call(20000), CHIP).at(0)[0], 0xA2);
    EXPECT_EQ(SentPackets(Call(2000), CHIP).at(0)[0], 0xA1);
}

TEST_F(Loli, ChannelPacketAndHops) {
    Start(false);
    SkipConfig();
    // 0 + (v + 10000) * 1023 / 20000 with v limited to +-100 %.
    const int32_t v[8] = {-15000, -10000, 0, 5000, 10000, 15000, -5000, 1};
    for (int i = 0; i < 8; i++) Channels[i] = v[i];
    Transactions t;
    const Bytes p = Channel(&t);
    EXPECT_EQ(p, packet(0xA1, {0, 0, 511, 767, 1023, 1023, 255, 511}));
    // The configuration burst used hops 1,2,3,4,0,1,2,3,4,0; this is hop 1.
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.hops[1]}});
    for (int k = 2; k < 8; k++) {
        Channel(&t);
        EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.hops[k % 5]}});
    }
}

TEST_F(Loli, OutputConfigurationBytes) {
    struct Case {
        int16_t opts[8];
        uint8_t b1, b2;
    };
    const Case cases[] = {
        {{3, 2, 0, 0, 2, 0, 2, 0}, 0x80 | 0x04 | 0x40 | 0x02, 0x00},  // PPM, not also PWM
        {{2, 0, 0, 0, 0, 0, 0, 0}, 0x08, 0x00},
        {{1, 0, 0, 0, 0, 0, 0, 1}, 0x00, 0x81},
        {{1, 1, 1, 1, 1, 1, 1, 1}, 0x00, 0xFF},
        {{0, 1, 0, 0, 0, 0, 0, 0}, 0x00, 0x40},
    };
    for (const auto& c : cases) {
        Start(false);
        for (int i = 0; i < 8; i++) Model.protocol_opts[i] = c.opts[i];
        Call(1);
        const Bytes p = SentPackets(Call(20000), CHIP).at(0);
        EXPECT_EQ((Bytes{p[0], p[1], p[2]}), (Bytes{0xA2, c.b1, c.b2}));
    }
}

TEST_F(Loli, TelemetryFromTheReceiveWindow) {
    Start(false);
    SkipConfig();
    Call(2000);
    Call(18000);
    status(h, ST_RX);
    h.QueueRead(CHIP, 0x61, Bytes{40, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0, 0});
    Call(2000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 80);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0x0102);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 0x0304);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT2));
}

TEST(LoliDecoder, ShortPacketsChangeNothing) {
    TELEMETRY_Reset();
    LOLI_UpdateTelemetry(Bytes{1, 2, 3, 4});
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    Bytes big(64, 0xFF);
    LOLI_UpdateTelemetry(big);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 510);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0xFFFF);
}
}  // namespace
