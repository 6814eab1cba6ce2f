// HonTai, JJRCX1 and FQ777-951 from what they hand the nRF24L01: the
// identifier, the bind run, the data address from the identifier's nibbles,
// the stick bytes with their rounding term, the format bits, the X-25 CRC,
// plain and XN297 packets, hops and timing.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/command_answers.h"
#include "tests/protocol/toy_fixture.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_frames.h"

namespace {
// These numbers are the values StartFormat writes to Model.protocol_opts[0], and they follow the
// order of the names in the option strings, so reordering either side breaks the match.
constexpr int HONTAI = 0, JJRCX1 = 1, FQ777_951 = 2;
constexpr int32_t FIXED = 0x123456;
const Bytes BIND_ADDR = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};

// CRC-16/X-25 bit by bit: reflected 0x8408 from 0xFFFF, inverted.
uint16_t x25(const Bytes& b, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; i++) {
        // The byte enters at the low end and the register shifts right, because the reflected form
        // handles the lowest bit of each byte first. With n = 0 the loop is skipped and the result
        // is ~0xFFFF = 0.
        crc ^= b[i];
        for (int k = 0; k < 8; k++) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    return static_cast<uint16_t>(~crc);
}
// The body with its CRC appended low byte first.
Bytes with_crc(Bytes body) {
    // The CRC is taken before the first push_back, so it covers the body alone and not its own
    // bytes.
    const uint16_t c = x25(body, body.size());
    body.push_back(static_cast<uint8_t>(c));
    body.push_back(static_cast<uint8_t>(c >> 8));
    return body;
}

// One row per address byte and one column per nibble value, so any nibble from 0 to 15 indexes a
// row without a range check.
constexpr uint8_t ADDR_VALS[4][16] = {
    {0x24, 0x26, 0x2A, 0x2C, 0x32, 0x34, 0x36, 0x4A, 0x4C, 0x4E, 0x54, 0x56, 0x5A, 0x64, 0x66, 0x6A},
    {0x92, 0x94, 0x96, 0x9A, 0xA4, 0xA6, 0xAC, 0xB2, 0xB4, 0xB6, 0xCA, 0xCC, 0xD2, 0xD4, 0xD6, 0xDA},
    {0x93, 0x95, 0x99, 0x9B, 0xA5, 0xA9, 0xAB, 0xAD, 0xB3, 0xB5, 0xC9, 0xCB, 0xCD, 0xD3, 0xD5, 0xD9},
    {0x25, 0x29, 0x2B, 0x2D, 0x33, 0x35, 0x49, 0x4B, 0x4D, 0x59, 0x5B, 0x65, 0x69, 0x6B, 0x6D, 0x6E},
};
// The low nibble of each identifier byte picks from the earlier row of its pair and the high
// nibble from the later one; the fifth byte is fixed. For t3 = 0x12 and t4 = 0x34 the columns are
// 2, 1, 4 and 3, giving 2A 94 A5 2D 24.
Bytes data_addr(uint8_t t3, uint8_t t4) {
    return {ADDR_VALS[0][t3 & 0x0F], ADDR_VALS[1][t3 >> 4], ADDR_VALS[2][t4 & 0x0F], ADDR_VALS[3][t4 >> 4],
            0x24};
}

// Prefix by format, then bits 8-15 and 0-7 of the generator fed the fixed id
// (when set) and four rounds.
Bytes expected_txid(int32_t fixed, int format) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed, {}, 4);
    // Only JJRCX1 has its own prefix; FQ777-951 shares the HonTai one. The two bytes appended next
    // land at indexes 3 and 4, the ones data_addr takes its nibbles from.
    Bytes t = format == JJRCX1 ? Bytes{0x4B, 0x59, 0x3A} : Bytes{0x4C, 0x4B, 0x3A};
    t.push_back(static_cast<uint8_t>(s >> 8));
    t.push_back(static_cast<uint8_t>(s));
    return t;
}

