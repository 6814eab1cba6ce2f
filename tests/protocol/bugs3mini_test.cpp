// The Bugs3Mini protocol from its XN297 frames and scripted answers: identity
// sets, the bind packet, learning the receiver id, the data address, sticks,
// arming, hopping and the telemetry decoder.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/bugs3mini_telemetry.h"
#include "protocol/interface.h"
#include "protocol/xn297.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int32_t FIXED_ID = 0x123456;
constexpr int OPT_FORMAT = 0, OPT_RX_ID = 1;
// XN297 whitening, the first bytes.
constexpr uint8_t S[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE,
                         0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5,
                         0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24};
struct Set {
    uint8_t txid[3], hash, chans[15];
};
constexpr Set SETS[4] = {
    {{0xA8, 0xE6, 0x32}, 0x6C, {34, 47, 58, 20, 32, 45, 56, 24, 38, 50, 17, 29, 41, 53, 23}},
    {{0xDD, 0xAB, 0xFD}, 0x9E, {61, 52, 43, 34, 25, 64, 55, 46, 37, 28, 58, 49, 40, 31, 22}},
    {{0x90, 0x9E, 0x4A}, 0x3D, {18, 32, 47, 26, 40, 56, 20, 35, 50, 28, 44, 59, 23, 38, 52}},
    {{0x20, 0x28, 0xBA}, 0xB3, {19, 37, 55, 31, 49, 23, 40, 58, 28, 46, 34, 51, 25, 43, 61}},
};
constexpr uint8_t BIND_CHANS[15] = {26, 35, 44, 53, 62, 23, 32, 41, 50, 59, 20, 29, 38, 47, 56};

// A 5-byte-address XN297 frame: address last byte first, then the payload,
// each byte bit-reversed and whitened, then the CRC.
Bytes frame_address(const Bytes& f) {
    Bytes a(5);
    for (int i = 0; i < 5; i++) a[4 - i] = f[i] ^ S[i];
    return a;
}
Bytes frame_payload(const Bytes& f) {
    Bytes p;
    for (size_t i = 5; i + 2 < f.size(); i++) p.push_back(bit_reverse(f[i] ^ S[i]));
    return p;
}
// What the chip must hold for XN297_ReadPayload to decode `plain`.
Bytes on_chip(const Bytes& plain) {
    Bytes r;
    for (size_t i = 0; i < plain.size(); i++) r.push_back(bit_reverse(plain[i]) ^ S[5 + i]);
    return r;
}
uint8_t xor_check(const Bytes& p) {
    uint8_t c = 0x6D;
    for (int i = 1; i < 24; i++) c ^= p[i];
    return c;
}
Bytes data_answer(uint8_t rssi, uint8_t bits) {
    Bytes a = {0, 0x12, 0x34, rssi, 0, 0, 0, 0, 0, 0, 0, bits};
    uint8_t s = 0x6D;
    for (int i = 1; i < 12; i++) s = static_cast<uint8_t>(s + a[i]);
    a[0] = s;
    return a;
}

class Bugs3Mini : public TwoWayTest {
protected:
    const Set* set = nullptr;
    void Start(bool bind, int32_t fixed_id = FIXED_ID, int16_t rx_id = 0x1234, int16_t format = 0) {
        Prepare(PROTOCOL_BUGS3MINI, fixed_id, 10);
        Model.protocol_opts[OPT_FORMAT] = format;
        Model.protocol_opts[OPT_RX_ID] = rx_id;
        set = &SETS[generator(fixed_id) & 3];
        Launch(BUGS3MINI_Cmds, bind ? CMD_BIND : CMD_INIT);
    }
    // One data packet and its listen window.
    Bytes Frame(Transactions* log = nullptr) {
        auto t = Call(2000);
        if (log) *log = t;
        Call(4840);
        return LastPacket(t);
    }
    Bytes Data() { return frame_payload(Frame()); }
};

