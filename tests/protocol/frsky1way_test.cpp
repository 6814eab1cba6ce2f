// The FrSky V8 one-way protocol from the bytes it writes to the CC2500:
// register set-up, identifier and CRC seed, bind and data packets, the hop
// sequence (the same for every transmitter), its microsecond delays and the
// options.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/crc_reflected.h"
#include "protocol/frsky1way_cc2500.h"
#include "protocol/protocol.h"
#include "tests/protocol/frsky_test_util.h"

namespace {
// Compares the driver's radio traffic with values worked out separately here. Configure resets the
// harness, fills Model and derives the expected identifier and CRC seed; Start then issues the
// bind or init command and returns the set-up log, after which the harness hands over packets. A
// new fixed ID must go through Configure, or the expectations no longer match. Packets are 15
// bytes, the last a CRC over the first 14.
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x1234;
constexpr uint8_t CHANNR = 0x0A;

// CRC-8, polynomial 0x07, most significant bit first.
uint8_t crc8_07(uint8_t c, const Bytes& d, size_t n) {
    // n lets the CRC cover a packet's first 14 bytes and leave out the fifteenth, the CRC itself.
    // It must not exceed the size of d.
    for (size_t i = 0; i < n; i++) {
        c ^= d[i];
        for (int b = 0; b < 8; b++) c = static_cast<uint8_t>((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
    }
    return c;
}
// Reflected: the start value's bits reversed, polynomial 0x83 shifted right.
uint8_t crc8_83(uint8_t init, const Bytes& d) {
    // A start value of 0x6B, 01101011, becomes 11010110 = 0xD6 before the first byte goes in. The
    // result is returned without being reversed back.
    uint8_t r = 0;
    for (int b = 0; b < 8; b++)
        if (init & (1 << b)) r |= static_cast<uint8_t>(0x80 >> b);
    for (uint8_t x : d) {
        r ^= x;
        for (int b = 0; b < 8; b++) r = static_cast<uint8_t>((r & 1) ? (r >> 1) ^ 0x83 : r >> 1);
    }
    return r;
}

class Frsky1way : public ::testing::Test {
protected:
    ProtocolHarness h;
    uint16_t id = 0;
    uint8_t seed_crc = 0;

    void SetUp() override { Configure(8, FIXED_ID); }
    void Configure(int channels, int32_t fixed) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_FRSKY1WAY;
        Model.fixed_id = fixed;
        Model.tx_power = TXPOWER_1mW;
        id = static_cast<uint16_t>(FrskyExpectedTxId(fixed) & 0x7FFF);
        // The high byte goes in first here, although packets carry the identifier low byte first.
        seed_crc = crc8_83(0x6B, {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)});
    }
    Transactions Start(bool bind) {
        FRSKY1WAY_Cmds(bind ? CMD_BIND : CMD_INIT);
        return h.Take();
    }
};

TEST(Frsky1wayCrc, BothCrcsAgainstKnownValues) {
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The CRC-8 check value of polynomial 0x07 from 0; the reflected one
    // worked out by the loop above (0xAE), and the kit's functions agree.
    EXPECT_EQ(crc8_07(0, check, 9), 0xF4);
    EXPECT_EQ(crc8(0, check.data(), 9), 0xF4);
    EXPECT_EQ(crc8_83(0, check), 0xAE);
    EXPECT_EQ(crc8_le(0, check.data(), 9), 0xAE);
    const uint8_t id[2] = {0x12, 0x34};
    // The check string starts from 0, which is the same reversed, so only a non-zero start tests
    // the bit reversal.
    EXPECT_EQ(crc8_le(0x6B, id, 2), 0x69);
}

TEST_F(Frsky1way, SetUpRegisters) {
    Model.protocol_opts[FRSKY1WAY_OPT_FINE] = 10;
    Model.protocol_opts[FRSKY1WAY_OPT_COARSE] = 0;  // 0 - 99 = 0x9D
    const auto log = Start(false);
    // Fine tuning 10 appears as 0x0A in register 0x0C. Register 0x3E is listed twice, and the 1 mW
    // level has to come last to stand.
    const std::vector<RegWrite> want = {
        {0x17, {0x0C}}, {0x18, {0x18}}, {0x06, {0xFF}}, {0x07, {0x04}}, {0x08, {0x05}},
        {0x3E, {0xFE}}, {0x0B, {0x08}}, {0x0C, {0x0A}}, {0x0D, {0x5C}}, {0x0E, {0x58}},
        {0x0F, {0x9D}}, {0x10, {0xAA}}, {0x11, {0x10}}, {0x12, {0x93}}, {0x13, {0x23}},
        {0x14, {0x7A}}, {0x15, {0x41}}, {0x19, {0x16}}, {0x1A, {0x6C}}, {0x1B, {0x43}},
        {0x1C, {0x40}}, {0x1D, {0x91}}, {0x21, {0x56}}, {0x22, {0x10}}, {0x23, {0xA9}},
        {0x24, {0x0A}}, {0x25, {0x00}}, {0x26, {0x11}}, {0x29, {0x59}}, {0x2C, {0x88}},
        {0x2D, {0x31}}, {0x2E, {0x0B}}, {0x03, {0x07}}, {0x09, {0x00}}, {0x00, {0x2F}},
        {0x02, {0x6F}},  // transmit
        {0x3E, {0x46}},  // 1 mW, level 2
    };
    ExpectWrites(RegisterWrites(log, CHIP), want);
    EXPECT_EQ(Strobes(log, CHIP), Bytes{0x36});
}

TEST_F(Frsky1way, BindPackets) {
    for (int32_t fixed : {0, FIXED_ID}) {
        Configure(8, fixed);
        Start(true);
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        for (int i = 0; i < 12; i++) {
            Transactions log;
            const Bytes p = h.NextPacket(CHIP, &log);
            // A bind packet carries five hop list entries from index k: i = 1 gives k = 5 and
            // channels 31, 36, 41, 46, 51. Ten packets cover 50 entries; the last two of the
            // twelve show k starting again at 0.
            const uint8_t k = static_cast<uint8_t>(i % 10 * 5);
            Bytes want = {0x0E, 0x03, 0x01, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), k};
            for (int j = 0; j < 5; j++) want.push_back(static_cast<uint8_t>(k * 5 + 6 + 5 * j));
            want.insert(want.end(), {0, 0, 0});
            // The bind CRC starts from 0x93 whatever the identifier is; at this point want holds
            // exactly the 14 bytes it covers.
            want.push_back(crc8_07(0x93, want, 14));
            ASSERT_EQ(p, want) << fixed << " " << i;
            EXPECT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{0});
        }
    }
    // k = 45: channels 231 ... 251 still fit a byte.
    EXPECT_EQ(45 * 5 + 26, 251);
}

