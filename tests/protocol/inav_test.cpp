// The iNAV protocol from what it writes to the nRF24L01 and what it makes of
// scripted acknowledgement payloads: address and options, binding, whitened
// data packets, hopping, link quality and the telemetry frames.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/inav_telemetry.h"
#include "protocol/interface.h"
#include "protocol/nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int32_t FIXED_ID = 0x123456;
const Bytes BIND_ADDR = {0x4B, 0x5C, 0x6D, 0x7E, 0x8F};

// w from 0x6B; per bit m = 0x01 .. 0x80: when bit 7 of w, w ^= 0x11 and the
// byte ^= m; then w <<= 1.
Bytes whiten(Bytes b) {
    uint8_t w = 0x6B;
    for (auto& x : b)
        for (int k = 0; k < 8; k++) {
            if (w & 0x80) {
                w ^= 0x11;
                x ^= static_cast<uint8_t>(1 << k);
            }
            w = static_cast<uint8_t>(w << 1);
        }
    return b;
}

// Bytes drawn from the generator: low byte, then rand32_r(s, i); bytes 1 and 3
// without bit 7; 0xD2 last.
Bytes address(int32_t fixed_id) {
    uint32_t s = generator(fixed_id);
    Bytes a;
    for (int i = 0; i < 4; i++) {
        a.push_back(byte_of(s, 0));
        rand32_r(&s, static_cast<uint8_t>(i));
    }
    a[1] &= 0x7F;
    a[3] &= 0x7F;
    a.push_back(0xD2);
    return a;
}

Bytes le32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {byte_of(u, 0), byte_of(u, 1), byte_of(u, 2), byte_of(u, 3)};
}

class Inav : public TwoWayTest {
protected:
    Bytes addr = address(FIXED_ID);
    Bytes Hops() const {
        Bytes r;
        for (int i = 0; i < 4; i++) r.push_back(static_cast<uint8_t>((addr[0] & 7) + 0x10 + 12 * i));
        return r;
    }
    void Start(int32_t fixed_id = FIXED_ID) {
        Prepare(PROTOCOL_INAV, fixed_id, 16);
        addr = address(fixed_id);
        Launch(INAV_Cmds);
    }
    // Through binding without an acknowledgement: four bind packets.
    void Bind() {
        Call(1);
        for (int i = 0; i < 5; i++) Call(4000);
    }
    // The next data packet, de-whitened.
    Bytes Data(Transactions* log = nullptr) {
        auto t = Call(4000);
        if (log) *log = t;
        return whiten(SentPackets(t, CHIP).at(0));
    }
    void Ack(const Bytes& plain) { AckPayload(whiten(plain)); }
};

TEST_F(Inav, CommandsBeforeAndAfterTheFirstStart) {
    EXPECT_EQ(INAV_Cmds(CMD_DEFAULT_NUM_CHANNELS), 16);
    // Sixteen before the first start too: a count of 0 would make the model
    // page show one channel and cut the model's count when it is edited.
    EXPECT_EQ(INAV_Cmds(CMD_NUM_CHANNELS), 16);
    EXPECT_EQ(INAV_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(INAV_Cmds(CMD_CURRENT_ID), 0);
    EXPECT_EQ(INAV_Cmds(CMD_TELEMETRY_TYPE), TELEM_DSM);
    EXPECT_EQ(INAV_Cmds(CMD_TELEMETRY_STATE), 1);
    Model.protocol_opts[0] = 1;
    EXPECT_EQ(INAV_Cmds(CMD_TELEMETRY_STATE), 0);
    Start();
    EXPECT_EQ(INAV_Cmds(CMD_NUM_CHANNELS), 16);
    const auto opts = PROTO_OptionsFrom(INAV_Cmds(CMD_GET_OPTIONS));
    EXPECT_STREQ(opts[4], "RxTx Addr1");
}

TEST_F(Inav, ChipSetUpAndTheAddressInTheOptions) {
    Model.fixed_id = FIXED_ID;
    INAV_Cmds(CMD_BIND);
    const auto log = h.Take();
    const std::vector<RegWrite> expected = {
        {0x00, {0x0E}}, {0x01, {0x01}},    {0x02, {0x01}},    {0x03, {0x03}},
        {0x04, {0x91}}, {0x05, {0x4C}},    {0x06, {0x27}},    {0x06, {0x21}},  // 250 kbit/s, power 0
        {0x07, {0x70}}, {0x0A, BIND_ADDR}, {0x10, BIND_ADDR}, {0x1C, {0x01}},
        {0x1D, {0x06}}, {0x07, {0x70}},    {0x00, {0x0E}},  // transmit mode
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(Model.protocol_opts[1], static_cast<int16_t>(addr[0] | addr[1] << 8));
    EXPECT_EQ(Model.protocol_opts[2], static_cast<int16_t>(addr[2] | addr[3] << 8));
    EXPECT_EQ(PROTOCOL_Binding(), 17);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    // Fixed ID 0: the generator's start value alone.
    Start(0);
    EXPECT_EQ(Model.protocol_opts[1], static_cast<int16_t>(addr[0] | addr[1] << 8));
    EXPECT_NE(address(0), address(FIXED_ID));
}

TEST_F(Inav, FourBindPacketsOnTheBindChannelThenData) {
    Start();
    Call(1);
    Bytes bind = {0xAD, 0xC9, addr[0], addr[1], addr[2], addr[3], addr[4], 4, 16, 16, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        const auto t = Call(4000);
        EXPECT_TRUE(WritesOf(t, CHIP, 0x05).empty()) << i;
        EXPECT_EQ(WritesOf(t, CHIP, 0x07), std::vector<Bytes>{{0x10}});
        EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{whiten(bind)}) << i;
    }
    const auto t = Call(4000);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{Hops()[0]}});
    EXPECT_EQ(WritesOf(t, CHIP, 0x10), std::vector<Bytes>{addr});
}

