// GD00X and E016H from the XN297 frames they hand the nRF24L01. Expected
// identifiers for fixed ID 0x123456: the generator from 0xB2C54A2F fed the
// ID's bytes (lowest first), then four rounds, gives s = 0x6E0ECA9A; one
// more round 0x7A5A0EC8.
#include <gtest/gtest.h>

#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;

Bytes payload_of(const ToyCall& c, const Bytes& addr, int len) {
    EXPECT_EQ(c.packets.size(), 1u);
    if (c.packets.empty()) return Bytes(len, 0);
    const AirFrame f = Xn297Read(c.packets[0], 5, len);
    EXPECT_TRUE(f.crc_ok);
    EXPECT_EQ(f.addr, addr);
    return f.payload;
}

using Gd00x = ToyTest;

TEST_F(Gd00x, NineteenBindPacketsThenDataInTheSwitchingCall) {
    Start(GD00X_Cmds, PROTOCOL_GD00X, FIXED_ID, 5);
    EXPECT_EQ(FirstDelay(), 500u);
    const Bytes addr(5, 0xCC);
    // Identifier 0x9A 0xCA 0x12 0x13; ch1 at -100 % (limited): 2000 = D0 07
    // and 1000 = E8 03; ch3 centred 1500 = DC 05; ch5 on: 0x0C.
    const Bytes sticks = {0xD0, 0x07, 0xDC, 0x05, 0xE8, 0x03, 0x0C, 0, 0, 0};
    Bytes bind = {0xAA, 0x9A, 0xCA, 0x12, 0x13};
    bind.insert(bind.end(), sticks.begin(), sticks.end());
    for (int i = 0; i < 19; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 100u);
        EXPECT_EQ(c.channel(), -1) << i;  // stays on channel 2
        EXPECT_EQ(payload_of(c, addr, 15), bind) << i;
        EXPECT_NE(PROTOCOL_Binding(), 0) << i;
    }
    // (0x9A & 3) + 76 = 78: channels 78, 76, 74, 72.
    Bytes data = bind;
    data[0] = 0x55;
    Bytes channels;
    for (int i = 0; i < 5; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 100u);
        EXPECT_EQ(payload_of(c, addr, 15), data) << i;
        channels.push_back(static_cast<uint8_t>(c.channel()));
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
    EXPECT_EQ(channels, (Bytes{78, 76, 74, 72, 78}));
}

TEST_F(Gd00x, SticksSwitchAndCommands) {
    Start(GD00X_Cmds, PROTOCOL_GD00X, 0, 255);
    for (int i = 0; i < 19; i++) Call();
    for (auto& ch : Channels) ch = 0;
    Channels[0] = 10000;
    Bytes p = payload_of(Call(), Bytes(5, 0xCC), 15);
    // 1000 = E8 03 and 2000 = D0 07; 1500 = DC 05; ch5 at 0: 0x08.
    EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 12), (Bytes{0xE8, 0x03, 0xDC, 0x05, 0xD0, 0x07, 0x08}));
    EXPECT_EQ(GD00X_Cmds(CMD_NUM_CHANNELS), 5);
    EXPECT_EQ(GD00X_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(GD00X_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(GD00X_Cmds(CMD_DEINIT), 1);
}

using E016h = ToyTest;

TEST_F(E016h, FiveBindPacketsThenData) {
    Start(E016H_Cmds, PROTOCOL_E016H, FIXED_ID, 8);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    const Bytes bind_addr = {'Z', 'S', 'F', '0', '1'};
    const Bytes own_addr = {0xA5, 0x00, 0x6E, 0x0E, 0xCA};
    // Channels (0x7A5A0EC8 >> 24, >> 16, >> 8, >> 0) mod 80 = 42, 42, 46, 56.
    const Bytes bind = {0x00, 0x6E, 0x0E, 0xCA, 42, 42, 46, 56, 0x23, 0x23};
    for (int i = 0; i < 5; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 4080u);
        EXPECT_EQ(c.channel(), -1);  // channel 80 from the set-up
        EXPECT_EQ(payload_of(c, bind_addr, 10), bind) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // A = E = 1023 (ch1, ch2 at -100 %, reversed), T = 511, R = ch4 at +50 %
    // reversed = 1023 - 767 = 256; flip allowed and ch5 on: 0x04; ch6 on:
    // 0x10; byte 7 | 0x08; sum 801 mod 256 = 0x21.
    const ToyCall d = Call();
    EXPECT_EQ(d.channel(), 42);
    EXPECT_EQ(payload_of(d, own_addr, 10),
              (Bytes{0x00, 0x07, 0xFF, 0x13, 0xFF, 0x01, 0xFF, 0x09, 0x00, 0x21}));
    Bytes channels;
    for (int i = 0; i < 4; i++) channels.push_back(static_cast<uint8_t>(Call().channel()));
    EXPECT_EQ(channels, (Bytes{42, 46, 56, 42}));
}

TEST_F(E016h, CentredSticksAndCalibration) {
    Start(E016H_Cmds, PROTOCOL_E016H, FIXED_ID, 8);
    for (int i = 0; i < 5; i++) Call();
    const Bytes own_addr = {0xA5, 0x00, 0x6E, 0x0E, 0xCA};
    for (auto& ch : Channels) ch = 0;
    Channels[4] = 10000;  // flip switch on, but no flip permission at centre
    Bytes p = payload_of(Call(), own_addr, 10);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 9), (Bytes{0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0xFF, 0x0A, 0x00}));
    // A and E at -100 % (1023), T at -100 % (0), R at +100 % (0): calibrate.
    Channels[0] = Channels[1] = Channels[2] = -10000;
    Channels[3] = 10000;
    Channels[4] = 0;
    p = payload_of(Call(), own_addr, 10);
    EXPECT_EQ(p[1], 0x83);
}
}  // namespace