TEST_F(Frsky1way, IdentifierFromSerialNumberAndFixedId) {
    // If the two identifiers were equal, the loop below could not tell whether the driver uses the
    // fixed ID.
    EXPECT_NE(FrskyExpectedTxId(0) & 0x7FFF, FrskyExpectedTxId(FIXED_ID) & 0x7FFF);
    for (int32_t fixed : {0, FIXED_ID}) {
        Configure(8, fixed);
        Start(false);
        const Bytes p = h.NextPacket(CHIP);
        EXPECT_EQ(p[1] | p[2] << 8, id) << fixed;
        EXPECT_EQ(p[2] & 0x80, 0) << "15 bits";
        EXPECT_EQ(p[14], crc8_07(seed_crc, p, 14)) << "data CRC seeded from the identifier";
        // The command answers with the fixed ID from Model, not with the identifier sent on air.
        EXPECT_EQ(FRSKY1WAY_Cmds(CMD_CURRENT_ID), fixed);
    }
}

TEST_F(Frsky1way, HopSequenceIsTheSameForEveryTransmitter) {
    // seed x 170 mod 30323 from 1: 170, 28900, 674, 23611; channel
    // (seed & 0xFF) mod 50, CHANNR x 5 + 6: 106, 146, 66, 51.
    const uint16_t seeds[] = {170, 28900, 674, 23611};
    // Second entry: 170 x 170 = 28900, low byte 0xE4 = 228, mod 50 = 28, and 28 x 5 + 6 = 146.
    // Third seed: 28900 x 170 = 4913000, less 162 x 30323, leaves 674.
    const uint8_t chans[] = {106, 146, 66, 51};
    for (int32_t fixed : {0, FIXED_ID, 77}) {
        for (bool bind : {false, true}) {
            Configure(8, fixed);
            Start(bind);
            // The bind packets have to be over before data starts. That the seeds then still begin
            // at 170 shows that binding does not advance the sequence.
            if (bind) h.RunPackets(200, CHIP);
            for (int i = 0; i < 4; i++) {
                Transactions log;
                const Bytes p = h.NextPacket(CHIP, &log);
                ASSERT_EQ(p.size(), 15u);
                EXPECT_EQ(p[3] | p[4] << 8, seeds[i]) << fixed << " " << i;
                EXPECT_EQ(WritesOf(log, CHIP, CHANNR).back(), Bytes{chans[i]}) << fixed << " " << i;
            }
        }
    }
}