TEST_F(Bugs3Mini, Commands) {
    Model.num_channels = 16;
    EXPECT_EQ(BUGS3MINI_Cmds(CMD_NUM_CHANNELS), 10);
    EXPECT_EQ(BUGS3MINI_Cmds(CMD_DEFAULT_NUM_CHANNELS), 10);
    EXPECT_EQ(BUGS3MINI_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(BUGS3MINI_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(BUGS3MINI_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    const auto opts = PROTO_OptionsFrom(BUGS3MINI_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Format");
    EXPECT_STREQ(opts[4], "RX Id");
    EXPECT_STREQ(opts[7], "1");
}

TEST_F(Bugs3Mini, BindPacketsOnTheBindAddressUntilAnAnswer) {
    Start(true);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    for (int i = 0; i < 4; i++) {
        Transactions t;
        const Bytes f = Frame(&t);
        EXPECT_EQ(frame_address(f), (Bytes{'m', 'j', 'x', 'R', 'C'}));
        Bytes expect = {0,
                        set->txid[0],
                        set->txid[1],
                        set->txid[2],
                        0x00,
                        0x7D,
                        0x7D,
                        0x7D,
                        0x20,
                        0x20,
                        0x20,
                        0x40,
                        static_cast<uint8_t>(i % 2 ? 0x00 : 0x40),
                        0x60};
        expect.resize(24, 0);
        expect[0] = xor_check(expect);
        EXPECT_EQ(frame_payload(f), expect) << i;
        // The channel moves with every second packet only.
        const auto rf = WritesOf(t, CHIP, 0x05);
        if (i % 2)
            EXPECT_EQ(rf, std::vector<Bytes>{{BIND_CHANS[(i + 1) / 2]}}) << i;
        else
            EXPECT_TRUE(rf.empty()) << i;
    }
    // The answer names the receiver: stored as "RX Id", data follows on the
    // address computed from it.
    status(h, ST_RX);
    Bytes ans(16, 0);
    ans[1] = 0x12;
    ans[2] = 0x34;
    h.QueueRead(CHIP, 0x61, on_chip(ans));
    Model.protocol_opts[OPT_RX_ID] = 0;
    EXPECT_TRUE(SentPackets(Call(6840), CHIP).empty());
    EXPECT_EQ(Model.protocol_opts[OPT_RX_ID], 0x1234);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    status(h, ST_IDLE);
    // 0x1234: h 0x12, l 0x34; 7(j>>1) + 8((j+1)>>1) + start - h = l first
    // holds for i = 10 (start 55), j = 2: 55 + 15 - 0x12 = 0x34; tail 0x3D5A.
    EXPECT_EQ(frame_address(Frame()), (Bytes{0x12, set->hash, 0x34, 0x3D, 0x5A}));
}

TEST_F(Bugs3Mini, AddressOfReceiverIdZero) {
    // h = l = 0: substitutes 0x52 and 0x66; i = 0, j = 0 matches, tail 0x2D9E.
    Start(false, FIXED_ID, 0);
    EXPECT_EQ(frame_address(Frame()), (Bytes{0x52, set->hash, 0x66, 0x2D, 0x9E}));
}

TEST_F(Bugs3Mini, IdentitySetFromTheFixedId) {
    for (int32_t id : {FIXED_ID, 0, 1, 2, 3}) {
        Start(false, id);
        const Bytes p = Data();
        EXPECT_EQ((Bytes{p[1], p[2], p[3]}), (Bytes{set->txid[0], set->txid[1], set->txid[2]})) << id;
    }
}

TEST_F(Bugs3Mini, DataPacketSticksWhenArmed) {
    struct Case {
        int32_t v;
        uint8_t t2, r2, e2, a2, b8, b9, b10, b11;
    };
    // A 500 -> 0, E 0 -> 500, T 0 -> 500, R 500 -> 0 (limited to +-100 %);
    // bytes 4-7 halves; 8-10 (x / 10 + 7) | x << 7; 11 T << 7 | 0x40.
    // clang-format off
    const Case cases[] = {
        {-15000, 0, 250, 0, 250, 57, 7, 57, 0x40},        // A 500, E 0, T 0, R 500
        {-10000, 0, 250, 0, 250, 57, 7, 57, 0x40},
        {0, 125, 125, 125, 125, 32, 32, 32, 0x40},        // 250 each
        {5000, 187, 62, 187, 62, 0x93, 0xAC, 0x93, 0xC0},  // A 125, E 375, T 375, R 125
        {10000, 250, 0, 250, 0, 7, 57, 7, 0x40},
        {15000, 250, 0, 250, 0, 7, 57, 7, 0x40},
    };
    // clang-format on
    Start(false);
    Channels[4] = 10000;  // armed: switched on after the start
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = Data();
        EXPECT_EQ((Bytes{p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]}),
                  (Bytes{c.t2, c.r2, c.e2, c.a2, c.b8, c.b9, c.b10, c.b11}))
            << c.v;
        EXPECT_EQ(p[13], 0x60);  // 0x20 from the start, 0x40 toggled by arming
        EXPECT_EQ(p[0], xor_check(p));
    }
}

TEST_F(Bugs3Mini, SwitchBits) {
    Start(false, FIXED_ID, 0x1234, 1);  // "Bugs 3H"
    Channels[5] = Channels[6] = Channels[7] = Channels[8] = Channels[9] = 1;
    Bytes p = Data();
    EXPECT_EQ(p[12], 0x84 | 0x40 | 0x01 | 0x02 | 0x08);
    EXPECT_EQ(p[13], 0x20 | 0x80 | 0x04);
    Start(false, FIXED_ID, 0x1234, 0);
    Channels[9] = 1;
    p = Data();
    EXPECT_EQ(p[13], 0x20 | 0x02);
    EXPECT_EQ(Data()[12], 0x84);  // the toggle bit flips
}

TEST_F(Bugs3Mini, ArmSwitchOnAtStartKeepsThrottleAtZero) {
    Start(false);
    Channels[4] = 10000;
    h.Reset(0, 10);
    Model.fixed_id = FIXED_ID;
    Model.protocol_opts[OPT_RX_ID] = 0x1234;
    for (auto& c : Channels) c = 10000;  // throttle and arm switch up at the start
    status(h, ST_IDLE);
    BUGS3MINI_Cmds(CMD_INIT);
    Bytes p = Data();
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[13] & 0x60, 0x20);
    Channels[4] = 0;  // disarm: 0x20 toggles
    p = Data();
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[13] & 0x60, 0x00);
    Channels[4] = 1;  // arm: 0x40 toggles, throttle passes
    p = Data();
    EXPECT_EQ(p[4], 250);
    EXPECT_EQ(p[13] & 0x60, 0x40);
}

