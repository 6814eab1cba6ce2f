// Q303, CX35, CX10D and CX10WD from the XN297 frames they hand the nRF24L01:
// identifier and hop channels, the bind run and the data address, the
// MSB-first and word packets, the switch bits, the button state machines,
// bit rates, whitening and timing.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/toy_fixture.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_frames.h"

namespace {
constexpr int Q303 = 0, CX35 = 1, CX10D = 2, CX10WD = 3;
constexpr int32_t FIXED = 0x123456;
constexpr int SIZE[4] = {10, 10, 11, 11};
constexpr uint32_t PERIOD[4] = {1500, 3000, 3000, 3000};

// txid = the generator (fed the fixed id when set, four rounds), lowest byte
// first; CX35 and CX10D keep txid[0] & 7.
Bytes expected_txid(int32_t fixed, int format) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed, {}, 4);
    Bytes t = {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16),
               static_cast<uint8_t>(s >> 24)};
    if (format == CX35 || format == CX10D) t[0] &= 7;
    return t;
}
// Q303, CX10WD: 70 + 2i + (txid[0] & 3). CX35, CX10D: from 20 by 3 * txid[0]
// + 6, 51 back above 65, one more step at 19 and below; CX35 every third.
Bytes expected_hops(const Bytes& txid, int format) {
    Bytes h;
    if (format == Q303 || format == CX10WD) {
        for (int i = 0; i < 4; i++) h.push_back(static_cast<uint8_t>(70 + 2 * i + (txid[0] & 3)));
        return h;
    }
    const int step = 3 * txid[0] + 6;
    h.push_back(20);
    for (int i = 1; i < 16; i++) {
        int c = h.back() + step;
        if (c > 65) c -= 51;
        if (c <= 19) c += step;
        h.push_back(static_cast<uint8_t>(c));
    }
    if (format == CX35) h = {h[0], h[3], h[6], h[9]};
    return h;
}

class Q303Test : public ToyTest {
protected:
    int format = Q303;

    void StartFormat(int f, int32_t fixed = FIXED, ProtoCommand cmd = CMD_INIT, bool test_channels = true) {
        format = f;
        h.Reset(0, 11);
        Model.protocol_opts[0] = static_cast<int16_t>(f);
        Model.protocol = PROTOCOL_Q303;
        Model.fixed_id = fixed;
        if (test_channels)
            for (int i = 0; i < 6; i++) Channels[i] = TOY_CHANNELS[i];
        Q303_Cmds(cmd);
    }
    Bytes Payload(const Bytes& frame, Bytes* addr = nullptr) {
        const Xn297Frame f = DecodeXn297(frame, 5, SIZE[format], format != Q303, true);
        EXPECT_TRUE(f.ok) << frame.size();
        EXPECT_TRUE(f.crc_ok);
        if (addr) *addr = f.addr;
        return f.payload;
    }
    // Four bind packets and the silent switch-over call.
    void ToData() {
        for (int i = 0; i < 5; i++) Call();
    }
    Bytes NextData(Bytes* addr = nullptr) { return Payload(Call().packets.at(0), addr); }
    uint8_t Cmd(const Bytes& p) const {
        return format == CX35 ? p[9] : format == CX10D ? p[10] : p[9] & ~0x02;
    }
};

