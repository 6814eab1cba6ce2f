// The nRF24L01 driver: command and register formats, status answers, payload
// limits, bit rate, power and direction.
#include "protocol/nrf24l01.h"

#include <gtest/gtest.h>

#include "tests/protocol/harness.h"

namespace {
// Calls the driver directly on a simulated SPI bus and compares the exact bytes it sends and the
// values it returns. Tests script the chip's answers through the harness; a register without a
// scripted answer echoes the byte sent, so it reads as 0xFF. Taking the log also empties it, so
// each check sees only the traffic since the last one. Initialisation runs before every test and
// sends nothing itself, which the log counts and fixed indexes rely on.
constexpr int CHIP = SPICHIP_NRF24L01;

class Nrf24 : public ::testing::Test {
protected:
    ProtocolHarness h;
    void SetUp() override { NRF24L01_Initialize(); }
};

TEST_F(Nrf24, CommandFormatsAndStatus) {
    h.SetStatus(CHIP, 0x0E);
    EXPECT_EQ(NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08), 0x0E);
    const uint8_t addr[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
    EXPECT_EQ(NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5), 0x0E);
    EXPECT_EQ(NRF24L01_FlushTx(), 0x0E);
    EXPECT_EQ(NRF24L01_FlushRx(), 0x0E);
    EXPECT_EQ(NRF24L01_Activate(0x73), 0x0E);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 5u);
    // A register write is 0x20 plus the register number: 0x05 becomes 0x25 and 0x10 becomes 0x30.
    EXPECT_EQ(Sent(log[0]), (Bytes{0x25, 0x08}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0x30, 0x66, 0x88, 0x68, 0x68, 0x68}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0xE1}));
    EXPECT_EQ(Sent(log[3]), (Bytes{0xE2}));
    EXPECT_EQ(Sent(log[4]), (Bytes{0x50, 0x73}));
}