TEST_F(Inav, AcknowledgedBindEndsEarly) {
    Start();
    Call(1);
    Call(4000);
    Ack({1, 2, 3});
    EXPECT_TRUE(SentPackets(Call(4000), CHIP).empty());
    status(h, ST_IDLE);
    EXPECT_EQ(WritesOf(Call(4000), CHIP, 0x10), std::vector<Bytes>{addr});
}

TEST_F(Inav, DataPacketChannels) {
    Start();
    Bind();
    // c = v * 500 / 10000 + 500 with v limited: -150 % 0, -100 % 0, 0 % 500,
    // +50 % 750, +100 % 1000, +150 % 1000; byte c / 4, low bits packed.
    Channels[0] = -15000;
    Channels[1] = 5000;   // 750: 187, low 2
    Channels[2] = 0;      // 500: 125, low 0
    Channels[3] = 10000;  // 1000: 250, low 0
    Channels[4] = 0;      // mode 1
    Channels[5] = 1;
    Channels[6] = 15000;  // 1000 / 4 = 250 in byte 14
    Channels[7] = -10000;
    Channels[8] = 1;  // 500: 125
    Channels[9] = 0;
    Channels[10] = -5000;   // 250: 62, low 2
    Channels[11] = 3;       // 3 * 500 / 10000 = 0 -> 500
    Channels[12] = -10000;  // not carried
    const Bytes p = Data();
    const Bytes expected = {0,   0,   0,  187, 125,       250, 0x02 << 2, 1, 0x01 | 0x02 | 0x10,
                            125, 125, 62, 125, 0x02 << 4, 250, 0};
    EXPECT_EQ(p, expected);
    struct Mode {
        int32_t v;
        uint8_t mode;
    };
    for (const Mode m : {Mode{1, 2}, Mode{0, 1}, Mode{-1, 0}}) {
        Channels[4] = m.v;
        EXPECT_EQ(Data()[7], m.mode) << m.v;
    }
    for (auto& c : Channels) c = 0;
    Channels[9] = 1;  // channel 10 -> 0x08
    EXPECT_EQ(Data()[8], 0x08);
}

TEST_F(Inav, HopsOverFourChannels) {
    Start();
    Bind();
    const Bytes hops = Hops();
    for (int k = 0; k < 8; k++) {
        Transactions t;
        Data(&t);
        // The telemetry step rewrites the current channel, the send moves on.
        EXPECT_EQ(WritesOf(t, CHIP, 0x05), (std::vector<Bytes>{{hops[k % 4]}, {hops[(k + 1) % 4]}})) << k;
    }
}

