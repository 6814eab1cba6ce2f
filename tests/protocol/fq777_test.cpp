// FQ777 from the SSV frames it hands the nRF24L01 as plain payloads: twenty
// bind packets on the bind address, then data on the transmitter's address,
// both hopping over 77 67 39 7, each frame written three times. Address: the
// generator from 0xB2C54A2F fed fixed ID 0x123456 (lowest byte first) then
// four rounds gives s = 0x6E0ECA9A: CA 9A 00 E7 67; fixed ID 0: 0xAD9244D5:
// 44 D5 00 E7 67.
#include <gtest/gtest.h>

#include "tests/protocol/command_answers.h"
#include "tests/protocol/toy_fixture.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int32_t FIXED_ID = 0x123456;
const Bytes BIND_ADDR = {0xE7, 0xE7, 0xE7, 0xE7, 0x67};
const Bytes ADDR = {0xCA, 0x9A, 0x00, 0xE7, 0x67};
const Bytes ADDR_ID0 = {0x44, 0xD5, 0x00, 0xE7, 0x67};
const Bytes HOPS = {77, 67, 39, 7};

// The SSV frame, built from the format's rules: 9-bit control field
// (length << 3 | pid << 1), CRC-16 (0x1021 from 0x3C18) over the 49-bit
// header (address, top byte first, then the control field) and the plain
// payload, payload and CRC whitened, all shifted right by one bit.
constexpr uint8_t WHITEN[30] = {0x80, 0x44, 0x64, 0x75, 0x6C, 0x71, 0x2A, 0x36, 0x7C, 0xF1,
                                0x6E, 0x52, 0x09, 0x9D, 0x1F, 0x78, 0x3F, 0xE1, 0xEE, 0x16,
                                0x6D, 0xE8, 0x73, 0x09, 0x15, 0xD7, 0x92, 0xE7, 0x03, 0xBA};
uint16_t CrcStep(uint16_t crc, uint8_t b) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; i++)
        crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    return crc;
}
Bytes SsvFrame(const Bytes& addr, int pid, const Bytes& plain) {
    const int len = 8;
    const uint16_t pcf = static_cast<uint16_t>((len << 3) | ((pid & 3) << 1));
    // 40 address bits then 9 control bits = 49 bits in 7 bytes.
    uint64_t header = 0;
    for (int i = 4; i >= 0; i--) header = (header << 8) | addr[i];
    header = (header << 9) | pcf;
    uint16_t crc = 0x3C18;
    for (int i = 6; i >= 0; i--) crc = CrcStep(crc, static_cast<uint8_t>(header >> (8 * i)));
    for (uint8_t b : plain) crc = CrcStep(crc, b);
    Bytes w(len);
    for (int i = 0; i < len; i++) w[i] = plain[i] ^ WHITEN[i];
    crc ^= static_cast<uint16_t>((WHITEN[len] << 8) | WHITEN[len + 1]);
    // control field (9) + payload (64) + CRC (16) = 89 bits in 12 bytes, the
    // control field's low bit opening the second byte.
    Bytes bits;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; i--) bits.push_back((v >> i) & 1);
    };
    put(pcf, 9);
    for (uint8_t b : w) put(b, 8);
    put(crc, 16);
    Bytes out(12, 0);
    for (size_t i = 0; i < bits.size(); i++)
        if (bits[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}
// The plain payload of a frame (the CRC not checked).
Bytes SsvPayload(const Bytes& f) {
    Bytes p(8, 0);
    if (f.size() < 12) return p;
    for (int i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(((f[1 + i] << 1) | (f[2 + i] >> 7)) ^ WHITEN[i]);
    return p;
}

TEST(Fq777Frame, ControlFieldLeads) {
    // pcf = 64 + 2 pid, shifted by one: the first byte 0x20 + pid.
    for (int pid = 0; pid < 4; pid++) {
        const Bytes f = SsvFrame(ADDR, pid, Bytes(8, 0));
        EXPECT_EQ(f[0], 0x20 + pid);
        EXPECT_EQ(f[1] >> 7, 0);  // pcf bit 0, no acknowledgement: 0
        EXPECT_EQ(SsvPayload(f), Bytes(8, 0));
    }
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, FIXED_ID, {}, 4), 0x6E0ECA9Au);
    EXPECT_EQ(ExpectedTxIdState(0xB2C54A2F, 0, {}, 4), 0xAD9244D5u);
}

class Fq777 : public ToyTest {
protected:
    void Start(int32_t fixed_id = FIXED_ID, int channels = 10, ProtoCommand cmd = CMD_INIT) {
        ToyTest::Start(FQ777_Cmds, PROTOCOL_FQ777, fixed_id, channels, cmd);
    }
    // The call's frame: three identical writes of 12 bytes.
    Bytes Frame(const ToyCall& c) {
        EXPECT_EQ(c.packets.size(), 3u);
        if (c.packets.size() != 3) return Bytes(12, 0);
        EXPECT_EQ(c.packets[0].size(), 12u);
        EXPECT_EQ(c.packets[1], c.packets[0]);
        EXPECT_EQ(c.packets[2], c.packets[0]);
        EXPECT_EQ(WritesOf(c.log, NRF, NRF24L01_00_CONFIG), (std::vector<Bytes>{{0x02}}));
        return c.packets[0];
    }
    void SkipBinding() {
        for (int i = 0; i < 20; i++) Call();
    }
};

