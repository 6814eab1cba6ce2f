// The emulated radio bus every protocol test stands on: the echo, the
// emulated CYRF6936 transmit status, scripted answers and their order, the
// responder, and the transaction log with its limits.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/common/spi_bus.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"

namespace {

// One transaction: select `chip`, move `out`, release; the bytes answered.
std::vector<uint8_t> xfer(int chip, std::vector<uint8_t> out) {
    PROTOSPI_Select(chip, 1);
    for (auto& b : out) b = PROTOSPI_xfer(b);
    PROTOSPI_Select(chip, 0);
    return out;
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override { SPIBUS_Reset(); }
    void TearDown() override { SPIBUS_Reset(); }
};

TEST_F(Bus, EchoesByDefault) {
    for (int chip = 0; chip < SPICHIP_COUNT; chip++) {
        EXPECT_EQ(xfer(chip, {0x05, 0x00, 0xFF}), (std::vector<uint8_t>{0x05, 0x00, 0xFF})) << chip;
    }
    PROTOSPI_Select(SPICHIP_A7105, 1);
    EXPECT_EQ(PROTOSPI_xfer(0x45), 0x45);
    EXPECT_EQ(PROTOSPI_read3wire(), 0x00);
    PROTOSPI_Select(SPICHIP_A7105, 0);
}

// A CYRF6936 reports a started transmission complete once; nothing else does.
TEST_F(Bus, CyrfReportsAStartedTransmissionOnce) {
    constexpr uint8_t READ_TX_IRQ = 0x04, WRITE_TX_CTRL = 0x82;
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x00);  // nothing sent yet
    xfer(SPICHIP_CYRF6936, {WRITE_TX_CTRL, 0x40});                    // clearing the buffer sends nothing
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x00);
    xfer(SPICHIP_CYRF6936, {WRITE_TX_CTRL, 0x80});
    xfer(SPICHIP_CYRF6936, {0x02, 0x00});  // other reads echo
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x02);
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x00);  // read clears it
    // The same bytes to another chip mean something else.
    xfer(SPICHIP_CC2500, {WRITE_TX_CTRL, 0x80});
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x00);
    // A script wins over the emulated status; a reset forgets a pending one.
    xfer(SPICHIP_CYRF6936, {WRITE_TX_CTRL, 0x80});
    SPIBUS_SetRegister(SPICHIP_CYRF6936, READ_TX_IRQ, 0x20);
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x20);
    SPIBUS_Reset();
    xfer(SPICHIP_CYRF6936, {WRITE_TX_CTRL, 0x80});
    SPIBUS_Reset();
    EXPECT_EQ(xfer(SPICHIP_CYRF6936, {READ_TX_IRQ, 0x00})[1], 0x00);
}

// Which first bytes are reads of which register, per chip, and the order of
// the answers: one-shot bytes, then the fixed value, then the echo.
TEST_F(Bus, ScriptedReadsPerChipAndRegister) {
    const struct {
        int chip;
        uint8_t reg;
        uint8_t read;   // first byte of a read of reg
        uint8_t other;  // first byte that is not a read of reg
    } cases[] = {
        {SPICHIP_CYRF6936, 0x21, 0x21, 0xA1},  // a write of the same register
        {SPICHIP_CC2500, 0x3F, 0xFF, 0x3F},    // burst read / burst-less write
        {SPICHIP_NRF24L01, 0x61, 0x61, 0xA0},  // receive payload / transmit payload
        {SPICHIP_NRF24L01, 0x07, 0x07, 0x27},  // STATUS read / write
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << SPIBUS_ChipName(c.chip) << " reg " << int{c.reg});
        SPIBUS_Reset();
        ASSERT_TRUE(SPIBUS_QueueRead(c.chip, c.reg, std::vector<uint8_t>{1, 2, 3}.data(), 3));
        SPIBUS_SetRegister(c.chip, c.reg, 0x77);
        EXPECT_EQ(xfer(c.chip, {c.other, 0x55}), (std::vector<uint8_t>{c.other, 0x55}));
        EXPECT_EQ(xfer(c.chip, {c.read, 0x00, 0x00}), (std::vector<uint8_t>{c.read, 1, 2}));
        EXPECT_EQ(SPIBUS_Pending(c.chip, c.reg), 1u);
        EXPECT_EQ(xfer(c.chip, {c.read, 0x00, 0x00}), (std::vector<uint8_t>{c.read, 3, 0x77}));
        SPIBUS_ClearRegister(c.chip, c.reg);
        EXPECT_EQ(xfer(c.chip, {c.read, 0x09}), (std::vector<uint8_t>{c.read, 0x09}));
        // Other chips are not scripted.
        const int other_chip = (c.chip + 1) % SPICHIP_COUNT;
        EXPECT_EQ(xfer(other_chip, {c.read, 0x09}), (std::vector<uint8_t>{c.read, 0x09}));
    }
    // The A7105 answers its reads on the single wire.
    SPIBUS_Reset();
    SPIBUS_QueueRead(SPICHIP_A7105, 0x05, std::vector<uint8_t>{0xAB}.data(), 1);
    PROTOSPI_Select(SPICHIP_A7105, 1);
    PROTOSPI_xfer(0x45);
    EXPECT_EQ(PROTOSPI_read3wire(), 0xAB);
    PROTOSPI_Select(SPICHIP_A7105, 0);
}