TEST_F(Frsky1way, DataPacketsAlternateChannelHalves) {
    Configure(6, FIXED_ID);
    // -150, -100, 0, +50, +100, +150 %: x 600 / 10000 + 2250 = 1350, 1650,
    // 2250, 2550, 2850, 3150; 7 and 8 absent: 0x08CA.
    const int32_t values[] = {-15000, -10000, 0, 5000, 10000, 15000};
    std::copy(std::begin(values), std::end(values), Channels);
    Start(false);
    const Bytes low = {0x46, 0x05, 0x72, 0x06, 0xCA, 0x08, 0xF6, 0x09};
    const Bytes high = {0x22, 0x0B, 0x4E, 0x0C, 0xCA, 0x08, 0xCA, 0x08};
    // 0xF0 marks channels 5-8 and 0x0F channels 1-4. The fifth packet has 0x00 instead but still
    // brings the low half, and the sixth goes on with 0x0F.
    const uint8_t markers[] = {0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x0F};
    for (int i = 0; i < 6; i++) {
        const Bytes p = h.NextPacket(CHIP);
        ASSERT_EQ(p.size(), 15u);
        EXPECT_EQ(p[0], 0x0E);
        EXPECT_EQ(p[5], markers[i]) << i;
        EXPECT_EQ(Bytes(p.begin() + 6, p.begin() + 14), markers[i] == 0xF0 ? high : low) << i;
        EXPECT_EQ(p[14], crc8_07(seed_crc, p, 14)) << i;
    }
}

TEST_F(Frsky1way, ChannelCountAboveTheMaximum) {
    Configure(16, FIXED_ID);
    for (int i = 0; i < 16; i++) Channels[i] = 10000;  // 2850 = 0x0B22
    Start(false);
    // Skipped, as the first packet carries channels 1-4.
    h.NextPacket(CHIP);
    const Bytes p = h.NextPacket(CHIP);  // channels 5-8
    EXPECT_EQ(Bytes(p.begin() + 6, p.begin() + 14), (Bytes{0x22, 0x0B, 0x22, 0x0B, 0x22, 0x0B, 0x22, 0x0B}));
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
}

TEST_F(Frsky1way, DelaysInMicroseconds) {
    Start(true);
    std::vector<uint32_t> delays;
    for (int i = 0; i < 203; i++) {
        uint32_t d = 0;
        h.RunCallback(&d);
        delays.push_back(d);
    }
    // 200 bind packets at 0xD0D4; the bind-done state sends the first data
    // packet in the same call.
    for (int i = 0; i < 200; i++) ASSERT_EQ(delays[i], 0xD0D4u) << i;
    // Index 200 is the call that ends binding and sends data, so the short delay applies there
    // already. The 200 waits of 53460 before it add up to about 10.7 s.
    EXPECT_EQ(delays[200], 9006u);
    EXPECT_EQ(delays[202], 9006u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Frsky1way, PowerEveryFifthPacketAndFrequencyOnChange) {
    Start(false);
    Model.tx_power = TXPOWER_100mW;  // level 6: 0xFE
    Transactions log;
    // Power is written in one packet state out of five, so a change may wait several packets. The
    // tuning registers below follow with the next packet, both of them even if only one option
    // changed.
    for (int i = 0; i < 5; i++) h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x3E), (std::vector<Bytes>{{0xFE}})) << "in state 205 only";
    Model.protocol_opts[FRSKY1WAY_OPT_COARSE] = 100;  // 100 - 99 = 1
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0F), (std::vector<Bytes>{{0x01}}));
    EXPECT_EQ(WritesOf(log, CHIP, 0x0C), (std::vector<Bytes>{{0x00}}));
    log.clear();
    h.NextPacket(CHIP, &log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0F).empty());
}

TEST_F(Frsky1way, Commands) {
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_AUTOBIND_ENABLED), 0);
    const ProtoOptionTable t = PROTO_OptionsFrom(FRSKY1WAY_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t[0], "Freq-Fine");
    // Deinit needs a running timer to stop; the module check must still answer 1 afterwards.
    Start(false);
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_CHECK_MODULE), 1);
    EXPECT_EQ(FRSKY1WAY_Cmds(CMD_RESET_TELEMETRY), 0);
}
}  // namespace
