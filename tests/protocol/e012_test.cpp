// E012 and E015 from the HS6200 frames they hand the nRF24L01: four bind
// packets on the bind address, one silent switch-over call, then data; every
// packet written twice. Identifiers: the generator from 0xB2C54A2F fed fixed
// ID 0x123456 (lowest byte first) then four rounds gives s = 0x6E0ECA9A:
// address bytes 0-3 = 9A CA 0E 6E; a fifth round 0x7A5A0EC8: byte 4 = C8; a
// sixth (E012) 0xBC7FDA0E: channels (byte mod 50) + 16 = 0x0E 14 -> 30,
// 0xDA 218 -> 34, 0x7F 127 -> 43, 0xBC 188 -> 54. Fixed ID 0: rounds only,
// 0xAD9244D5 -> D5 44 92 AD, 0x639FD246 -> 46, 0x3E469FD1 -> 0xD1 209 -> 25,
// 0x9F 159 -> 25, 0x46 70 -> 36, 0x3E 62 -> 28.
#include <gtest/gtest.h>

#include "tests/protocol/air_frames.h"
#include "tests/protocol/command_answers.h"
#include "tests/protocol/toy_fixture.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;
const Bytes ADDR = {0x9A, 0xCA, 0x0E, 0x6E, 0xC8};
const Bytes ADDR_ID0 = {0xD5, 0x44, 0x92, 0xAD, 0x46};
const Bytes E012_BIND_ADDR = {0x55, 0x42, 0x9C, 0x8F, 0xC9};
const Bytes E015_BIND_ADDR = {0x62, 0x54, 0x79, 0x38, 0x53};

class HsToy : public ToyTest {
protected:
    // The payload of a call's packets: two writes of the same payload to the
    // same address, consecutive packet ids, CRC good.
    Bytes Payload(const ToyCall& c, const Bytes& addr, int len) {
        EXPECT_EQ(c.packets.size(), 2u);
        if (c.packets.size() != 2) return Bytes(len, 0);
        const AirFrame a = Hs6200Read(c.packets[0], 5, len);
        const AirFrame b = Hs6200Read(c.packets[1], 5, len);
        EXPECT_TRUE(a.crc_ok);
        EXPECT_TRUE(b.crc_ok);
        EXPECT_EQ(a.addr, addr);
        EXPECT_EQ(b.addr, addr);
        EXPECT_EQ(a.length, len);
        EXPECT_EQ(a.payload, b.payload);
        EXPECT_EQ(b.pid, (a.pid + 1) & 3);
        // Configured with the HS6200 CRC on and powered up.
        EXPECT_EQ(WritesOf(c.log, NRF, NRF24L01_00_CONFIG).size(), 1u);
        return a.payload.size() == static_cast<size_t>(len) ? a.payload : Bytes(len, 0);
    }
};

TEST(E012Ids, GeneratorStatesOfTheDerivation) {
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, FIXED_ID, {}, 4), 0x6E0ECA9Au);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, FIXED_ID, {}, 5), 0x7A5A0EC8u);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, FIXED_ID, {}, 6), 0xBC7FDA0Eu);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, 0, {}, 4), 0xAD9244D5u);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, 0, {}, 5), 0x639FD246u);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, 0, {}, 6), 0x3E469FD1u);
}

class E012 : public HsToy {
protected:
    void Start(int32_t fixed_id = FIXED_ID, int channels = 10, ProtoCommand cmd = CMD_INIT) {
        ToyTest::Start(E012_Cmds, PROTOCOL_E012, fixed_id, channels, cmd);
    }
    Bytes Payload(const ToyCall& c, const Bytes& addr) { return HsToy::Payload(c, addr, 15); }
};

