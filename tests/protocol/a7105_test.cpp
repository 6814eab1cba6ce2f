// The A7105 driver: register, strobe, identifier and FIFO formats, amplifier
// pins, power table and base-frequency tuning.
#include "protocol/a7105.h"

#include <gtest/gtest.h>

#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_A7105;

class A7105Test : public ::testing::Test {
protected:
    // Take() hands over the transactions logged since the last call, so each check sees just the
    // traffic of the step before it.
    ProtocolHarness h;
};

// A write sends the address and then the value. A read sets bit 0x40 in the address, so 0x02 goes
// out as 0x42, followed by a dummy byte during which the chip answers. The identifier goes to 0x06
// with its highest byte first.
TEST_F(A7105Test, RegisterStrobeAndIdentifierFormats) {
    A7105_WriteReg(0x28, 0x1F);
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteID(0x5475C52A);
    h.QueueRead(CHIP, 0x02, {0x01});
    EXPECT_EQ(A7105_ReadReg(0x02), 0x01);
    EXPECT_EQ(A7105_ReadReg(0x02), 0x00);  // the data line idles low
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(Sent(log[0]), (Bytes{0x28, 0x1F}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0xA0}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0x06, 0x54, 0x75, 0xC5, 0x2A}));
    EXPECT_EQ(Sent(log[3]), (Bytes{0x42, 0x00}));
    EXPECT_EQ(Answered(log[3]), (Bytes{0x42, 0x01}));
}

// The pointer reset 0xE0 and the FIFO write share one transaction. The channel must be set before
// 0xD0 starts sending, or the packet would leave on the old one.
TEST_F(A7105Test, WriteDataFillsTheFifoTunesAndSends) {
    const uint8_t data[3] = {0x55, 0xAA, 0x01};
    A7105_WriteData(data, 3, 0x20);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(Sent(log[0]), (Bytes{0xE0, 0x05, 0x55, 0xAA, 0x01}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0x0F, 0x20}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0xD0}));
    EXPECT_EQ(SentPackets(log, CHIP), (std::vector<Bytes>{{0x55, 0xAA, 0x01}}));
}

TEST_F(A7105Test, ReadDataResetsTheReadPointerAndStaysInsideTheFifo) {
    h.QueueRead(CHIP, A7105_05_FIFO_DATA, {1, 2, 3, 4});
    uint8_t buf[100];
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(A7105_ReadData(buf, 4), 4);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{1, 2, 3, 4}));
    auto log = h.Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(Sent(log[0]), (Bytes{0xF0}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0x45, 0x00}));

    // A request for 100 bytes is cut to the FIFO size; the 0xEE filler just behind it shows that
    // nothing was written further.
    EXPECT_EQ(A7105_ReadData(buf, 100), A7105_FIFO_SIZE);
    EXPECT_EQ(buf[A7105_FIFO_SIZE], 0xEE);
    EXPECT_EQ(h.Take().size(), 1u + A7105_FIFO_SIZE);
    // The limit here is the size of the array: 255 requested, 8 read.
    uint8_t small[8];
    EXPECT_EQ(A7105_ReadPacket(small, 255), 8);
}

TEST_F(A7105Test, AmplifierPins) {
    const struct {
        TxRxMode mode;
        uint8_t pin1, pin2;
    } cases[] = {{MODE_TX, 0x33, 0x31}, {MODE_RX, 0x31, 0x33}, {MODE_OFF, 0x33, 0x33}};
    for (const auto& c : cases) {
        A7105_SetTxRxMode(c.mode);
        EXPECT_EQ(RegisterWrites(h.Take(), CHIP), (std::vector<RegWrite>{{0x0B, {c.pin1}}, {0x0C, {c.pin2}}}))
            << "mode " << c.mode;
    }
}

// Levels 6 and 7 share 0x1F. Levels outside the table, here 8, 9 and -1, fall back to the lowest
// setting 0x00.
TEST_F(A7105Test, PowerTable) {
    const uint8_t expect[] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F, 0x00, 0x00};
    for (int level = 0; level < 10; level++) {
        A7105_SetPower(level);
        EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x28), (std::vector<Bytes>{{expect[level]}})) << "level " << level;
    }
    A7105_SetPower(-1);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x28), (std::vector<Bytes>{{0x00}}));
}

// One unit of offset is worth 2.048 counts, cut to a whole number: 100 gives 204, or 0x00CC. A
// negative offset borrows one from the integer part, so -100 gives 0x4A and 65536 - 204 = 0xFF34.
// Offset 0 writes 2 counts, the same as offset 1.
TEST_F(A7105Test, BaseFrequencyTuning) {
    const struct {
        int16_t offset;
        uint8_t integer, high, low;
    } cases[] = {
        {0, 0x4B, 0x00, 0x02},  {1, 0x4B, 0x00, 0x02},   {100, 0x4B, 0x00, 0xCC},  {-100, 0x4A, 0xFF, 0x34},
        {-1, 0x4A, 0xFF, 0xFE}, {300, 0x4B, 0x02, 0x66}, {-300, 0x4A, 0xFD, 0x9A},
    };
    for (const auto& c : cases) {
        A7105_AdjustLOBaseFreq(c.offset);
        EXPECT_EQ(RegisterWrites(h.Take(), CHIP),
                  (std::vector<RegWrite>{{0x11, {c.integer}}, {0x12, {c.high}}, {0x13, {c.low}}}))
            << "offset " << c.offset;
    }
}
}  // namespace
