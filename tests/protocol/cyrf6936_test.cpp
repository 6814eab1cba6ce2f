// The CYRF6936 driver: byte formats on the bus, power, amplifier switching of
// the three module kinds, the identifier and the quiet-channel scan.
#include "protocol/cyrf6936.h"

#include <gtest/gtest.h>

#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CYRF6936;

// gtest builds a new fixture, and with it a new harness, for each test. SetRegister gives a
// register one lasting answer, while QueueRead hands out its bytes in turn.
class Cyrf : public ::testing::Test {
protected:
    ProtocolHarness h;
};

TEST_F(Cyrf, RegisterAccessFormats) {
    CYRF_WriteRegister(CYRF_TX_CFG, 0x0F);
    const uint8_t code[3] = {1, 2, 3};
    CYRF_WriteRegisterMulti(CYRF_DATA_CODE, code, 3);
    h.SetRegister(CHIP, CYRF_RSSI, 0x15);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_RSSI), 0x15);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_RX_COUNT), 0x00);  // the echoing bus reads 0
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 4u);
    // A write sets the top bit of the register number: 0x03 goes out as 0x83 and 0x23 as 0xA3. A
    // read leaves it clear and sends a zero to clock the answer in, which is why a bus that echoes
    // reads as 0.
    EXPECT_EQ(Sent(log[0]), (Bytes{0x83, 0x0F}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0xA3, 1, 2, 3}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0x13, 0x00}));
    EXPECT_EQ(Answered(log[2]), (Bytes{0x13, 0x15}));
    EXPECT_EQ(Sent(log[3]), (Bytes{0x09, 0x00}));
    for (const auto& t : log) EXPECT_EQ(t.chip, CHIP);
}

TEST_F(Cyrf, SetPowerKeepsUpperBitsAndUsesThreeLevelBits) {
    // The level is merged into what the register holds: 9 & 7 = 1, so 0xA8 becomes 0xA9. With the
    // register cleared, level 7 gives plain 0x07.
    h.SetRegister(CHIP, CYRF_TX_CFG, 0xA8);
    CYRF_SetPower(9);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, CYRF_TX_CFG), (std::vector<Bytes>{{0xA9}}));
    h.ClearRegister(CHIP, CYRF_TX_CFG);
    CYRF_SetPower(7);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, CYRF_TX_CFG), (std::vector<Bytes>{{0x07}}));
}

TEST_F(Cyrf, SeedPreambleAndCodes) {
    CYRF_ConfigCRCSeed(0x1234);
    // Three bytes go out, lowest first: 0x02, 0x33, 0x33. The top byte 0xAB is not sent.
    CYRF_WritePreamble(0xAB333302);
    const uint8_t sop[8] = {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91};
    CYRF_ConfigSOPCode(sop);
    CYRF_ConfigRFChannel(42);
    const auto w = RegisterWrites(h.Take(), CHIP);
    EXPECT_EQ(w, (std::vector<RegWrite>{{CYRF_CRC_SEED_LSB, {0x34}},
                                        {CYRF_CRC_SEED_MSB, {0x12}},
                                        {CYRF_PREAMBLE, {0x02, 0x33, 0x33}},
                                        {CYRF_SOP_CODE, Bytes(sop, sop + 8)},
                                        {CYRF_CHANNEL, {42}}}));
}

TEST_F(Cyrf, WriteDataPacket) {
    uint8_t data[16];
    for (int i = 0; i < 16; i++) data[i] = static_cast<uint8_t>(i + 0x10);
    // The order is part of the check: length, clearing the buffer (0x40), the data, and last the
    // bit that starts sending (0x80). Clearing after the data would lose it, and starting earlier
    // would send an unfilled buffer.
    CYRF_WriteDataPacket(data);
    const auto w = RegisterWrites(h.Take(), CHIP);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], (RegWrite{CYRF_TX_LENGTH, {16}}));
    EXPECT_EQ(w[1], (RegWrite{CYRF_TX_CTRL, {0x40}}));
    EXPECT_EQ(w[2], (RegWrite{CYRF_TX_BUFFER, Bytes(data, data + 16)}));
    EXPECT_EQ(w[3], (RegWrite{CYRF_TX_CTRL, {0x80}}));
}