TEST_F(Inav, LinkQualitySkipsTheFirstCallThenCountsLostPackets) {
    Start();
    Bind();
    h.SetRegister(CHIP, 0x08, 0x00);
    Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = 77;
    Data();  // nothing counted yet: the value stays
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 77);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_FRAMELOSS));
    Data();  // 1 sent, 0 lost
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 100);
    h.SetRegister(CHIP, 0x08, 0x10);  // one lost
    Data();                           // 2 sent, 1 lost
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 50);
    h.SetRegister(CHIP, 0x08, 0xF0);  // more lost than sent: not below 0
    Data();
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 0);
}

TEST_F(Inav, TelemetryFramesFromAcknowledgementPayloads) {
    Start();
    Bind();
    // GPS beyond what 32-bit products hold: 150 000 000 microdegrees north,
    // -170 000 000 east, altitude 300 000 000 cm.
    Bytes g = {0, 0, 'G'};
    for (auto b : le32(150000000)) g.push_back(b);
    for (auto b : le32(-170000000)) g.push_back(b);
    g.push_back(12);  // speed
    for (auto b : le32(300000000)) g.push_back(b);
    g.push_back(40);  // satellites x 4
    Ack(g);
    Data();  // the payload is read after this call's decode
    status(h, ST_IDLE);
    Data();
    EXPECT_EQ(Telemetry.latitude, 540000000);  // x 18 / 5
    EXPECT_EQ(Telemetry.longitude, -612000000);
    EXPECT_EQ(Telemetry.velocity, 12000);
    EXPECT_EQ(Telemetry.altitude, INT32_MAX);  // 3e9 mm does not fit: saturated
    EXPECT_EQ(Telemetry.satcount, 10);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_SATCOUNT));

    Ack({0, 0, 'A', 0xFE, 0xFF, 0x05, 0x00, 0x10, 0x0E});
    Data();
    status(h, ST_IDLE);
    Data();
    EXPECT_EQ(Telemetry.heading, 0x0E10);
    EXPECT_EQ(Telemetry.value[3], -2);
    EXPECT_EQ(Telemetry.value[4], 5);
    EXPECT_EQ(Telemetry.value[6], 0x0E10);

    Ack({0, 0, 'S', 0x34, 0x12, 0xCD, 0xAB, 0, 99});
    Data();
    status(h, ST_IDLE);
    Data();
    EXPECT_EQ(Telemetry.value[8], 0x1234);
    EXPECT_EQ(Telemetry.value[11], 0xABCD);
    EXPECT_EQ(Telemetry.value[20], 99);
    // The held payload is decoded again on every call.
    Telemetry.value[20] = 0;
    Data();
    EXPECT_EQ(Telemetry.value[20], 99);
}

TEST_F(Inav, OversizedWidthIsDroppedAndThePayloadKept) {
    Start();
    Bind();
    Ack({0, 0, 'S', 1, 0, 0, 0, 0, 42});
    Data();
    status(h, ST_ACKED);
    h.QueueRead(CHIP, 0x60, {40});
    h.QueueRead(CHIP, 0x61, Bytes(40, 0x00));
    Data();
    status(h, ST_IDLE);
    Telemetry.value[20] = 0;
    Data();
    EXPECT_EQ(Telemetry.value[20], 42);
    EXPECT_EQ(h.Pending(CHIP, 0x61), 40u);  // nothing of it was read
}

// The echoing bus reports a width of 0xFF: every answer is dropped.
TEST_F(Inav, EchoingBusRunsWithoutPayloads) {
    h.Reset(0, 16);
    INAV_Cmds(CMD_INIT);
    for (int i = 0; i < 20; i++) h.RunCallback();
    EXPECT_EQ(Telemetry.value[20], 0);
    EXPECT_EQ(Telemetry.latitude, 0);
}

TEST(InavDecoder, TruncatedAndUnknownFramesChangeNothing) {
    TELEMETRY_Reset();
    INAV_UpdateTelemetry(Bytes{0, 0, 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});  // 16 < 17
    INAV_UpdateTelemetry(Bytes{0, 0, 'A', 1, 2, 3, 4, 5});
    INAV_UpdateTelemetry(Bytes{0, 0, 'S'});
    INAV_UpdateTelemetry(Bytes{0, 0});
    INAV_UpdateTelemetry(Bytes(32, 'X'));
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    // Whitening is its own inverse.
    Bytes b = {1, 2, 3, 250};
    INAV_Whiten(b);
    EXPECT_EQ(b, whiten({1, 2, 3, 250}));
    INAV_Whiten(b);
    EXPECT_EQ(b, (Bytes{1, 2, 3, 250}));
}
}  // namespace