TEST_F(E012, BindRunSilentCallThenHoppingData) {
    for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
        SCOPED_TRACE(cmd == CMD_INIT ? "init" : "bind");
        Start(FIXED_ID, 10, cmd);
        const Transactions init = h.Take();
        EXPECT_EQ(FirstDelay(), 500u);
        EXPECT_NE(PROTOCOL_Binding(), 0);
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_03_SETUP_AW).back(), (Bytes{0x03}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_01_EN_AA).back(), (Bytes{0x00}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_04_SETUP_RETR).back(), (Bytes{0x00}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_1D_FEATURE).back(), (Bytes{0x01}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_1C_DYNPD).back(), (Bytes{0x00}));
        // Bind: tx_addr[1], AA, the four channels, the address, 0 0, 56,
        // tx_addr[2].
        const Bytes bind = {0xCA, 0xAA, 30, 34, 43, 54, 0x9A, 0xCA, 0x0E, 0x6E, 0xC8, 0, 0, 0x56, 0x0E};
        for (int i = 0; i < 4; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 4525u) << i;
            EXPECT_EQ(c.channel(), 60) << i;
            EXPECT_EQ(Payload(c, E012_BIND_ADDR), bind) << i;
        }
        EXPECT_NE(PROTOCOL_Binding(), 0);
        const ToyCall sw = Call();
        EXPECT_TRUE(sw.packets.empty());
        EXPECT_EQ(sw.delay, 4525u);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // Data, channels 1-6 at -150 -100 0 +50 +100 +150 %: byte 1 = 0x01 |
        // 0x40 (ch6); ch1 200->0 limited to -100 % = 200; ch2 0->200 = 0;
        // ch4 200->0 at +50 % = 200 - 200 * 15000 / 20000 = 50; ch3 centred
        // 100; then AA 02 0 0 0 0 0 56 and tx_addr[2].
        const Bytes data = {0xCA, 0x41, 200, 0, 50, 100, 0xAA, 0x02, 0, 0, 0, 0, 0, 0x56, 0x0E};
        Bytes channels;
        for (int i = 0; i < 6; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 4525u);
            EXPECT_EQ(Payload(c, ADDR), data) << i;
            channels.push_back(static_cast<uint8_t>(c.channel()));
        }
        EXPECT_EQ(channels, (Bytes{30, 34, 43, 54, 30, 34}));
    }
}

TEST_F(E012, FixedIdZeroAndSwitches) {
    Start(0, 255);  // beyond the maximum: ten channels
    EXPECT_EQ(E012_Cmds(CMD_NUM_CHANNELS), 10);
    EXPECT_EQ(Payload(Call(), E012_BIND_ADDR),
              (Bytes{0x44, 0xAA, 25, 25, 36, 28, 0xD5, 0x44, 0x92, 0xAD, 0x46, 0, 0, 0x56, 0x92}));
    for (int i = 0; i < 4; i++) Call();
    struct Case {
        int32_t sticks;      // channels 1-4
        int ch6, ch9, ch10;  // switch channels
        Bytes bytes;         // bytes 1-5
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, 0, {0x01, 100, 100, 100, 100}},
        {10000, 1, 0, 0, {0x41, 0, 200, 0, 200}},
        {-10000, 0, 1, 0, {0x11, 200, 0, 200, 0}},
        {15000, 0, 0, 1, {0x05, 0, 200, 0, 200}},
        {1, 1, 1, 1, {0x55, 100, 100, 100, 100}},  // 200 + (-200 * 10001 / 20000 = -100.01 -> -100)
    };
    // clang-format on
    for (const Case& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.sticks;
        Channels[5] = c.ch6 ? 10000 : -10000;
        Channels[8] = c.ch9 ? 1 : 0;
        Channels[9] = c.ch10 ? 5000 : -1;
        const Bytes p = Payload(Call(), ADDR_ID0);
        EXPECT_EQ(Bytes(p.begin() + 1, p.begin() + 6), c.bytes) << c.sticks;
        EXPECT_EQ(p[0], 0x44);
        EXPECT_EQ(p[14], 0x92);
    }
}

TEST_F(E012, Commands) {
    Start();
    ExpectAnswers(E012_Cmds, {
                                 {CMD_AUTOBIND_ENABLED, 1},
                                 {CMD_DEFAULT_NUM_CHANNELS, 10},
                                 {CMD_CURRENT_ID, FIXED_ID},
                                 {CMD_GET_OPTIONS, 0},
                                 {CMD_TELEMETRY_STATE, -1},
                             });
    ExpectStopsAndChecksTheModule(h, E012_Cmds);
}

class E015 : public HsToy {
protected:
    void Start(int32_t fixed_id = FIXED_ID, int channels = 10, ProtoCommand cmd = CMD_INIT) {
        ToyTest::Start(E015_Cmds, PROTOCOL_E015, fixed_id, channels, cmd);
    }
    void SkipBinding() {
        for (int i = 0; i < 5; i++) Call();
    }
    Bytes Data(const ToyCall& c) { return HsToy::Payload(c, ADDR, 10); }
};

