// The CC2500 driver: single, burst and strobe formats, FIFO, amplifier pins
// and the power table.
#include "protocol/cc2500.h"

#include <gtest/gtest.h>

#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;

// Each test calls the driver, then compares the bus transactions that h.Take() hands over.
// Scripted answers have to be in place before the driver call that reads them.
class CC2500Test : public ::testing::Test {
protected:
    ProtocolHarness h;
};

TEST_F(CC2500Test, AccessFormats) {
    CC2500_WriteReg(0x0B, 0x09);
    h.SetRegister(CHIP, 0x30, 0x80);
    EXPECT_EQ(CC2500_ReadReg(0x30), 0x80);
    const uint8_t burst[3] = {7, 8, 9};
    CC2500_WriteRegisterMulti(0x00, burst, 3);
    h.QueueRead(CHIP, 0x3F, {0x21, 0x22});
    uint8_t in[2];
    EXPECT_EQ(CC2500_ReadRegisterMulti(0x3F, in, 2), 2);
    h.SetStatus(CHIP, 0x0F);
    EXPECT_EQ(CC2500_Strobe(CC2500_SIDLE), 0x0F);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(Sent(log[0]), (Bytes{0x0B, 0x09}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0xB0, 0x00}));
    // The header byte is the register address plus 0x40 for burst and 0x80 for read: address 0x3F
    // read as a burst gives 0x3F | 0xC0 = 0xFF.
    EXPECT_EQ(Sent(log[2]), (Bytes{0x40, 7, 8, 9}));
    EXPECT_EQ(Sent(log[3]), (Bytes{0xFF, 0x00, 0x00}));
    EXPECT_EQ(Bytes(in, in + 2), (Bytes{0x21, 0x22}));
    EXPECT_EQ(Sent(log[4]), (Bytes{0x36}));
}

TEST_F(CC2500Test, WriteDataFlushesFillsAndTransmits) {
    const uint8_t data[4] = {1, 2, 3, 4};
    CC2500_WriteData(data, 4);
    const auto log = h.Take();
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{CC2500_SFTX, CC2500_STX}));
    EXPECT_EQ(SentPackets(log, CHIP), (std::vector<Bytes>{{1, 2, 3, 4}}));
    // The strobe list leaves out the FIFO write, so the count and log[1] pin the fill between
    // flush and transmit.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(Sent(log[1]), (Bytes{0x7F, 1, 2, 3, 4}));
}

TEST_F(CC2500Test, ReadDataStaysInsideTheFifo) {
    uint8_t buf[100];
    // The fill value shows up any write past the clamped length.
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(CC2500_ReadData(buf, 100), CC2500_FIFO_SIZE);
    EXPECT_EQ(buf[CC2500_FIFO_SIZE], 0xEE);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].len, 1 + CC2500_FIFO_SIZE);
    EXPECT_EQ(log[0].out[0], 0xFF);
    uint8_t small[5];
    // Here the bound is the array's own size, 5, not the 200 asked for.
    EXPECT_EQ(CC2500_ReadPacket(small, 200), 5);
}

TEST_F(CC2500Test, PowerTable) {
    // Levels 8 and 9 repeat the 0xFF of level 7.
    const uint8_t expect[] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF, 0xFF, 0xFF};
    for (int level = 0; level < 10; level++) {
        CC2500_SetPower(level);
        EXPECT_EQ(WritesOf(h.Take(), CHIP, CC2500_3E_PATABLE), (std::vector<Bytes>{{expect[level]}}))
            << "level " << level;
    }
}

TEST_F(CC2500Test, AmplifierPinsFollowTheModuleWiring) {
    // 0x2F holds a GDO pin low; 0x40 is the invert bit, so 0x6F holds it high.
    constexpr uint8_t LO = 0x2F, HI = 0x6F;
    // The order of writes counts: the pin going low comes first, so switching between transmit and
    // receive never has both high.
    const struct {
        uint8_t config;
        TxRxMode mode;
        std::vector<RegWrite> writes;
    } cases[] = {
        {0, MODE_TX, {{0x00, {LO}}, {0x02, {HI}}}},
        {0, MODE_RX, {{0x02, {LO}}, {0x00, {HI}}}},
        {0, MODE_OFF, {{0x02, {LO}}, {0x00, {LO}}}},
        // Wired the other way round: transmit drives GDO0 low and GDO2 high.
        {1, MODE_TX, {{0x02, {LO}}, {0x00, {HI}}}},
        {1, MODE_RX, {{0x00, {LO}}, {0x02, {HI}}}},
        {1, MODE_OFF, {{0x00, {LO}}, {0x02, {LO}}}},
        {2, MODE_TX, {{0x00, {LO}}, {0x02, {HI}}}},
    };
    for (const auto& c : cases) {
        // Config 2 expects the same transmit writes as 0, so only the value 1 swaps the pins here.
        Transmitter.module_config[2] = c.config;
        CC2500_SetTxRxMode(c.mode);
        EXPECT_EQ(RegisterWrites(h.Take(), CHIP), c.writes)
            << "config " << int(c.config) << " mode " << c.mode;
    }
}
}  // namespace
