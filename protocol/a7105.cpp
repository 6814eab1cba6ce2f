/*
 * Drives the A7105 radio chip over a serial bus with chip select. Register writes, reads and
 * strobes each run between select() and release(), and the mode, power and tuning functions are
 * built on them. To send, A7105_WriteData() fills the FIFO, sets the channel and then strobes
 * transmit; A7105_ReadData() rewinds the read pointer and fetches a packet byte by byte.
 */
#include "protocol/a7105.h"

#include "hal/serial_bus.h"

namespace {
// Address bit that marks a read; writes clear it.
constexpr uint8_t READ = 0x40;

void select() { PROTO_CS_LO(A7105); }
void release() { PROTO_CS_HI(A7105); }

// PA current and bias per power level, packed as PA * 8 + bias.
constexpr uint8_t power_table[TXPOWER_LAST] = {
    0 * 8 + 0, 0 * 8 + 1, 0 * 8 + 2, 0 * 8 + 4, 1 * 8 + 5, 2 * 8 + 7, 3 * 8 + 7, 3 * 8 + 7,
};
}  // namespace

void A7105_WriteReg(uint8_t reg, uint8_t value) {
    select();
    PROTOSPI_xfer(reg & static_cast<uint8_t>(~READ));
    PROTOSPI_xfer(value);
    release();
}

void A7105_WriteRegTable(std::span<const uint8_t> values) {
    // The index is the register number; 0xFF means "leave this register alone", so a table cannot
    // write that value.
    for (size_t reg = 0; reg < values.size(); reg++)
        if (values[reg] != 0xFF) A7105_WriteReg(static_cast<uint8_t>(reg), values[reg]);
}

uint8_t A7105_ReadReg(uint8_t reg) {
    select();
    PROTOSPI_xfer(READ | reg);
    // The reply must be read before release() ends the transfer.
    const uint8_t value = PROTOSPI_read3wire();
    release();
    return value;
}

void A7105_Strobe(uint8_t cmd) {
    select();
    PROTOSPI_xfer(cmd);
    release();
}

void A7105_WriteID(uint32_t id) {
    select();
    PROTOSPI_xfer(A7105_06_ID_DATA);
    // Highest byte first: 0x12345678 goes out as 12, 34, 56, 78.
    for (int shift = 24; shift >= 0; shift -= 8) PROTOSPI_xfer(static_cast<uint8_t>(id >> shift));
    release();
}

void A7105_WriteData(const uint8_t* data, uint8_t len, uint8_t channel) {
    if (len > A7105_FIFO_SIZE) len = A7105_FIFO_SIZE;
    select();
    PROTOSPI_xfer(A7105_RST_WRPTR);
    PROTOSPI_xfer(A7105_05_FIFO_DATA);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    release();
    A7105_WriteReg(A7105_0F_CHANNEL, channel);
    A7105_Strobe(A7105_TX);
}

uint8_t A7105_ReadData(uint8_t* data, uint8_t len) {
    if (len > A7105_FIFO_SIZE) len = A7105_FIFO_SIZE;
    A7105_Strobe(A7105_RST_RDPTR);
    // Reading the same address again yields the next FIFO byte.
    for (uint8_t i = 0; i < len; i++) data[i] = A7105_ReadReg(A7105_05_FIFO_DATA);
    return len;
}

void A7105_SetTxRxMode(TxRxMode mode) {
    switch (mode) {
        case MODE_TX:
            A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x33);
            A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x31);
            break;
        case MODE_RX:
            A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x31);
            A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x33);
            break;
        default:
            A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x33);
            A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x33);
            break;
    }
}

void A7105_SetPower(int level) {
    // A level outside the table gets the lowest setting.
    const uint8_t value = (level >= 0 && level < TXPOWER_LAST) ? power_table[level] : 0x00;
    A7105_WriteReg(A7105_28_TX_TEST, value);
}

void A7105_AdjustLOBaseFreq(int16_t offset) {
    // For -100 this gives -204, sent as 65536 - 204 = 65332 (0xFF34) with 0x4A, one below the 0x4B
    // used from zero up.
    const int32_t f = static_cast<int32_t>(offset) * 2048 / 1000;
    uint16_t fraction;
    if (offset < 0) {
        A7105_WriteReg(A7105_11_PLL_III, 0x4A);
        fraction = static_cast<uint16_t>(f + 65536);
    } else {
        A7105_WriteReg(A7105_11_PLL_III, 0x4B);
        fraction = offset == 0 ? 2 : static_cast<uint16_t>(f);
    }
    A7105_WriteReg(A7105_12_PLL_IV, fraction >> 8);
    A7105_WriteReg(A7105_13_PLL_V, fraction & 0xFF);
}

bool A7105_FollowFreqTune(int16_t& offset, int16_t option) {
    // Skips the register writes while the option is unchanged; true means the chip was retuned.
    if (offset == option) return false;
    offset = option;
    A7105_AdjustLOBaseFreq(offset);
    return true;
}