// The receive buffer holds 16 bytes: a longer read takes 16 and leaves the
// rest of the destination alone.
TEST_F(Cyrf, ReadPacketNeverExceedsTheReceiveBuffer) {
    Bytes rx(16);
    for (int i = 0; i < 16; i++) rx[i] = static_cast<uint8_t>(0xC0 + i);
    h.QueueRead(CHIP, CYRF_RX_BUFFER, rx);
    uint8_t buf[40];
    memset(buf, 0x5A, sizeof buf);
    EXPECT_EQ(CYRF_ReadDataPacketLen(buf, 40), 16);
    EXPECT_EQ(Bytes(buf, buf + 16), rx);
    EXPECT_EQ(buf[16], 0x5A);
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 1u);
    // One transaction of 17 bytes: the register number and the 16 that the buffer holds, not the
    // 40 asked for.
    EXPECT_EQ(log[0].len, 17);

    // Bounded by the destination as well.
    uint8_t small[4];
    // The smallest of the request, the array's own size and the buffer counts: 200 into four bytes
    // gives 4, and 3 gives 3.
    EXPECT_EQ(CYRF_ReadPacket(small, 200), 4);
    EXPECT_EQ(CYRF_ReadPacket(small, 3), 3);
}

struct ModeCase {
    const char* name;
    McuPin pin;
    TxRxMode mode;
    std::vector<RegWrite> writes;
};

// Runs the one test below for each row of the table, with the Cyrf harness.
class CyrfModes : public Cyrf, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CyrfModes, TransactionEndStateAndAmplifierPins) {
    const ModeCase& c = GetParam();
    // The kind of module is recognised by its enable pin, so the pin has to be set before the
    // mode. Comparing the complete list of writes also rules out any extra one.
    Transmitter.module_enable[0] = c.pin;
    CYRF_SetTxRxMode(c.mode);
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP), c.writes);
}

// The three special entries share the port 0xFFFFFFFF and the low byte 0x03; the high byte 0, 1 or
// 2 tells the kinds apart.
constexpr McuPin STANDARD = {0xBBBBBBBB, 1u << 12};
constexpr McuPin SWITCHED_STANDARD = {0xFFFFFFFF, 0x0003};
constexpr McuPin AWA24S = {0xFFFFFFFF, 0x0103};
constexpr McuPin BUYCHINA = {0xFFFFFFFF, 0x0203};