TEST_F(Nrf24, ReadsSendTheDummyByteAndEchoIt) {
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_07_STATUS), 0xFF);  // the echoing bus
    EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 0xFF);
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x0E);
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_07_STATUS), 0x0E);
    uint8_t addr[5];
    h.QueueRead(CHIP, NRF24L01_0A_RX_ADDR_P0, {1, 2, 3, 4, 5});
    NRF24L01_ReadRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    EXPECT_EQ(Bytes(addr, addr + 5), (Bytes{1, 2, 3, 4, 5}));
    const auto log = h.Take();
    EXPECT_EQ(Sent(log[0]), (Bytes{0x07, 0xFF}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0x60, 0xFF}));
    // Entry 2 is the second STATUS read, so the address read is entry 3. It sends one dummy byte
    // for each byte wanted.
    EXPECT_EQ(Sent(log[3]), (Bytes{0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A packet given up after its retries (0x10) ends the transmission just as a sent one (0x20) does;
// otherwise a caller waiting for the chip would stay stuck on it. The receive bit (0x40) alone
// does not count.
TEST_F(Nrf24, TransmitIsDoneWhenEitherSentOrRetryBitIsSet) {
    const struct {
        uint8_t status;
        bool done;
    } cases[] = {{0x00, false}, {0x0E, false}, {0x40, false}, {0x10, true},
                 {0x20, true},  {0x30, true},  {0x2E, true},  {0xFF, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(NRF24L01_TxDone(c.status), c.done) << std::hex << int(c.status);
        h.SetRegister(CHIP, NRF24L01_07_STATUS, c.status);
        EXPECT_EQ(NRF24L01_PacketSent(), c.done) << std::hex << int(c.status);
    }
    // Back to the echo: STATUS reads 0xFF, which has both bits set.
    h.ClearRegister(CHIP, NRF24L01_07_STATUS);
    EXPECT_TRUE(NRF24L01_PacketSent());  // the echoing bus never leaves a packet pending
}

TEST_F(Nrf24, PayloadsStayInsideTheFifo) {
    uint8_t data[40];
    for (int i = 0; i < 40; i++) data[i] = static_cast<uint8_t>(i);
    NRF24L01_WritePayload(data, 40);
    auto log = h.Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].len, 1 + NRF24L01_MAX_PAYLOAD);
    EXPECT_EQ(log[0].out[0], 0xA0);

    uint8_t in[40];
    memset(in, 0xEE, sizeof in);
    NRF24L01_ReadPayload(in, 40);
    // The first byte past the limit keeps its fill value, so the read stopped at 32 although 40
    // were asked for.
    EXPECT_EQ(in[NRF24L01_MAX_PAYLOAD], 0xEE);
    log = h.Take();
    EXPECT_EQ(log[0].len, 1 + NRF24L01_MAX_PAYLOAD);
    EXPECT_EQ(log[0].out[0], 0x61);

    // A width reported by the chip is bounded by the destination too.
    uint8_t small[15];
    // The echoing bus reports a width of 255, and the 15-byte array is the tighter bound. Below,
    // the array holds 64 and 200 are asked for, so the FIFO size decides.
    EXPECT_EQ(NRF24L01_ReadPacket(small, NRF24L01_GetDynamicPayloadSize()), 15);
    uint8_t big[64];
    EXPECT_EQ(NRF24L01_ReadPacket(big, 200), NRF24L01_MAX_PAYLOAD);
}

TEST_F(Nrf24, BitrateAndPowerShareTheRfSetupShadow) {
    EXPECT_EQ(NRF24L01_RfSetup(), 0x0F);
    // The rows build on each other and must stay in this order. The rate uses bits 0x28 and the
    // power bits 0x06, and each setter leaves the other's bits alone: from 0x0F, 250K clears 0x08
    // and sets 0x20, giving 0x27. Power 8 is out of range and falls to the lowest step, 0x01, and
    // the final 250K keeps that power: 0x21.
    const struct {
        bool power;
        uint8_t arg;
        uint8_t rf_setup;
    } steps[] = {
        {false, NRF24L01_BR_250K, 0x27},
        {false, NRF24L01_BR_2M, 0x0F},
        {false, NRF24L01_BR_1M, 0x07},
        {true, 0, 0x01},
        {true, 2, 0x01},
        {true, 3, 0x03},
        {true, 4, 0x03},
        {true, 5, 0x05},
        {true, 6, 0x07},
        {true, 7, 0x07},
        {true, 8, 0x01},
        {false, NRF24L01_BR_250K, 0x21},
    };
    for (const auto& s : steps) {
        if (s.power)
            NRF24L01_SetPower(s.arg);
        else
            NRF24L01_SetBitrate(s.arg);
        EXPECT_EQ(WritesOf(h.Take(), CHIP, NRF24L01_06_RF_SETUP), (std::vector<Bytes>{{s.rf_setup}}))
            << (s.power ? "power " : "rate ") << int(s.arg);
    }
}

TEST_F(Nrf24, Direction) {
    NRF24L01_SetTxRxMode(MODE_TX);
    // Writing 0x70 to STATUS clears the three interrupt flags before CONFIG sets the direction.
    // 0x0E powers the chip up as a transmitter; 0x0F adds the receive bit.
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP), (std::vector<RegWrite>{{0x07, {0x70}}, {0x00, {0x0E}}}));
    NRF24L01_SetTxRxMode(MODE_RX);
    // The whole list is compared, so receive mode must make this pair of writes twice.
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP),
              (std::vector<RegWrite>{{0x07, {0x70}}, {0x00, {0x0F}}, {0x07, {0x70}}, {0x00, {0x0F}}}));
    NRF24L01_SetTxRxMode(MODE_OFF);
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP), (std::vector<RegWrite>{{0x00, {0x08}}}));
}

// The order is part of the check: both FIFOs are flushed and STATUS is read before the CONFIG
// write takes the power away.
TEST_F(Nrf24, ResetFlushesReadsStatusAndPowersDown) {
    EXPECT_EQ(NRF24L01_Reset(), 1);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(Sent(log[0]), (Bytes{0xE1}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0xE2}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0xFF}));
    EXPECT_EQ(Sent(log[3]), (Bytes{0x07, 0xFF}));
    EXPECT_EQ(Sent(log[4]), (Bytes{0x20, 0x08}));
}
}  // namespace
