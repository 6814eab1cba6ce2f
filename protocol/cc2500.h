// Driver of the CC2500 transceiver (module 2): single and burst register
// access, strobes, FIFO, amplifier pins and power. No state.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/interface.h"
#include "protocol/rx_len.h"

enum CC2500Register : uint8_t {
    CC2500_00_IOCFG2 = 0x00,
    CC2500_02_IOCFG0 = 0x02,
    CC2500_04_SYNC1 = 0x04,
    CC2500_05_SYNC0 = 0x05,
    CC2500_07_PKTCTRL1 = 0x07,
    CC2500_09_ADDR = 0x09,
    CC2500_0A_CHANNR = 0x0A,
    CC2500_0C_FSCTRL0 = 0x0C,
    CC2500_0F_FREQ0 = 0x0F,
    CC2500_1B_MDMCFG2 = 0x1B,
    CC2500_23_FSCAL3 = 0x23,
    CC2500_24_FSCAL2 = 0x24,
    CC2500_25_FSCAL1 = 0x25,
    // Status registers, read with the burst bit set.
    CC2500_30_PARTNUM = 0xF0,
    CC2500_31_VERSION = 0xF1,
    CC2500_3B_RXBYTES = 0xFB,
    CC2500_3E_PATABLE = 0x3E,
    CC2500_3F_TXFIFO = 0x3F,
    CC2500_3F_RXFIFO = 0x3F,
};

enum CC2500Strobe : uint8_t {
    CC2500_SRES = 0x30,
    CC2500_SFSTXON = 0x31,
    CC2500_SXOFF = 0x32,
    CC2500_SCAL = 0x33,
    CC2500_SRX = 0x34,
    CC2500_STX = 0x35,
    CC2500_SIDLE = 0x36,
    CC2500_SWOR = 0x38,
    CC2500_SPWD = 0x39,
    CC2500_SFRX = 0x3A,
    CC2500_SFTX = 0x3B,
    CC2500_SWORRST = 0x3C,
    CC2500_SNOP = 0x3D,
};

// The chip's FIFOs: no read helper ever takes more.
constexpr uint8_t CC2500_FIFO_SIZE = 64;

void CC2500_WriteReg(uint8_t reg, uint8_t value);
// A register and the value a set-up list gives it.
struct CcReg {
    uint8_t reg;
    uint8_t value;
};
// Writes each register of `regs` in order, one access each.
void CC2500_WriteRegs(std::span<const CcReg> regs);
// Register i <- values[i] from register 0, one access each (not a burst).
void CC2500_WriteRegTable(std::span<const uint8_t> values);
uint8_t CC2500_ReadReg(uint8_t reg);
void CC2500_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len);
// Burst read of len bytes, never more than a FIFO holds; answers the number read.
uint8_t CC2500_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len);
// Answers the chip status byte clocked out with the command.
uint8_t CC2500_Strobe(uint8_t cmd);
void CC2500_WriteData(const uint8_t* data, uint8_t len);
uint8_t CC2500_ReadData(uint8_t* data, uint8_t len);
inline uint8_t CC2500_ReadPacket(std::span<uint8_t> dest, unsigned reported) {
    return CC2500_ReadData(dest.data(), PROTO_RxLen(reported, dest.size(), CC2500_FIFO_SIZE));
}
void CC2500_SetTxRxMode(TxRxMode mode);
// The "Freq-Fine" trim: when `option` (as a byte) differs from `fine`, the
// value last written, FSCTRL0 takes it; answers whether it changed.
bool CC2500_FollowFineTune(uint8_t& fine, int16_t option);
void CC2500_SetPower(int level);
// Applies the model's power level when it differs from `applied` (the level
// last set) and remembers it.
inline void CC2500_FollowPower(uint8_t& applied) {
    const uint8_t level = static_cast<uint8_t>(Model.tx_power);
    if (level == applied) return;
    applied = level;
    CC2500_SetPower(level);
}
// CC2500_Reset() is the platform's (core/target.h).