// Each test goes through StartFormat, then either steps the bind run with Call or skips it with
// ToData, and reads packets through Payload, which hides whether they went out plain or in an
// XN297 frame.
class HonTai : public ToyTest {
protected:
    // Remembers the format last started, because Payload picks its decoding by it. StartFormat
    // keeps it equal to the protocol option; setting the option alone would leave the two out of
    // step.
    int format = HONTAI;

    // The model is filled in after the reset and before the command, so the command already sees
    // the format, identifier and channel count. Channels 1-6 get the shared test values; a test
    // that needs other sticks must overwrite Channels after this call.
    void StartFormat(int f, int32_t fixed = FIXED, int channels = 11, ProtoCommand cmd = CMD_INIT) {
        format = f;
        h.Reset(0, channels);
        Model.protocol_opts[0] = static_cast<int16_t>(f);
        Model.protocol = PROTOCOL_HONTAI;
        Model.fixed_id = fixed;
        for (int i = 0; i < 6; i++) Channels[i] = TOY_CHANNELS[i];
        HonTai_Cmds(cmd);
    }
    // The payload of a packet as built, for either air format.
    Bytes Payload(const Bytes& packet, int len, Bytes* addr = nullptr) {
        // Plain packets come back whole: len is not checked and addr is left untouched, so a
        // caller can't read an address from a JJRCX1 packet.
        if (format == JJRCX1) return packet;
        // The length counts the body plus its two X-25 CRC bytes: 8 + 2 = 10 for a bind packet, 10
        // + 2 = 12 for a data packet. The XN297 CRC checked below is a separate one around the
        // payload.
        const Xn297Frame f = DecodeXn297(packet, 5, len, true, true);
        EXPECT_TRUE(f.ok);
        EXPECT_TRUE(f.crc_ok) << "the XN297 CRC is on";
        if (addr) *addr = f.addr;
        return f.payload;
    }
    // Past the silent call and the 20 bind packets and the switch-over call.
    void ToData() {
        // The next Call then returns the first data packet. One step fewer would leave it on the
        // switch-over, which sends nothing, and packets.at(0) would throw.
        for (int i = 0; i < 22; i++) Call();
    }
};

TEST_F(HonTai, CrcHelperMatchesTheCheckValue) {
    const Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The published check value for these nine digits is 0x906E, so low byte first it ends in 6E
    // 90. This pins the helper itself, since the packet tests build their expected CRC with it.
    EXPECT_EQ(with_crc(digits), (Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0x6E, 0x90}));
    // The table's edge case: txid[3] 0x00 and txid[4] 0xFF.
    EXPECT_EQ(data_addr(0x00, 0xFF), (Bytes{0x24, 0x92, 0xD9, 0x6E, 0x24}));
}

TEST_F(HonTai, CommandAnswers) {
    StartFormat(HONTAI);
    ExpectAnswers(HonTai_Cmds, {
                                   {CMD_NUM_CHANNELS, 11},
                                   {CMD_DEFAULT_NUM_CHANNELS, 11},
                                   {CMD_AUTOBIND_ENABLED, 1},
                                   {CMD_CURRENT_ID, FIXED},
                                   {CMD_TELEMETRY_STATE, -1},
                               });
    ExpectOptionStrings(HonTai_Cmds, {"Format", "Hontai", "JJRCX1", "FQ777-951", nullptr, nullptr});
    ExpectStopsAndChecksTheModule(h, HonTai_Cmds);
}

