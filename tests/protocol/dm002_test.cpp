// DM002 from the XN297 frames it hands the nRF24L01: twenty bind packets on
// the bind address and channel 39, one silent switch-over call, then data on
// the identity set's address and four channels.
#include <gtest/gtest.h>

#include "tests/protocol/air_frames.h"
#include "tests/protocol/toy_fixture.h"

namespace {
const Bytes BIND_ADDR = {0x26, 0xA8, 0x67, 0x35, 0xCC};
struct Set {
    Bytes addr;
    Bytes channels;
};
const Set SETS[3] = {
    {{0x47, 0x93, 0x00, 0x00, 0xD5}, {52, 57, 67, 72}},
    {{0xAC, 0xA1, 0x00, 0x00, 0xD5}, {53, 57, 59, 61}},
    {{0x92, 0x45, 0x01, 0x00, 0xD5}, {50, 55, 65, 70}},
};

class Dm002 : public ToyTest {
protected:
    void Start(int32_t fixed_id = 0x123457, int channels = 10) {
        ToyTest::Start(DM002_Cmds, PROTOCOL_DM002, fixed_id, channels);
    }
    // Through the bind run and the silent call.
    void SkipBinding() {
        for (int i = 0; i < 21; i++) Call();
    }
    Bytes Payload(const ToyCall& c, const Bytes& addr) {
        EXPECT_EQ(c.packets.size(), 1u);
        if (c.packets.empty()) return Bytes(12, 0);
        const AirFrame f = Xn297Read(c.packets[0], 5, 12);
        EXPECT_TRUE(f.crc_ok);
        EXPECT_EQ(f.addr, addr);
        return f.payload.size() == 12 ? f.payload : Bytes(12, 0);
    }
};

TEST_F(Dm002, BindRunSilentCallThenData) {
    Start();  // 0x123457 mod 3 = 1
    EXPECT_EQ(FirstDelay(), 500u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);  // no indication
    // Set 1's bind packet: AA, its address bytes 0-3, 00 7F 7F 7F, 00 00,
    // sum 0xAA+0xAC+0xA1+3*0x7F = 884 = 0x374 -> 0x74.
    const Bytes bind = {0xAA, 0xAC, 0xA1, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x74};
    for (int i = 0; i < 20; i++) {
        const ToyCall c = Call();
        EXPECT_EQ(c.delay, 6100u) << i;
        EXPECT_EQ(c.channel(), 39) << i;
        EXPECT_EQ(Payload(c, BIND_ADDR), bind) << i;
    }
    // The switch-over sends nothing, answers the period and moves the address.
    const ToyCall sw = Call();
    EXPECT_TRUE(sw.packets.empty());
    EXPECT_EQ(sw.delay, 6100u);
    EXPECT_EQ(WritesOf(sw.log, NRF, NRF24L01_03_SETUP_AW), (std::vector<Bytes>{{0x03}}));
    // Data: channels 1-6 at -150 -100 0 +50 +100 +150 %:
    // T = ch3 0->200 at 0 = 100; R = ch4 167->87 at +50 % = 167 - 60 = 107;
    // A = ch1 (limited to -100 %) = 167; E = ch2 = 167; byte 9 = 0x08 | 0x01
    // (ch6) | 0x02 (ch5) = 0x0B; counter 0; sum = 1018 mod 256 = 0xFA.
    const ToyCall d = Call();
    EXPECT_EQ(d.delay, 6100u);
    EXPECT_EQ(d.channel(), 53);
    EXPECT_EQ(Payload(d, SETS[1].addr),
              (Bytes{0x55, 100, 107, 167, 167, 0x00, 0x7F, 0x7F, 0x7F, 0x0B, 0x00, 0xFA}));
}

TEST_F(Dm002, FixedIdPicksTheSet) {
    for (int32_t id : {0, 1, 2, 3, 5, 0x123456}) {
        Start(id);
        const Set& s = SETS[static_cast<uint32_t>(id) % 3];
        EXPECT_EQ(Payload(Call(), BIND_ADDR)[1], s.addr[0]) << id;
        for (int i = 0; i < 20; i++) Call();  // 19 more bind packets, the silent call
        Bytes channels;
        for (int i = 0; i < 5; i++) {
            const ToyCall c = Call();
            Payload(c, s.addr);
            channels.push_back(static_cast<uint8_t>(c.channel()));
        }
        EXPECT_EQ(channels,
                  (Bytes{s.channels[0], s.channels[1], s.channels[2], s.channels[3], s.channels[0]}))
            << id;
        EXPECT_EQ(DM002_Cmds(CMD_CURRENT_ID), id);
    }
}

TEST_F(Dm002, CounterRunsInEvenSteps) {
    Start();
    SkipBinding();
    Bytes counters;
    for (int i = 0; i < 10; i++) counters.push_back(Payload(Call(), SETS[1].addr)[10]);
    EXPECT_EQ(counters, (Bytes{0, 2, 4, 6, 8, 10, 12, 14, 0, 2}));
}

TEST_F(Dm002, SticksAndSwitches) {
    struct Case {
        int32_t value;  // every channel
        Bytes sticks;   // bytes 1-4
        uint8_t flags;
    };
    const Case cases[] = {
        {0, {100, 127, 127, 127}, 0x08},
        {10000, {200, 87, 87, 87}, 0x08 | 0x01 | 0x02 | 0x40 | 0x80 | 0x20 | 0x10},
        {-10000, {0, 167, 167, 167}, 0x08},
        {1, {100, 127, 127, 127}, 0xFB},  // just above 0: every switch on
    };
    Start();
    SkipBinding();
    for (const auto& c : cases) {
        for (int i = 0; i < 10; i++) Channels[i] = c.value;
        const Bytes p = Payload(Call(), SETS[1].addr);
        EXPECT_EQ(Bytes(p.begin() + 1, p.begin() + 5), c.sticks) << c.value;
        EXPECT_EQ(p[9], c.flags) << c.value;
    }
}

TEST_F(Dm002, ChannelCountLimitsTheSwitches) {
    Start(0x123457, 255);  // beyond the maximum: 10 carried
    SkipBinding();
    for (int i = 0; i < 16; i++) Channels[i] = 10000;
    EXPECT_EQ(Payload(Call(), SETS[1].addr)[9], 0xFB);
    Start(0x123457, 6);  // channels 7-10 not carried: off
    SkipBinding();
    for (int i = 0; i < 16; i++) Channels[i] = 10000;
    EXPECT_EQ(Payload(Call(), SETS[1].addr)[9], 0x0B);
}

TEST_F(Dm002, PowerChangeTakenAtTheNextPacket) {
    Start();
    Call();
    Model.tx_power = static_cast<TxPower>(5);
    EXPECT_EQ(WritesOf(Call().log, NRF, NRF24L01_06_RF_SETUP).size(), 1u);
    EXPECT_TRUE(WritesOf(Call().log, NRF, NRF24L01_06_RF_SETUP).empty());
}

TEST_F(Dm002, Commands) {
    Start();
    EXPECT_EQ(DM002_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(DM002_Cmds(CMD_NUM_CHANNELS), 10);
    EXPECT_EQ(DM002_Cmds(CMD_DEFAULT_NUM_CHANNELS), 10);
    EXPECT_EQ(DM002_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(DM002_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(DM002_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(DM002_Cmds(CMD_CHECK_MODULE), 1);
    // Bind restarts the bind run.
    DM002_Cmds(CMD_BIND);
    EXPECT_EQ(Call().channel(), 39);
}
}  // namespace