TEST_F(Bugs3Mini, DataHopsEverySecondPacket) {
    Start(false);
    for (int i = 0; i < 32; i++) {
        Transactions t;
        Frame(&t);
        const auto rf = WritesOf(t, CHIP, 0x05);
        if (i % 2)
            EXPECT_EQ(rf, std::vector<Bytes>{{set->chans[((i + 1) / 2) % 15]}}) << i;
        else
            EXPECT_TRUE(rf.empty()) << i;
    }
}

TEST_F(Bugs3Mini, TelemetryFromDataAnswers) {
    Start(false);
    status(h, ST_RX);
    h.QueueRead(CHIP, 0x61, on_chip(data_answer(77, 0x80)));
    Call(2000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 77);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 840);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    // A broken check changes nothing.
    Bytes bad = data_answer(12, 0x00);
    bad[0] ^= 1;
    Call(4840);
    h.QueueRead(CHIP, 0x61, on_chip(bad));
    Call(2000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 77);
}

TEST(Bugs3MiniDecoder, BatteryBitsPerFormatAndBadAnswers) {
    struct Case {
        Bugs3MiniFormat f;
        uint8_t bits;
        int32_t volt;
    };
    const Case cases[] = {
        {Bugs3MiniFormat::Mini, 0x80, 840}, {Bugs3MiniFormat::Mini, 0xC0, 840},
        {Bugs3MiniFormat::Mini, 0x40, 710}, {Bugs3MiniFormat::Mini, 0x00, 640},
        {Bugs3MiniFormat::H3, 0x40, 710},   {Bugs3MiniFormat::H3, 0xC0, 710},
        {Bugs3MiniFormat::H3, 0x80, 640},   {Bugs3MiniFormat::H3, 0x00, 840},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        EXPECT_TRUE(BUGS3MINI_UpdateTelemetry(data_answer(5, c.bits), c.f));
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], c.volt) << int(c.bits);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 5);
    }
    TELEMETRY_Reset();
    const Bytes ok = data_answer(5, 0);
    EXPECT_FALSE(BUGS3MINI_UpdateTelemetry(Bytes(ok.begin(), ok.begin() + 11), Bugs3MiniFormat::Mini));
    Bytes oversized = ok;
    oversized.resize(40, 0x55);
    EXPECT_TRUE(BUGS3MINI_UpdateTelemetry(oversized, Bugs3MiniFormat::Mini));
    TELEMETRY_Reset();
    EXPECT_FALSE(BUGS3MINI_UpdateTelemetry(Bytes(12, 0xFF), Bugs3MiniFormat::Mini));
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
}
}  // namespace