// The end state depends on the mode alone: 0x28, 0x2C or 0x24. The amplifier outputs depend on the
// module: BUYCHINA swaps the transmit and receive values of the standard one, and AWA24S uses
// CYRF_IO_CFG instead of CYRF_GPIO_CTRL. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CyrfModes,
    ::testing::Values(
        ModeCase{"StandardTx", STANDARD, MODE_TX, {{CYRF_XACT_CFG, {0x28}}, {CYRF_GPIO_CTRL, {0x80}}}},
        ModeCase{"StandardRx", STANDARD, MODE_RX, {{CYRF_XACT_CFG, {0x2C}}, {CYRF_GPIO_CTRL, {0x20}}}},
        ModeCase{"StandardOff", STANDARD, MODE_OFF, {{CYRF_XACT_CFG, {0x24}}, {CYRF_GPIO_CTRL, {0x00}}}},
        ModeCase{"SwitchedStandardTx",
                 SWITCHED_STANDARD,
                 MODE_TX,
                 {{CYRF_XACT_CFG, {0x28}}, {CYRF_GPIO_CTRL, {0x80}}}},
        ModeCase{"BuychinaTx", BUYCHINA, MODE_TX, {{CYRF_XACT_CFG, {0x28}}, {CYRF_GPIO_CTRL, {0x20}}}},
        ModeCase{"BuychinaRx", BUYCHINA, MODE_RX, {{CYRF_XACT_CFG, {0x2C}}, {CYRF_GPIO_CTRL, {0x80}}}},
        ModeCase{"BuychinaOff", BUYCHINA, MODE_OFF, {{CYRF_XACT_CFG, {0x24}}, {CYRF_GPIO_CTRL, {0x00}}}},
        ModeCase{"Awa24sTx", AWA24S, MODE_TX, {{CYRF_XACT_CFG, {0x28}}, {CYRF_IO_CFG, {0x40}}}},
        ModeCase{"Awa24sRx", AWA24S, MODE_RX, {{CYRF_XACT_CFG, {0x2C}}, {CYRF_IO_CFG, {0x00}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cyrf, MfgDataFromTheChip) {
    h.QueueRead(CHIP, CYRF_MFG_ID, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    uint8_t id[6] = {};
    CYRF_GetMfgData(id);
    EXPECT_EQ(Bytes(id, id + 6), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    const auto log = h.Take();
    ASSERT_EQ(log.size(), 3u);
    // The identifier is read between two writes to the same register, 0xFF before and 0x00 after,
    // so the read must stay in the middle.
    EXPECT_EQ(Sent(log[0]), (Bytes{0xA5, 0xFF}));
    EXPECT_EQ(Sent(log[1]), (Bytes{0x25, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Sent(log[2]), (Bytes{0xA5, 0x00}));
}

TEST_F(Cyrf, MfgDataFromTxidDoesNotTouchTheChip) {
    Transmitter.txid = 0x12345678;
    uint8_t id[6] = {};
    CYRF_GetMfgData(id);
    EXPECT_EQ(Bytes(id, id + 6), (Bytes{0x1C, 0x83, 0xB8, 0xB7, 0x80, 0x38}));
    EXPECT_TRUE(h.Take().empty());
}

// On the echoing bus every RSSI reads 0: the picks are min, min + minspace, ...
TEST_F(Cyrf, ScanOnTheEchoingBus) {
    uint8_t ch[3] = {0xFF, 0xFF, 0xFF};
    CYRF_FindBestChannels(ch, 3, 4, 4, 80);
    // With equal readings the lowest channel allowed wins, and each further pick must lie at least
    // 4 above the one before.
    EXPECT_EQ(Bytes(ch, ch + 3), (Bytes{4, 8, 12}));
    const auto log = h.Take();
    // Every channel 0..79 is tuned, the scan ends in transmit mode.
    std::vector<Bytes> tuned = WritesOf(log, CHIP, CYRF_CHANNEL);
    ASSERT_EQ(tuned.size(), 80u);
    EXPECT_EQ(tuned.front(), Bytes{0});
    EXPECT_EQ(tuned.back(), Bytes{79});
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_XACT_CFG).back(), Bytes{0x28});
}

TEST_F(Cyrf, ScanRangeIsLimited) {
    uint8_t ch[2];
    CYRF_FindBestChannels(ch, 2, 4, 0, 100);
    // The lower limit of 0 is raised: the first pick is 4, not 0.
    EXPECT_EQ(ch[0], 4);
    EXPECT_EQ(ch[1], 8);
    // A range beyond the scanned channels still picks inside them.
    CYRF_FindBestChannels(ch, 1, 4, 90, 100);
    EXPECT_LT(ch[0], 80);
}

// Picks keep minspace above an earlier pick and minspace + 1 below it.
TEST_F(Cyrf, ScanSpacesItsPicksUnevenly) {
    // With one read per channel, the position in the queue is the channel number. A second read
    // anywhere would shift the remaining values, and the empty queue checked at the end shows that
    // none took place.
    h.SetRegister(CHIP, CYRF_RX_CTRL, 0x80);  // receiving: one RSSI read per channel
    Bytes rssi(80, 10);
    rssi[20] = 0;
    rssi[16] = 1;  // 4 below the first pick: too close
    rssi[15] = 2;  // 5 below: allowed
    rssi[24] = 3;  // 4 above: allowed
    h.QueueRead(CHIP, CYRF_RSSI, rssi);
    uint8_t ch[3];
    CYRF_FindBestChannels(ch, 3, 4, 4, 80);
    // 20 has the lowest reading. 16 comes next by value but is refused, so 15 follows, and then
    // 24.
    EXPECT_EQ(Bytes(ch, ch + 3), (Bytes{20, 15, 24}));
    EXPECT_EQ(h.Pending(CHIP, CYRF_RSSI), 0u);
}

TEST_F(Cyrf, EqualRssiPrefersTheLowestChannelAndNeverMax) {
    h.SetRegister(CHIP, CYRF_RX_CTRL, 0x80);
    Bytes rssi(80, 9);
    rssi[40] = 3;
    rssi[50] = 3;
    rssi[60] = 1;  // max itself is never chosen
    h.QueueRead(CHIP, CYRF_RSSI, rssi);
    uint8_t ch[2];
    CYRF_FindBestChannels(ch, 2, 4, 4, 60);
    // 60 has the best reading of the whole scan but equals max, so the tie between 40 and 50
    // decides and the lower one comes first.
    EXPECT_EQ(ch[0], 40);
    EXPECT_EQ(ch[1], 50);
}
}  // namespace
