// V761 from the XN297 frames (four-byte addresses) it hands the nRF24L01:
// 20 bind packets on the bind address and channel 40, one on the identity
// set's address and first channel, then data hopping over the set.
#include <gtest/gtest.h>

#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"

namespace {
const Bytes BIND_ADDR = {0x34, 0x43, 0x10, 0x10};
struct Set {
    Bytes addr;
    Bytes channels;
};
const Set SETS[3] = {
    {{0x6F, 0x2C, 0xB1, 0x93}, {20, 30, 75}},
    {{0xE8, 0xE4, 0x45, 0x09}, {13, 33, 68}},
    {{0xAE, 0xD1, 0x45, 0x09}, {19, 29, 74}},
};

class V761 : public ToyTest {
protected:
    void Start(int32_t fixed_id = 0x123457, int channels = 5, ProtoCommand cmd = CMD_INIT) {
        ToyTest::Start(V761_Cmds, PROTOCOL_V761, fixed_id, channels, cmd);
    }
    Bytes Payload(const ToyCall& c, const Bytes& addr) {
        EXPECT_EQ(c.packets.size(), 1u);
        if (c.packets.empty()) return Bytes(8, 0);
        const AirFrame f = Xn297Read(c.packets[0], 4, 8);
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, addr);
        return f.payload;
    }
    void SkipBinding() {
        for (int i = 0; i < 21; i++) Call();
    }
};

TEST_F(V761, BindOnBothAddressesThenData) {
    Start();  // 0x123457 mod 3 = 1
    EXPECT_EQ(FirstDelay(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    // Set 1: E8 E4 45 09, channels 33 and 68 in bytes 4-5; sum of bytes
    // 0-5 = 639 -> 0x7F, NOT 0x80 in bytes 6 and 7.
    const Bytes bind0 = {0xE8, 0xE4, 0x45, 0x09, 33, 68, 0x80, 0x80};
    for (int i = 0; i < 20; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 15730u);
        EXPECT_EQ(c.channel(), 40) << i;
        EXPECT_EQ(Payload(c, BIND_ADDR), bind0) << i;
    }
    // On the set's own address: byte 6 0xF0, byte 7 NOT(639 + 240 = 0x36F
    // -> 0x6F) = 0x90. The bind count is used up: binding ends.
    const ToyCall own = Call();
    EXPECT_EQ(own.delay, 15730u);
    EXPECT_EQ(own.channel(), 13);
    EXPECT_EQ(Payload(own, SETS[1].addr), (Bytes{0xE8, 0xE4, 0x45, 0x09, 33, 68, 0xF0, 0x90}));
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Data, channels 1-6 at -150 -100 0 +50 +100 +150 %: byte 0 = ch3
    // 0->255 centred = 127; byte 1 = (ch4 255->0 at +50 % = 255 - 191 = 64)
    // >> 1 = 32; bytes 2, 3 = (255) >> 1 = 127; ch5 on: low bits 0x0C. The
    // count stands at 1 after the bind packet on the own address, so the
    // cycle's first quarter has two packets left: top bits 0 -> byte 4
    // 0x20; byte 6 0x80; byte 7 = NOT(127+32+127+127+32+12+128 = 585 ->
    // 0x49) = 0xB6.
    const ToyCall d = Call();
    EXPECT_EQ(d.delay, 7060u);
    EXPECT_EQ(d.channel(), 13);
    EXPECT_EQ(Payload(d, SETS[1].addr), (Bytes{127, 32, 127, 127, 0x20, 0x0C, 0x80, 0xB6}));
}

TEST_F(V761, TwelvePacketCycleAndHops) {
    Start();
    SkipBinding();
    Bytes tops, byte4, channels;
    for (int i = 0; i < 24; i++) {
        const ToyCall c = Call();
        const Bytes p = Payload(c, SETS[1].addr);
        tops.push_back(p[5] >> 6);
        byte4.push_back(p[4]);
        channels.push_back(static_cast<uint8_t>(c.channel()));
        // The checksum closes every packet.
        uint8_t sum = 0;
        for (int k = 0; k < 7; k++) sum = static_cast<uint8_t>(sum + p[k]);
        EXPECT_EQ(p[7], static_cast<uint8_t>(~sum)) << i;
    }
    // From count 1: 0 0 | 1 1 1 | 2 2 2 | 3 3 3 | 0 0 0 | ...
    const Bytes cycle = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 24; i++) {
        EXPECT_EQ(tops[i], cycle[(i + 1) % 12]) << i;
        EXPECT_EQ(byte4[i], tops[i] == 1 ? 0x1A : 0x20) << i;
        EXPECT_EQ(channels[i], SETS[1].channels[i % 3]) << i;
    }
}

TEST_F(V761, FixedIdPicksTheSetAndSticks) {
    for (int32_t id : {0, 3, 6, 1, 2, 0x123456}) {
        const Set& s = SETS[static_cast<uint32_t>(id) % 3];
        Start(id, 255);
        EXPECT_EQ(V761_Cmds(CMD_NUM_CHANNELS), 5);
        EXPECT_EQ(Payload(Call(), BIND_ADDR)[0], s.addr[0]) << id;
        for (int i = 0; i < 19; i++) Call();
        const ToyCall own = Call();
        EXPECT_EQ(own.channel(), s.channels[0]) << id;
        Payload(own, s.addr);
    }
    for (auto& ch : Channels) ch = 0;
    const Bytes centred = Payload(Call(), SETS[0].addr);
    // 127, then 255 - 127 = 128 >> 1 = 64 three times; ch5 at 0: 0x0A.
    EXPECT_EQ(Bytes(centred.begin(), centred.begin() + 4), (Bytes{127, 64, 64, 64}));
    EXPECT_EQ(centred[5] & 0x0F, 0x0A);
    Channels[3] = 10000;
    EXPECT_EQ(Payload(Call(), SETS[0].addr)[1], 0);
    Channels[3] = -10000;
    EXPECT_EQ(Payload(Call(), SETS[0].addr)[1], 127);
    EXPECT_EQ(V761_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(V761_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(V761_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
