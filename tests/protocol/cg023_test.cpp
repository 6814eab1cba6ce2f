// CG023 and YD-829 from the XN297 frames they hand the nRF24L01: one silent
// call, twenty bind packets on channel 45, one silent switch-over call, then
// data on the identifier's channel, all to the one fixed address. The
// identifier is CRC-32 of the fixed ID's four bytes (lowest first): for
// 0x123456 (56 34 12 00) it is 0x94B4B2FD, so txid = (FD & 3F) | 80 = BD,
// B2 and the channel 0xBD - 125 = 64; for 0x34 it is 0x5E0DB0EA, whose
// (EA & 3F) | 80 = AA becomes AB, B0 and channel 171 - 125 = 46.
#include <gtest/gtest.h>

#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;
const Bytes ADDR = {0x26, 0xA8, 0x67, 0x35, 0xCC};
constexpr int FORMAT = 0, DYNTRIM = 1;

struct Format {
    const char* name;
    int16_t value;
    uint32_t period;
    Bytes bind;  // first bind packet, channels at the test positions
};
// Channels 1-6 at -150 -100 0 +50 +100 +150 %: byte 5 ch3 0->255 centred
// = 127 (127.5 truncated); byte 6 ch4 at +50 % > 0: 68 + 120 * 15000 /
// 20000 = 158; byte 7 ch2 187->67 at -100 % = 187; byte 8 ch1 67->187
// limited to -100 % = 67, YD-829 254 - 67 = 187; 20 40 40 with the trims off;
// flags CG023 0x40 | 0x10 (ch5) | 0x01 (ch6) = 0x51, YD-829 0x08 | 0x01 = 0x09.
const Format FORMATS[2] = {
    {"CG023", 0, 8200, {0xAA, 0xBD, 0xB2, 0, 0, 127, 158, 187, 67, 0x20, 0x20, 0x40, 0x40, 0x51, 0}},
    {"YD-829", 1, 4100, {0xAA, 0xBD, 0xB2, 0, 0, 127, 158, 187, 187, 0x20, 0x20, 0x40, 0x40, 0x09, 0}},
};

class Cg023 : public ToyTest {
protected:
    void Start(int32_t fixed_id = FIXED_ID, int16_t format = 0, int16_t dyntrim = 0, int channels = 9,
               ProtoCommand cmd = CMD_INIT) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_CG023;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[FORMAT] = format;
        Model.protocol_opts[DYNTRIM] = dyntrim;
        for (auto& c : Channels) c = 0;
        for (int i = 0; i < 6; i++) Channels[i] = TOY_CHANNELS[i];
        CG023_Cmds(cmd);
    }
    void SkipBinding() {
        for (int i = 0; i < 22; i++) Call();
    }
    Bytes Payload(const ToyCall& c) {
        EXPECT_EQ(c.packets.size(), 1u);
        if (c.packets.empty()) return Bytes(15, 0);
        const AirFrame f = Xn297Read(c.packets[0], 5, 15);
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, ADDR);
        return f.payload.size() == 15 ? f.payload : Bytes(15, 0);
    }
};

TEST_F(Cg023, SilentCallBindRunSwitchOverThenData) {
    for (const Format& f : FORMATS) {
        for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
            SCOPED_TRACE(f.name);
            SCOPED_TRACE(cmd == CMD_INIT ? "init" : "bind");
            Start(FIXED_ID, f.value, 0, 9, cmd);
            const Transactions init = h.Take();
            EXPECT_EQ(WritesOf(init, NRF, NRF24L01_02_EN_RXADDR).back(), (Bytes{0x01}));
            EXPECT_EQ(WritesOf(init, NRF, NRF24L01_1D_FEATURE).back(), (Bytes{0x00}));
            EXPECT_EQ(FirstDelay(), 500u);
            EXPECT_NE(PROTOCOL_Binding(), 0);
            const ToyCall first = Call();
            EXPECT_TRUE(first.packets.empty());
            EXPECT_EQ(first.delay, f.period);
            for (int i = 0; i < 20; i++) {
                const ToyCall c = Call();
                EXPECT_EQ(c.delay, f.period) << i;
                EXPECT_EQ(c.channel(), 45) << i;
                EXPECT_EQ(Payload(c), f.bind) << i;
            }
            EXPECT_NE(PROTOCOL_Binding(), 0);
            const ToyCall sw = Call();
            EXPECT_TRUE(sw.packets.empty());
            EXPECT_EQ(sw.delay, f.period);
            EXPECT_EQ(PROTOCOL_Binding(), 0);
            Bytes data = f.bind;
            data[0] = 0x55;
            for (int i = 0; i < 3; i++) {
                const ToyCall c = Call();
                EXPECT_EQ(c.delay, f.period);
                EXPECT_EQ(c.channel(), 64);
                EXPECT_EQ(Payload(c), data) << i;
            }
        }
    }
}