TEST_F(HonTai, ChipSetUpByFormat) {
    // One format for each way of sending: HonTai stands for the XN297 frames, JJRCX1 for plain
    // packets.
    for (int f : {HONTAI, JJRCX1}) {
        StartFormat(f);
        const auto w = RegisterWrites(h.Take(), NRF);
        // Looks for the write anywhere in the set-up log, so neither the order nor a later
        // overwrite of the same register is checked.
        auto has = [&](uint8_t reg, Bytes v) {
            return std::find(w.begin(), w.end(), RegWrite{reg, v}) != w.end();
        };
        EXPECT_TRUE(has(NRF24L01_07_STATUS, {0x70}));
        EXPECT_TRUE(has(NRF24L01_01_EN_AA, {0x00}));
        if (f == JJRCX1) {
            EXPECT_TRUE(has(NRF24L01_10_TX_ADDR, BIND_ADDR)) << "plain: the bind address itself";
            EXPECT_TRUE(has(NRF24L01_04_SETUP_RETR, {0xFF}));
            EXPECT_TRUE(has(NRF24L01_1C_DYNPD, {0x3F}));
            EXPECT_TRUE(has(NRF24L01_1D_FEATURE, {0x07}));
        } else {
            EXPECT_TRUE(has(NRF24L01_10_TX_ADDR, {0x55, 0x0F, 0x71, 0x0C, 0x00})) << "the XN297 preamble";
            EXPECT_TRUE(has(NRF24L01_04_SETUP_RETR, {0x00}));
            EXPECT_TRUE(has(NRF24L01_1C_DYNPD, {0x00}));
            EXPECT_TRUE(has(NRF24L01_1D_FEATURE, {0x00}));
        }
        EXPECT_EQ(FirstDelay(), 500u);
        EXPECT_EQ(PROTOCOL_Binding(), 3) << "20 x 150 / 1000 ms";
    }
}