TEST_F(Bus, StatusByteAndQueueLimit) {
    SPIBUS_SetStatus(SPICHIP_NRF24L01, 0x2E);
    EXPECT_EQ(xfer(SPICHIP_NRF24L01, {0xE1}), std::vector<uint8_t>{0x2E});
    EXPECT_EQ(xfer(SPICHIP_NRF24L01, {0x20, 0x0E}), (std::vector<uint8_t>{0x2E, 0x0E}));
    SPIBUS_ClearStatus(SPICHIP_NRF24L01);
    EXPECT_EQ(xfer(SPICHIP_NRF24L01, {0xE1}), std::vector<uint8_t>{0xE1});

    // A queue that cannot take all the bytes takes none.
    std::vector<uint8_t> many(SPIBUS_QUEUE_LEN, 0x11);
    EXPECT_TRUE(SPIBUS_QueueRead(SPICHIP_CYRF6936, 0x21, many.data(), many.size() - 1));
    EXPECT_FALSE(SPIBUS_QueueRead(SPICHIP_CYRF6936, 0x09, many.data(), 2));
    EXPECT_EQ(SPIBUS_Pending(SPICHIP_CYRF6936, 0x09), 0u);
    EXPECT_FALSE(SPIBUS_QueueRead(SPICHIP_COUNT, 0x09, many.data(), 1));
    SPIBUS_ClearScript();
    EXPECT_EQ(SPIBUS_Pending(SPICHIP_CYRF6936, 0x21), 0u);
}

TEST_F(Bus, ResponderAnswersEveryByte) {
    struct Seen {
        int chip = -1;
        std::vector<int> index;
    } seen;
    SPIBUS_SetRegister(SPICHIP_CC2500, 0x30, 0x99);
    SPIBUS_SetResponder(
        [](int chip, int index, uint8_t sent, void* user) -> uint8_t {
            auto* s = static_cast<Seen*>(user);
            s->chip = chip;
            s->index.push_back(index);
            return static_cast<uint8_t>(sent + 1);
        },
        &seen);
    EXPECT_EQ(xfer(SPICHIP_CC2500, {0xF0, 0x00, 0x10}), (std::vector<uint8_t>{0xF1, 0x01, 0x11}));
    EXPECT_EQ(seen.chip, SPICHIP_CC2500);
    EXPECT_EQ(seen.index, (std::vector<int>{0, 1, 2}));
}

TEST_F(Bus, LogKeepsWholeTransactionsWithinItsCapacity) {
    std::vector<SpiTransaction> log(2);
    SPIBUS_StartLog(log.data(), log.size());
    xfer(SPICHIP_CYRF6936, {0x80, 0x04});
    std::vector<uint8_t> big(SPIBUS_MAX_XFER + 10, 0x5A);
    xfer(SPICHIP_NRF24L01, big);
    xfer(SPICHIP_A7105, {0xA0});
    EXPECT_EQ(SPIBUS_LogCount(), 2u);
    EXPECT_EQ(SPIBUS_LogDropped(), 1u);
    EXPECT_EQ(log[0].chip, SPICHIP_CYRF6936);
    EXPECT_EQ(log[0].len, 2);
    EXPECT_EQ(log[0].time_ms, CLOCK_getms());
    EXPECT_EQ(log[1].chip, SPICHIP_NRF24L01);
    EXPECT_EQ(log[1].len, SPIBUS_MAX_XFER);  // the rest moved but was not kept
    // A select without any byte is no transaction.
    PROTOSPI_Select(SPICHIP_CC2500, 1);
    PROTOSPI_Select(SPICHIP_CC2500, 0);
    SPIBUS_ClearLog();
    EXPECT_EQ(SPIBUS_LogCount(), 0u);
    EXPECT_EQ(SPIBUS_LogDropped(), 0u);
    PROTOSPI_Select(SPICHIP_CC2500, 1);
    PROTOSPI_Select(SPICHIP_CC2500, 0);
    EXPECT_EQ(SPIBUS_LogCount(), 0u);
}

}  // namespace