TEST_F(Q303Test, CommandAnswers) {
    StartFormat(Q303);
    EXPECT_EQ(Q303_Cmds(CMD_NUM_CHANNELS), 11);
    EXPECT_EQ(Q303_Cmds(CMD_DEFAULT_NUM_CHANNELS), 11);
    EXPECT_EQ(Q303_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(Q303_Cmds(CMD_CURRENT_ID), FIXED);
    EXPECT_EQ(Q303_Cmds(CMD_TELEMETRY_STATE), -1);
    auto o = PROTO_OptionsFrom(Q303_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(o, nullptr);
    const char* want[] = {"Format", "Q303", "CX35", "CX10D", "CX10WD"};
    for (int i = 0; i < 5; i++) EXPECT_STREQ(o[i], want[i]);
    EXPECT_EQ(o[5], nullptr);
    EXPECT_EQ(o[6], nullptr);
    EXPECT_EQ(Q303_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(Q303_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(Q303Test, ChipSetUpAndBitRateByFormat) {
    for (int f : {Q303, CX35, CX10D, CX10WD}) {
        StartFormat(f);
        const auto w = RegisterWrites(h.Take(), NRF);
        auto has = [&](uint8_t reg, Bytes v) {
            return std::find(w.begin(), w.end(), RegWrite{reg, v}) != w.end();
        };
        EXPECT_TRUE(has(NRF24L01_02_EN_RXADDR, {0x01}));
        EXPECT_TRUE(has(NRF24L01_03_SETUP_AW, {0x03}));
        EXPECT_TRUE(has(NRF24L01_04_SETUP_RETR, {0x00}));
        EXPECT_TRUE(has(NRF24L01_1D_FEATURE, {0x01}));
        // RF_SETUP bit 5 set and bit 3 clear for 250 kbit/s, both clear for 1M.
        bool seen_250k = false;
        for (const auto& x : w)
            if (x.reg == NRF24L01_06_RF_SETUP && (x.data[0] & 0x28) == 0x20) seen_250k = true;
        EXPECT_EQ(seen_250k, f == Q303) << f;
        EXPECT_EQ(FirstDelay(), 500u);
        EXPECT_EQ(PROTOCOL_Binding(), static_cast<int>(4 * PERIOD[f] / 1000)) << "ms";
    }
}

TEST_F(Q303Test, EveryStartBindsWithFourPacketsThenTheDataAddress) {
    for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
        for (int32_t fixed : {0, FIXED}) {
            for (int f : {Q303, CX35, CX10D, CX10WD}) {
                StartFormat(f, fixed, cmd);
                const Bytes t = expected_txid(fixed, f);
                Bytes bind = {0xAA, t[0], t[1], t[2], t[3]};
                bind.resize(SIZE[f], 0);
                for (int i = 0; i < 4; i++) {
                    const ToyCall c = Call();
                    ASSERT_EQ(c.packets.size(), 1u) << "the first call already binds";
                    EXPECT_EQ(c.delay, PERIOD[f]);
                    EXPECT_EQ(c.channel(), 2);
                    Bytes addr;
                    EXPECT_EQ(Payload(c.packets[0], &addr), bind) << f << " " << fixed;
                    EXPECT_EQ(addr, Bytes(5, 0xCC));
                }
                const ToyCall end = Call();
                EXPECT_TRUE(end.packets.empty());
                EXPECT_EQ(end.delay, PERIOD[f]);
                EXPECT_EQ(PROTOCOL_Binding(), 0);
                Bytes addr;
                NextData(&addr);
                EXPECT_EQ(addr, (Bytes{0x55, t[0], t[1], t[2], t[3]}));
            }
        }
    }
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 % (limited to +-100 %):
//  Q303: A = ch1 1000 -> 0 = 1000, E = ch2 1000 -> 0 = 1000, T = 500,
//  R = ch4 0 -> 1000 at +50 % = 750. MSB first: 1000 >> 2 = 0xFA;
//  (1000 << 6 | 1000 >> 4) & FF = 0x3E; (1000 << 4 | 500 >> 6) & FF = 0x87;
//  (500 << 2 | 750 >> 8) & FF = 0xD2; 750 & FF = 0xEE. Byte 8 0x03 | 0x40
//  (ch5 on); byte 9 0x40 | 0x80 (ch6 on).
//  CX35: A = ch1 0 -> 1000 = 0: 0x00, 0x3E, then as Q303. G = ch11 at 0:
//  731 + (-389 * 10000) / 20000 = 731 - 194 = 537 (0x219): byte 6 = 0x86,
//  byte 7 = 0x40 | 0x3E; byte 8 0x80; byte 9 the command (0 at first).
//  CX10D/WD: A = ch1 1000 -> 2000 = 1000 (E8 03), E = ch2 2000 -> 1000 =
//  2000 (D0 07), T = 1500 (DC 05), R = 2000 - 750 = 1250 (E2 04) | 0x10 by
//  ch6; CX10D byte 9 0x02 and command 0; CX10WD command | 0x02, then 0.
TEST_F(Q303Test, FirstDataPacketOfEachFormat) {
    const Bytes want[4] = {
        {0x55, 0xFA, 0x3E, 0x87, 0xD2, 0xEE, 0x10, 0x10, 0x43, 0xC0},
        {0x55, 0x00, 0x3E, 0x87, 0xD2, 0xEE, 0x86, 0x7E, 0x80, 0x00},
        {0x55, 0xE8, 0x03, 0xD0, 0x07, 0xDC, 0x05, 0xE2, 0x14, 0x02, 0x00},
        {0x55, 0xE8, 0x03, 0xD0, 0x07, 0xDC, 0x05, 0xE2, 0x14, 0x02, 0x00},
    };
    for (int f : {Q303, CX35, CX10D, CX10WD}) {
        StartFormat(f);
        ToData();
        EXPECT_EQ(NextData(), want[f]) << f;
    }
    // Centred Q303 sticks: 500 each -> 7D 1F 47 D1 F4.
    StartFormat(Q303, FIXED, CMD_INIT, false);
    ToData();
    const Bytes p = NextData();
    EXPECT_EQ(Bytes(p.begin() + 1, p.begin() + 6), (Bytes{0x7D, 0x1F, 0x47, 0xD1, 0xF4}));
}

TEST_F(Q303Test, Q303SwitchBitsAndChannel11Thresholds) {
    struct Case {
        int channel;
        int32_t value;
        int byte;
        uint8_t bit;
    } cases[] = {
        {5, 1, 8, 0x40},      {10, 1, 8, 0x80},    {9, 1, 9, 0x08},      {6, 1, 9, 0x80},
        {7, 1, 9, 0x10},      {8, 1, 9, 0x01},     {11, -5001, 9, 0x04}, {11, 5001, 9, 0x20},
        {11, -5000, 9, 0x00}, {11, 5000, 9, 0x00}, {11, 0, 9, 0x00},
    };
    for (const auto& c : cases) {
        StartFormat(Q303, FIXED, CMD_INIT, false);
        ToData();
        Channels[c.channel - 1] = c.value;
        const Bytes p = NextData();
        EXPECT_EQ(p[8], 0x03 | (c.byte == 8 ? c.bit : 0)) << c.channel << " " << c.value;
        EXPECT_EQ(p[9], 0x40 | (c.byte == 9 ? c.bit : 0)) << c.channel << " " << c.value;
    }
}

TEST_F(Q303Test, HopChannelsByFormat) {
    for (int f : {Q303, CX35, CX10D, CX10WD}) {
        for (int32_t fixed : {0, FIXED}) {
            StartFormat(f, fixed);
            ToData();
            const Bytes hops = expected_hops(expected_txid(fixed, f), f);
            Bytes seen;
            for (size_t i = 0; i < 2 * hops.size(); i++)
                seen.push_back(static_cast<uint8_t>(Call().channel()));
            Bytes want = hops;
            want.insert(want.end(), hops.begin(), hops.end());
            EXPECT_EQ(seen, want) << f << " " << fixed;
        }
    }
    // A fixed id giving txid[0] & 7 = 0: step 6 from 20, 68 -> 17 -> 23.
    int32_t fixed = 1;
    while (expected_txid(fixed, CX10D)[0] != 0) fixed++;
    StartFormat(CX10D, fixed);
    ToData();
    Bytes seen;
    for (int i = 0; i < 16; i++) seen.push_back(static_cast<uint8_t>(Call().channel()));
    EXPECT_EQ(seen, (Bytes{20, 26, 32, 38, 44, 50, 56, 62, 23, 29, 35, 41, 47, 53, 59, 65}));
}

TEST_F(Q303Test, Cx35ButtonCommands) {
    StartFormat(CX35, FIXED, CMD_INIT, false);
    ToData();
    std::vector<uint8_t> cmds;
    for (int i = 0; i < 250; i++) cmds.push_back(Cmd(NextData()));
    for (int i = 0; i < 250; i++) EXPECT_EQ(cmds[i], i < 50 ? 0x00 : i < 150 ? 0x09 : 0x29) << i;
    // Channel 5 at 0 counts as off: 0x0F once, kept while nothing changes.
    EXPECT_EQ(Cmd(NextData()), 0x0F);
    EXPECT_EQ(Cmd(NextData()), 0x0F);
    struct Step {
        int channel;
        int32_t value;
        uint8_t cmd;
    } steps[] = {
        {5, 10000, 0x0E},    // channel 5 above 0
        {10, 10000, 0x11},   // channel 10 changes side
        {10, -10000, 0x31},  // again: the repeat flag
        {8, 10000, 0x0C},    // channel 8 changes side
        {7, 10000, 0x0B},    // channel 7 pressed
        {7, 10000, 0x0B},    // held: nothing new
        {7, -10000, 0x0B},   // released: nothing sent, the press is forgotten
        {7, 10000, 0x2B},    // pressed again: the repeat
        {6, 10000, 0x10},    // video
        {5, -10000, 0x0F},   // channel 5 back to off
    };
    for (const auto& s : steps) {
        Channels[s.channel - 1] = s.value;
        EXPECT_EQ(Cmd(NextData()), s.cmd) << "channel " << s.channel << " at " << s.value;
    }
}

TEST_F(Q303Test, Cx10ButtonCommandsToggle) {
    struct Case {
        int format;
        uint8_t low_bit;
    } cases[] = {{CX10D, 0x80}, {CX10WD, 0x20}};
    for (const auto& c : cases) {
        StartFormat(c.format, FIXED, CMD_INIT, false);
        ToData();
        Channels[4] = -10000;
        for (int i = 0; i < 50; i++) EXPECT_EQ(Cmd(NextData()), 0) << i;
        const Bytes first = NextData();
        EXPECT_EQ(Cmd(first), c.low_bit) << "the first reading counts as a change";
        if (c.format == CX10WD) {
            EXPECT_EQ(first[9], c.low_bit | 0x02);
            EXPECT_EQ(first[10], 0);
        } else {
            EXPECT_EQ(first[9], 0x02);
        }
        EXPECT_EQ(Cmd(NextData()), c.low_bit) << "held: unchanged";
        Channels[4] = 0;
        EXPECT_EQ(Cmd(NextData()), c.low_bit) << "at 0 nothing changes";
        Channels[4] = 10000;
        EXPECT_EQ(Cmd(NextData()), c.low_bit | 0x40);
        Channels[4] = -10000;
        EXPECT_EQ(Cmd(NextData()), 0x40);
        Channels[4] = 10000;
        EXPECT_EQ(Cmd(NextData()), 0x00);
    }
}

TEST_F(Q303Test, PowerChangeAppliedAfterThePacket) {
    StartFormat(CX35);
    ToData();
    Model.tx_power = static_cast<TxPower>(6);
    EXPECT_FALSE(WritesOf(Call().log, NRF, NRF24L01_06_RF_SETUP).empty());
    EXPECT_TRUE(WritesOf(Call().log, NRF, NRF24L01_06_RF_SETUP).empty());
}
}  // namespace