TEST_F(Cg023, IdentifierAndItsChannel) {
    Start(0x34);
    SkipBinding();
    const ToyCall c = Call();
    EXPECT_EQ(c.channel(), 46);  // AB - 125, not the bind channel
    const Bytes p = Payload(c);
    EXPECT_EQ((Bytes{p[1], p[2]}), (Bytes{0xAB, 0xB0}));

    // Fixed ID 0: the CRC of the model and transmitter records.
    Start(0);
    const uint32_t crc = ExpectedModelCrc();
    uint8_t id0 = static_cast<uint8_t>((crc & 0x3F) | 0x80);
    if (id0 == 0xAA) id0 = 0xAB;
    SkipBinding();
    const ToyCall z = Call();
    EXPECT_EQ(z.channel(), id0 - 125);
    const Bytes q = Payload(z);
    EXPECT_EQ((Bytes{q[1], q[2]}), (Bytes{id0, static_cast<uint8_t>(crc >> 8)}));
    EXPECT_EQ(CG023_Cmds(CMD_CURRENT_ID), 0);
}

TEST_F(Cg023, SticksBothFormats) {
    struct Case {
        int32_t value;  // channels 1-4
        Bytes cg023;    // bytes 5-8
        Bytes yd829;
    };
    // clang-format off
    const Case cases[] = {
        {0, {127, 0, 127, 127}, {127, 0, 127, 127}},
        {1, {127, 128, 127, 127}, {127, 128, 127, 127}},  // ch4 just above 0: 68 + 60.006 -> 128; 187 - 60 = 127
        {5000, {191, 158, 97, 157}, {191, 158, 97, 97}},
        {10000, {255, 188, 67, 187}, {255, 188, 67, 67}},
        {15000, {255, 188, 67, 187}, {255, 188, 67, 67}},
        {-5000, {63, 30, 157, 97}, {63, 30, 157, 157}},
        {-10000, {0, 60, 187, 67}, {0, 60, 187, 187}},
        {-15000, {0, 60, 187, 67}, {0, 60, 187, 187}},
    };
    // clang-format on
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        Start(FIXED_ID, f.value);
        SkipBinding();
        for (const Case& c : cases) {
            for (int i = 0; i < 4; i++) Channels[i] = c.value;
            const Bytes p = Payload(Call());
            EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), f.value ? c.yd829 : c.cg023) << c.value;
            EXPECT_EQ(Bytes(p.begin() + 10, p.begin() + 13), (Bytes{0x20, 0x40, 0x40})) << c.value;
        }
    }
}

TEST_F(Cg023, DynamicTrimsFollowTheSticks) {
    struct Case {
        int32_t value;  // channels 1, 2, 4
        Bytes trims;    // bytes 10-12: ch4 16->48, ch2 96->32, ch1 96->32
    };
    // clang-format off
    const Case cases[] = {
        {0, {32, 64, 64}},
        {5000, {40, 48, 48}},  // 16 + 24, 96 - 48
        {10000, {48, 32, 32}},
        {-10000, {16, 96, 96}},
        {-15000, {16, 96, 96}},
    };
    // clang-format on
    Start(FIXED_ID, 0, 1);
    SkipBinding();
    for (const Case& c : cases) {
        Channels[0] = Channels[1] = Channels[3] = c.value;
        const Bytes p = Payload(Call());
        EXPECT_EQ(Bytes(p.begin() + 10, p.begin() + 13), c.trims) << c.value;
        EXPECT_EQ(p[9], 0x20);
    }
    // The test positions: ch4 at +50 % 40, ch2 and ch1 at/below -100 % 96.
    Start(FIXED_ID, 1, 1);
    const Bytes b = Payload(NextSending());
    EXPECT_EQ(Bytes(b.begin() + 9, b.begin() + 13), (Bytes{0x20, 40, 96, 96}));
}

TEST_F(Cg023, FlagBits) {
    struct Case {
        int channel;  // 5-9 alone above 0
        uint8_t cg023, yd829;
    };
    const Case cases[] = {
        {0, 0x40, 0x08},  // none
        {5, 0x50, 0x08}, {6, 0x41, 0x09}, {7, 0x48, 0x88}, {8, 0x44, 0x48}, {9, 0x42, 0x28},
    };
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        Start(FIXED_ID, f.value);
        SkipBinding();
        for (const Case& c : cases) {
            for (int i = 4; i < 9; i++) Channels[i] = (i + 1 == c.channel) ? 1 : 0;
            EXPECT_EQ(Payload(Call())[13], f.value ? c.yd829 : c.cg023) << c.channel;
        }
        for (int i = 4; i < 9; i++) Channels[i] = 10000;
        EXPECT_EQ(Payload(Call())[13], f.value ? 0xE9 : 0x5F);
    }
}

TEST_F(Cg023, Commands) {
    Start(FIXED_ID, 0, 0, 255);
    EXPECT_EQ(CG023_Cmds(CMD_NUM_CHANNELS), 9);
    EXPECT_EQ(CG023_Cmds(CMD_DEFAULT_NUM_CHANNELS), 9);
    EXPECT_EQ(CG023_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(CG023_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_NE(CG023_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(CG023_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(CG023_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(CG023_Cmds(CMD_CHECK_MODULE), 1);
}
}  // namespace