TEST_F(E015, BindRunSilentCallThenDataOnOneChannel) {
    for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
        SCOPED_TRACE(cmd == CMD_INIT ? "init" : "bind");
        Start(FIXED_ID, 10, cmd);
        const Transactions init = h.Take();
        EXPECT_EQ(FirstDelay(), 500u);
        EXPECT_NE(PROTOCOL_Binding(), 0);
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_05_RF_CH).back(), (Bytes{45}));
        // Bind: 18 04 06, the address, sum 9A+CA+0E+6E+C8 = 0x2A8 -> A8.
        const Bytes bind = {0x18, 0x04, 0x06, 0x9A, 0xCA, 0x0E, 0x6E, 0xC8, 0xA8};
        for (int i = 0; i < 4; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 4500u) << i;
            EXPECT_EQ(c.channel(), -1) << i;  // stays on 45
            EXPECT_EQ(HsToy::Payload(c, E015_BIND_ADDR, 9), bind) << i;
        }
        const ToyCall sw = Call();
        EXPECT_TRUE(sw.packets.empty());
        EXPECT_EQ(sw.delay, 4500u);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // Data: ch3 0->225 centred = 112 (112.5 truncated); ch4 225->0 at
        // +50 % = 225 - 168 = 57; ch1 0->225 limited = 0; ch2 225->0 = 225;
        // 20 20; arm flags 0 (ch5 already up at the start); 0x02 | 0x04
        // (ch6); 0; sum 112+57+225+32+32+6 = 464 = 0x1D0 -> D0.
        const Bytes data = {112, 57, 0, 225, 0x20, 0x20, 0x00, 0x06, 0x00, 0xD0};
        for (int i = 0; i < 5; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 4500u);
            EXPECT_EQ(c.channel(), -1);
            EXPECT_EQ(Data(c), data) << i;
        }
    }
}

TEST_F(E015, ArmAndDisarmToggleTheFlags) {
    Start();
    SkipBinding();
    struct Step {
        int32_t ch5;
        uint8_t flags;
    };
    // Up at the start: no event. Down: disarm toggles 0x80; up: arm toggles
    // 0x40; down again: 0x80 back off.
    const Step steps[] = {{10000, 0x00}, {-10000, 0x80}, {-10000, 0x80}, {1, 0xC0}, {0, 0x40}, {5000, 0x00}};
    for (const Step& s : steps) {
        Channels[4] = s.ch5;
        const Bytes p = Data(Call());
        EXPECT_EQ(p[6], s.flags) << s.ch5;
        uint8_t sum = 0;
        for (int i = 0; i < 9; i++) sum = static_cast<uint8_t>(sum + p[i]);
        EXPECT_EQ(p[9], sum);
    }
}

TEST_F(E015, StartedDisarmedArmsOnFirstRise) {
    Start();
    Channels[4] = -10000;
    E015_Cmds(CMD_INIT);  // channel 5 down at the start
    SkipBinding();
    EXPECT_EQ(Data(Call())[6], 0x00);
    Channels[4] = 10000;
    EXPECT_EQ(Data(Call())[6], 0x40);
}

TEST_F(E015, SticksAndSwitches) {
    Start(FIXED_ID, 255);
    EXPECT_EQ(E015_Cmds(CMD_NUM_CHANNELS), 10);
    SkipBinding();
    struct Case {
        int32_t sticks;
        int32_t ch6, ch7, ch9, ch10;
        Bytes bytes;  // bytes 0-3, 7
    };
    // clang-format off
    const Case cases[] = {
        // Centred: throttle and aileron 112, rudder and elevator 113.
        {0, 0, 0, 0, 0, {112, 113, 112, 113, 0x02}},
        {10000, 1, 0, 0, 0, {225, 0, 225, 0, 0x06}},
        {-15000, 0, 1, 0, 0, {0, 225, 0, 225, 0x82}},
        {0, 0, 0, 1, 0, {112, 113, 112, 113, 0x12}},
        {0, 0, 0, 0, 1, {112, 113, 112, 113, 0x0A}},
        {0, 1, 1, 1, 1, {112, 113, 112, 113, 0x9E}},
    };
    // clang-format on
    Channels[4] = 10000;  // as at the start: no arm event
    for (const Case& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.sticks;
        Channels[5] = c.ch6;
        Channels[6] = c.ch7;
        Channels[8] = c.ch9;
        Channels[9] = c.ch10;
        const Bytes p = Data(Call());
        EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3], p[7]}), c.bytes) << c.sticks;
    }
}

TEST_F(E015, FixedIdZeroBindPacket) {
    Start(0);
    // Sum D5+44+92+AD+46 = 0x29E -> 9E.
    EXPECT_EQ(HsToy::Payload(Call(), E015_BIND_ADDR, 9),
              (Bytes{0x18, 0x04, 0x06, 0xD5, 0x44, 0x92, 0xAD, 0x46, 0x9E}));
    EXPECT_EQ(E015_Cmds(CMD_CURRENT_ID), 0);
    EXPECT_EQ(E015_Cmds(CMD_DEFAULT_NUM_CHANNELS), 10);
    EXPECT_EQ(E015_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(E015_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(E015_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