TEST_F(Fq777, BindRunThenDataBothHopping) {
    for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
        SCOPED_TRACE(cmd == CMD_INIT ? "init" : "bind");
        Start(FIXED_ID, 10, cmd);
        const Transactions init = h.Take();
        EXPECT_EQ(FirstDelay(), 500u);
        EXPECT_NE(PROTOCOL_Binding(), 0);
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_10_TX_ADDR).back(), BIND_ADDR);
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_02_EN_RXADDR).back(), (Bytes{0x00}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_03_SETUP_AW).back(), (Bytes{0x03}));
        EXPECT_EQ(WritesOf(init, NRF, NRF24L01_1D_FEATURE).back(), (Bytes{0x01}));
        // Bind: 20 15 05 06, address bytes 0-2, sum CA+9A+00 = 0x164 -> 64.
        const Bytes bind = {0x20, 0x15, 0x05, 0x06, 0xCA, 0x9A, 0x00, 0x64};
        for (int i = 0; i < 20; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 2000u) << i;
            EXPECT_EQ(c.channel(), HOPS[i % 4]) << i;
            EXPECT_EQ(Frame(c), SsvFrame(BIND_ADDR, i % 4, bind)) << i;
            const auto tx = WritesOf(c.log, NRF, NRF24L01_10_TX_ADDR);
            if (i < 19) {
                EXPECT_TRUE(tx.empty()) << i;
                EXPECT_NE(PROTOCOL_Binding(), 0) << i;
            } else {
                EXPECT_EQ(tx, (std::vector<Bytes>{ADDR}));  // taken after the last bind packet
                EXPECT_EQ(PROTOCOL_Binding(), 0);
            }
        }
        // Data, channels 1-6 at -150 -100 0 +50 +100 +150 %: ch3 0->100
        // centred 50; ch4 100->0 at +50 % = 100 - 75 = 25; ch2 0->100 at
        // -100 % = 0; ch1 100->0 limited = 100; trim 0x60 (first of 144);
        // 0x41 | 0x80 (ch6) = C1; 0; sum 50+25+100+96+193 = 464 -> D0.
        const Bytes data = {50, 25, 0, 100, 0x60, 0xC1, 0x00, 0xD0};
        for (int i = 0; i < 5; i++) {
            const ToyCall c = Call();
            EXPECT_EQ(c.delay, 2000u);
            EXPECT_EQ(c.channel(), HOPS[i % 4]);
            EXPECT_EQ(Frame(c), SsvFrame(ADDR, i % 4, data)) << i;
        }
    }
}

TEST_F(Fq777, TrimByteCycle) {
    Start();
    SkipBinding();
    // 36 of 0x60, 36 of 0x20, 37 of 0x60, 35 of 0xA0, then again.
    Bytes expected;
    for (int k = 0; k < 150; k++) {
        const int m = k % 144;
        expected.push_back(m <= 35 ? 0x60 : m <= 71 ? 0x20 : m <= 108 ? 0x60 : 0xA0);
    }
    Bytes got;
    for (int k = 0; k < 150; k++) {
        const Bytes p = SsvPayload(Frame(Call()));
        got.push_back(p[4]);
        uint8_t sum = 0;
        for (int i = 0; i < 7; i++) sum = static_cast<uint8_t>(sum + p[i]);
        EXPECT_EQ(p[7], sum) << k;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected[35], 0x60);
    EXPECT_EQ(expected[36], 0x20);
    EXPECT_EQ(expected[108], 0x60);
    EXPECT_EQ(expected[109], 0xA0);
}

TEST_F(Fq777, SticksAndSwitches) {
    Start(0, 255);  // beyond the maximum: ten channels
    EXPECT_EQ(FQ777_Cmds(CMD_NUM_CHANNELS), 10);
    // Fixed ID 0: bind with 44 D5 00, sum 0x119 -> 19.
    EXPECT_EQ(Frame(Call()), SsvFrame(BIND_ADDR, 0, {0x20, 0x15, 0x05, 0x06, 0x44, 0xD5, 0x00, 0x19}));
    for (int i = 0; i < 19; i++) Call();
    struct Case {
        int32_t value;  // channels 1-4
        int32_t ch6, ch9, ch10;
        Bytes bytes;  // bytes 0-3, 5
    };
    const Case cases[] = {
        {0, 0, 0, 0, {50, 50, 50, 50, 0x41}},
        {10000, 1, 0, 0, {100, 0, 100, 0, 0xC1}},  // ch1 at +100 %: byte 3 = 0
        {-15000, 0, 1, 0, {0, 100, 0, 100, 0x45}},
        {5000, 0, 0, 1, {75, 25, 75, 25, 0x01}},
        {0, 1, 0, 1, {50, 50, 50, 50, 0x81}},
        {0, 1, 1, 1, {50, 50, 50, 50, 0x85}},
    };
    int pid = 0;
    for (const Case& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.value;
        Channels[5] = c.ch6;
        Channels[8] = c.ch9;
        Channels[9] = c.ch10;
        const ToyCall call = Call();
        const Bytes p = SsvPayload(Frame(call));
        EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3], p[5]}), c.bytes) << c.value;
        // The whole frame, CRC included, for the data address of fixed ID 0.
        EXPECT_EQ(Frame(call), SsvFrame(ADDR_ID0, pid, p));
        pid = (pid + 1) & 3;
    }
}

TEST_F(Fq777, Commands) {
    Start();
    ExpectAnswers(FQ777_Cmds,
                  {{CMD_AUTOBIND_ENABLED, 1}, {CMD_DEFAULT_NUM_CHANNELS, 10}, {CMD_CURRENT_ID, FIXED_ID}});
    EXPECT_NE(FQ777_Cmds(CMD_GET_OPTIONS), 0);
    ExpectAnswers(FQ777_Cmds, {{CMD_TELEMETRY_STATE, -1}});
    ExpectStopsAndChecksTheModule(h, FQ777_Cmds);
}
}  // namespace
