/*
 * Frames each chip access as one SPI transaction: chip select goes low, a header byte carries the
 * address with the read and burst bits, data follows, and chip select goes high again. The
 * register, strobe and FIFO helpers build on that framing, and the set-up writers repeat the
 * single write for each entry. Fine tuning is compared with a copy the caller keeps, so the chip
 * is written only on a change.
 */
#include "protocol/cc2500.h"

#include "hal/power.h"
#include "hal/serial_bus.h"

namespace {
constexpr uint8_t READ = 0x80;
constexpr uint8_t BURST = 0x40;

void select() { PROTO_CS_LO(CC2500); }
void release() { PROTO_CS_HI(CC2500); }

constexpr uint8_t power_table[TXPOWER_LAST] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};
// GDOx pin configurations that drive the amplifier lines.
constexpr uint8_t PIN_LOW = 0x2F;
constexpr uint8_t PIN_HIGH = 0x6F;
}  // namespace

void CC2500_WriteReg(uint8_t reg, uint8_t value) {
    select();
    PROTOSPI_xfer(reg);
    PROTOSPI_xfer(value);
    release();
}

bool CC2500_FollowFineTune(uint8_t& fine, int16_t option) {
    // Only the low byte counts, so -1 is stored and compared as 255.
    const auto f = static_cast<uint8_t>(option);
    if (f == fine) return false;
    fine = f;
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    return true;
}

void CC2500_WriteRegs(std::span<const CcReg> regs) {
    for (const CcReg& r : regs) CC2500_WriteReg(r.reg, r.value);
}

void CC2500_WriteRegTable(std::span<const uint8_t> values) {
    for (size_t reg = 0; reg < values.size(); reg++) CC2500_WriteReg(static_cast<uint8_t>(reg), values[reg]);
}

uint8_t CC2500_ReadReg(uint8_t reg) {
    select();
    PROTOSPI_xfer(READ | reg);
    const uint8_t value = PROTOSPI_xfer(0x00);
    release();
    return value;
}

void CC2500_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len) {
    select();
    PROTOSPI_xfer(BURST | reg);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    release();
}

uint8_t CC2500_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len) {
    if (len > CC2500_FIFO_SIZE) len = CC2500_FIFO_SIZE;
    select();
    // For the RX FIFO the header comes to 0x80 | 0x40 | 0x3F = 0xFF.
    PROTOSPI_xfer(READ | BURST | reg);
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(0x00);
    release();
    return len;
}

uint8_t CC2500_Strobe(uint8_t cmd) {
    select();
    const uint8_t status = PROTOSPI_xfer(cmd);
    release();
    return status;
}

void CC2500_WriteData(const uint8_t* data, uint8_t len) {
    if (len > CC2500_FIFO_SIZE) len = CC2500_FIFO_SIZE;
    // Flushing first drops leftover bytes, so the FIFO holds just this packet when STX starts
    // sending.
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, data, len);
    CC2500_Strobe(CC2500_STX);
}

uint8_t CC2500_ReadData(uint8_t* data, uint8_t len) {
    return CC2500_ReadRegisterMulti(CC2500_3F_RXFIFO, data, len);
}

void CC2500_SetTxRxMode(TxRxMode mode) {
    // Modules wired the other way round say so with "config" = 1.
    const bool swapped = Transmitter.module_config[CC2500] == 1;
    const uint8_t p = swapped ? CC2500_02_IOCFG0 : CC2500_00_IOCFG2;
    const uint8_t q = swapped ? CC2500_00_IOCFG2 : CC2500_02_IOCFG0;
    // The line going low is written before the other goes high, so a switch between TX and RX
    // never has both high.
    switch (mode) {
        case MODE_TX:
            CC2500_WriteReg(p, PIN_LOW);
            CC2500_WriteReg(q, PIN_HIGH);
            break;
        case MODE_RX:
            CC2500_WriteReg(q, PIN_LOW);
            CC2500_WriteReg(p, PIN_HIGH);
            break;
        default:
            CC2500_WriteReg(q, PIN_LOW);
            CC2500_WriteReg(p, PIN_LOW);
            break;
    }
}

void CC2500_SetPower(int level) {
    // A level out of range, negative ones included, takes the last table entry.
    if (level > TXPOWER_LAST - 1 || level < 0) level = TXPOWER_LAST - 1;
    CC2500_WriteReg(CC2500_3E_PATABLE, power_table[level]);
}
