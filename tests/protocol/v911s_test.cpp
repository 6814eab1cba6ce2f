// V911S from the XN297 frames it hands the nRF24L01. Address for fixed ID
// 0x123456: the generator from 0xB2C54A2F fed the ID's bytes (lowest
// first), four rounds: s = 0x6E0ECA9A -> 9A CA 0E 6E; one more round
// 0x7A5A0EC8 -> C8. k = 0x6E mod 5 = 0, so the channels are 5i + 16 with the
// first one 17: 17 21 26 31 36 41 46 51. The hop order is the shared
// generator's next value AND 3.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;
const Bytes BIND_ADDR = {'K', 'N', 'B', 'N', 'D'};
const Bytes OWN_ADDR = {0x9A, 0xCA, 0x0E, 0x6E, 0xC8};
const Bytes CHANNELS = {17, 21, 26, 31, 36, 41, 46, 51};

// A generator state whose next value has `order` in its low two bits.
uint32_t SeedForOrder(int order) {
    for (uint32_t seed = 1;; seed++) {
        uint32_t s = seed;
        if ((rand32_r(&s, 0) & 3) == static_cast<uint32_t>(order)) return seed;
    }
}

class V911s : public ToyTest {
protected:
    void Start(ProtoCommand cmd, int order = 0, int32_t fixed_id = FIXED_ID, int channels = 5) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_V911S;
        Model.fixed_id = fixed_id;
        for (auto& c : Channels) c = 0;
        for (int i = 0; i < 6; i++) Channels[i] = TOY_CHANNELS[i];
        rand_seed = SeedForOrder(order);
        V911S_Cmds(cmd);
    }
    Bytes Payload(const ToyCall& c, const Bytes& addr) {
        EXPECT_EQ(c.packets.size(), 1u);
        if (c.packets.empty()) return Bytes(16, 0);
        const AirFrame f = Xn297Read(c.packets[0], 5, 16);
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, addr);
        return f.payload;
    }
};

TEST_F(V911s, BindAnnouncesAddressAndChannelsThenHops) {
    Start(CMD_BIND, 2);
    EXPECT_EQ(FirstDelay(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    const Bytes bind = {'B', 'N', 'D', 0x9A, 0xCA, 0x0E, 0x6E, 0xC8, 17, 21, 26, 31, 36, 41, 46, 51};
    for (int i = 0; i < 20; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 100u);
        EXPECT_EQ(c.channel(), -1) << i;  // stays on 35 from the set-up
        EXPECT_EQ(Payload(c, BIND_ADDR), bind) << i;
    }
    const ToyCall sw = Call();
    EXPECT_TRUE(sw.packets.empty());
    EXPECT_EQ(sw.delay, 100u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Channels 1-6 at -150 -100 0 +50 +100 +150 %: T = ch3 0->2047 centred
    // = 1023; A = ch1 2047->0 at -100 % = 2047; E = ch2 0->2047 = 0; R = ch4
    // 2047->0 at +50 % = 2047 - 1535 = 512; ch5 on. Byte 7 = 0xFF; byte 8 =
    // 3 | 31 << 3 = 0xFB; byte 9 = 2047 >> 5 = 0x3F; bytes 10-11 = 0 (E 0,
    // R's low bits 0); byte 12 = 512 >> 5 = 0x10. Order 2 starts on index 7.
    const ToyCall d = Call();
    EXPECT_EQ(d.delay, 100u);
    EXPECT_EQ(d.channel(), 51);
    EXPECT_EQ(Payload(d, OWN_ADDR),
              (Bytes{0x17, 0x04, 0x01, 0, 0, 0, 0, 0xFF, 0xFB, 0x3F, 0x00, 0x00, 0x10, 0, 0, 0}));
}

TEST_F(V911s, EachOrderNamesTheIndexItSendsOn) {
    const Bytes orders[4] = {
        {0, 1, 2, 3, 4, 5, 6, 7},
        {4, 0, 5, 1, 6, 2, 7, 3},
        {7, 6, 5, 4, 3, 2, 1, 0},
        {3, 7, 2, 6, 1, 5, 0, 4},
    };
    for (int order = 0; order < 4; order++) {
        SCOPED_TRACE(order);
        Start(CMD_INIT, order);  // no bind: data from the first call
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        for (int i = 0; i < 9; i++) {
            const ToyCall c = Call();
            const uint8_t index = orders[order][i % 8];
            EXPECT_EQ(c.channel(), CHANNELS[index]) << i;
            EXPECT_EQ(Payload(c, OWN_ADDR)[0], (order << 3) | index) << i;
        }
    }
}

TEST_F(V911s, FixedIdZeroSticksAndCommands) {
    // Fixed ID 0: four rounds only, s = 0xAD9244D5 -> D5 44 92 AD, then
    // 0x639FD246 -> 46; k = 0xAD mod 5 = 3: channels 19, 24, ... 54.
    Start(CMD_INIT, 0, 0, 255);
    EXPECT_EQ(V911S_Cmds(CMD_NUM_CHANNELS), 5);
    for (auto& ch : Channels) ch = 0;
    const ToyCall c = Call();
    EXPECT_EQ(c.channel(), 19);
    // Centred: T = E = 1023, A = R = 1024 (2047 - 1023); ch5 at 0: off.
    // Byte 8 = 3 | (1024 & 31) << 3 = 0x03; byte 9 = 1024 >> 5 = 0x20.
    EXPECT_EQ(Payload(c, {0xD5, 0x44, 0x92, 0xAD, 0x46}),
              (Bytes{0x00, 0x04, 0x00, 0, 0, 0, 0, 0xFF, 0x03, 0x20, 0xFF, 0x03, 0x20, 0, 0, 0}));
    EXPECT_EQ(Call().channel(), 24);
    EXPECT_EQ(V911S_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(V911S_Cmds(CMD_DEFAULT_NUM_CHANNELS), 5);
    EXPECT_EQ(V911S_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(V911S_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(V911S_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