TEST_F(HonTai, EveryStartBindsWithTwentyPacketsOnChannelZero) {
    // CMD_INIT and CMD_BIND must give the same bind run, with or without a fixed id. The nested
    // loops make 2 x 2 x 2 = 8 runs, each restarted by StartFormat.
    for (ProtoCommand cmd : {CMD_INIT, CMD_BIND}) {
        for (int32_t fixed : {0, FIXED}) {
            for (int f : {HONTAI, JJRCX1}) {
                StartFormat(f, fixed, 11, cmd);
                const ToyCall silent = Call();
                EXPECT_TRUE(silent.packets.empty());
                EXPECT_EQ(silent.delay, 150u);
                // Bytes 0-4 txid, 5-7 zero, CRC over 0-7.
                Bytes body = expected_txid(fixed, f);
                body.insert(body.end(), {0, 0, 0});
                const Bytes want = with_crc(body);
                for (int i = 0; i < 20; i++) {
                    const ToyCall c = Call();
                    // An assertion that ends the test, because packets[0] is read below and would
                    // be out of range if nothing was sent.
                    ASSERT_EQ(c.packets.size(), 1u) << i;
                    EXPECT_EQ(c.delay, 150u);
                    EXPECT_EQ(c.channel(), 0);
                    Bytes addr;
                    EXPECT_EQ(Payload(c.packets[0], 10, &addr), want) << "format " << f << " id " << fixed;
                    // Payload fills addr only for XN297 frames. For JJRCX1 the bind address is
                    // checked as a register write in ChipSetUpByFormat.
                    if (f != JJRCX1) {
                        EXPECT_EQ(addr, BIND_ADDR);
                    }
                }
                EXPECT_GT(PROTOCOL_Binding(), 0) << "the indication lasts until the switch-over";
                const ToyCall end = Call();
                EXPECT_TRUE(end.packets.empty());
                EXPECT_EQ(PROTOCOL_Binding(), 0);
                // The data address from the identifier's nibbles.
                const Bytes t = expected_txid(fixed, f);
                if (f == JJRCX1) {
                    // A plain packet does not contain its address, so the new one shows up as a
                    // register write during the switch-over call.
                    EXPECT_EQ(WritesOf(end.log, NRF, NRF24L01_10_TX_ADDR).at(0), data_addr(t[3], t[4]));
                } else {
                    Bytes addr;
                    // In an XN297 frame the address travels inside the packet, so it takes one
                    // more Call, the first data packet, to see it.
                    Payload(Call().packets.at(0), 12, &addr);
                    EXPECT_EQ(addr, data_addr(t[3], t[4]));
                }
            }
        }
    }
    // Guards the loop above: if the fixed id did not change the identifier, both id cases would
    // test the same bytes.
    EXPECT_NE(expected_txid(0, HONTAI), expected_txid(FIXED, HONTAI));
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 % (limited to +-100 %):
//   byte 3 = (ch3 0 -> 127) << 1: (10000 + 20000/127) * 127 / 20000 = 64 -> 0x80
//   byte 4 = ch1 63 -> 1 at -100 %: 63
//   byte 5 = ch2 1 -> 63 at -100 %: 1 + 322 * 62 / 20000 = 1
//   byte 6 = ch4 63 -> 1 at +50 %: 63 - 15000 * 62 / 20000 = 63 - 46 = 17
//   byte 7 = ch1 -16 -> 16 at -100 %: -16 + 312 * 32 / 20000 = -16 (0xF0)
//   byte 8 = ch4 at +50 %: -16 + 15312 * 32 / 20000 = -16 + 24 = 8
//   byte 9 = ch2 at -100 %: 0xF0
// Channel 5 (+100 %) and 6 (+150 %) are on, 7-11 off.
TEST_F(HonTai, DataPacketsOfTheThreeFormats) {
    struct Case {
        int format;
        Bytes body;
    } cases[] = {
        // 0x0B; byte 5 OR 0x40 by channel 6.
        {HONTAI, {0x0B, 0x00, 0x00, 0x80, 0x3F, 0x41, 0x11, 0xF0, 0x08, 0xF0}},
        // 0x02 by channel 5; byte 4 OR 0x80; byte 5 0x40 by channel 6; byte 8 0xC0.
        {JJRCX1, {0x02, 0x00, 0x00, 0x80, 0xBF, 0x41, 0x11, 0xF0, 0xC0, 0xF0}},
        // byte 3 OR 0x01 by channel 6; byte 4 OR 0xC0; byte 4 low 63 > 61 and
        // byte 5 low 1 <= 2: byte 5 OR 0x80.
        {FQ777_951, {0x00, 0x00, 0x00, 0x81, 0xFF, 0x81, 0x11, 0xF0, 0x08, 0xF0}},
    };
    for (const auto& c : cases) {
        // StartFormat also loads the channel values worked out above. The listed bodies hold 10
        // bytes, and with_crc brings them to the 12 that Payload is asked for.
        StartFormat(c.format);
        ToData();
        const ToyCall d = Call();
        ASSERT_EQ(d.packets.size(), 1u);
        EXPECT_EQ(Payload(d.packets[0], 12), with_crc(c.body)) << c.format;
    }
}

TEST_F(HonTai, StickBytesAtCentreAndFullDeflection) {
    // All four sticks share one value, so bytes 7-9 share one trim. Bytes 4 and 6 fall as the
    // stick rises while byte 5 climbs: at centre byte 5 is 1 + 10322 * 62 / 20000 = 1 + 31 = 32.
    // Byte 3 needs its rounding term there: 10157 * 127 / 20000 gives 64, doubled to 128, where
    // 10000 alone would give 63 and 126.
    struct Case {
        int32_t v;
        uint8_t b3, b4, b5, b6, trim;
    } cases[] = {
        {0, 128, 32, 32, 32, 0},
        {10000, 254, 1, 63, 1, 16},  // (20000 + 157) * 127 / 20000 = 127
        {-10000, 0, 63, 1, 63, 0xF0},
        {15000, 254, 1, 63, 1, 16},  // limited to +100 %
    };
    for (const auto& c : cases) {
        StartFormat(HONTAI);
        for (int ch = 0; ch < 4; ch++) Channels[ch] = c.v;
        // Channels 5-11 must be off, because their switch bits share bytes with the sticks:
        // channel 6, left on by StartFormat, would add 0x40 to byte 5.
        for (int ch = 4; ch < 11; ch++) Channels[ch] = 0;
        ToData();
        const Bytes p = Payload(Call().packets.at(0), 12);
        EXPECT_EQ((Bytes(p.begin() + 3, p.begin() + 10)),
                  (Bytes{c.b3, c.b4, c.b5, c.b6, c.trim, c.trim, c.trim}))
            << c.v;
    }
}

TEST_F(HonTai, SwitchBitsOfEachFormat) {
    struct Case {
        int format;
        int channel;  // 1-based, switched on alone
        int byte;
        uint8_t bit;
    } cases[] = {
        {HONTAI, 7, 3, 0x01},    {HONTAI, 10, 4, 0x80},   {HONTAI, 9, 4, 0x40},    {HONTAI, 11, 5, 0x80},
        {HONTAI, 6, 5, 0x40},    {HONTAI, 8, 6, 0x80},    {JJRCX1, 5, 0, 0x02},    {JJRCX1, 7, 3, 0x01},
        {JJRCX1, 11, 5, 0x80},   {JJRCX1, 6, 5, 0x40},    {JJRCX1, 8, 6, 0x80},    {JJRCX1, 10, 8, 0x02},
        {JJRCX1, 9, 8, 0x01},    {FQ777_951, 7, 0, 0x01}, {FQ777_951, 8, 0, 0x02}, {FQ777_951, 6, 3, 0x01},
        {FQ777_951, 9, 6, 0x40},
    };
    for (const auto& c : cases) {
        StartFormat(c.format);
        for (auto& v : Channels) v = 0;
        ToData();
        // The reference comes from the same run with every channel at 0, so whatever the format
        // sets by itself is already in it.
        const Bytes off = Payload(Call().packets.at(0), 12);
        Channels[c.channel - 1] = 1;  // just above 0
        const Bytes on = Payload(Call().packets.at(0), 12);
        Bytes want = off;
        want[c.byte] |= c.bit;
        // The switch bit changes the body, so bytes 10 and 11 need a new CRC over the first ten.
        // Comparing the whole packet then also shows that no other bit moved.
        const uint16_t crc = x25(want, 10);
        want[10] = static_cast<uint8_t>(crc);
        want[11] = static_cast<uint8_t>(crc >> 8);
        EXPECT_EQ(on, want) << "format " << c.format << " channel " << c.channel;
    }
    // A model of 8 channels carries no channel 9-11 bits.
    StartFormat(HONTAI, FIXED, 8);
    // Every channel is driven fully on, those past the eighth too, so a clear bit below can only
    // come from the channel count.
    for (auto& v : Channels) v = 10000;
    ToData();
    const Bytes p = Payload(Call().packets.at(0), 12);
    EXPECT_EQ(p[4] & 0xC0, 0) << "channels 9 and 10 beyond the model";
    EXPECT_EQ(p[5] & 0x80, 0) << "channel 11 beyond the model";
    EXPECT_EQ(p[6] & 0x80, 0x80) << "channel 8 carried";
}

TEST_F(HonTai, HopsOverThreeChannelsOfTheFormatAndPowerPerPacket) {
    struct Case {
        int format;
        Bytes chans;
    } cases[] = {{HONTAI, {5, 25, 40}}, {JJRCX1, {10, 30, 45}}, {FQ777_951, {5, 25, 40}}};
    for (const auto& c : cases) {
        StartFormat(c.format);
        ToData();
        Bytes seen;
        // Six packets go through the three channels twice, which shows the wrap from the last back
        // to the first as well as the starting channel.
        for (int i = 0; i < 6; i++) {
            const ToyCall d = Call();
            EXPECT_EQ(d.delay, 150u);
            seen.push_back(static_cast<uint8_t>(d.channel()));
        }
        EXPECT_EQ(seen, (Bytes{c.chans[0], c.chans[1], c.chans[2], c.chans[0], c.chans[1], c.chans[2]}));
    }
    StartFormat(HONTAI);
    ToData();
    // The power changes only once data is running, so the next call has to write it to the chip.
    // The call after that sees the same power and must leave the register alone.
    Model.tx_power = static_cast<TxPower>(6);
    const ToyCall d = Call();
    ASSERT_FALSE(WritesOf(d.log, NRF, NRF24L01_06_RF_SETUP).empty()) << "a changed power after the packet";
    EXPECT_EQ(WritesOf(Call().log, NRF, NRF24L01_06_RF_SETUP).size(), 0u);
}
}  // namespace
