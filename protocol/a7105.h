// Driver of the A7105 transceiver (module 1): registers, strobes, FIFO,
// identifier, amplifier pins, power and base-frequency tuning. No state.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/interface.h"
#include "protocol/rx_len.h"

enum A7105Register : uint8_t {
    A7105_00_MODE = 0x00,  // writing 0x00 resets the chip
    A7105_02_CALC = 0x02,
    A7105_05_FIFO_DATA = 0x05,
    A7105_06_ID_DATA = 0x06,
    A7105_0B_GPIO1_PIN1 = 0x0B,
    A7105_0C_GPIO2_PIN_II = 0x0C,
    A7105_0F_CHANNEL = 0x0F,
    A7105_11_PLL_III = 0x11,  // base frequency, integer part
    A7105_12_PLL_IV = 0x12,   // fraction, high byte
    A7105_13_PLL_V = 0x13,    // fraction, low byte
    A7105_22_IF_CALIB_I = 0x22,
    A7105_25_VCO_SBCAL_I = 0x25,
    A7105_28_TX_TEST = 0x28,  // power: PA current bits 3-4, bias bits 0-2
};

enum A7105Strobe : uint8_t {
    A7105_STANDBY = 0xA0,
    A7105_TX = 0xD0,
    A7105_RST_WRPTR = 0xE0,
    A7105_RST_RDPTR = 0xF0,
};

// The chip's FIFO: no read helper ever takes more.
constexpr uint8_t A7105_FIFO_SIZE = 64;

void A7105_WriteReg(uint8_t reg, uint8_t value);
uint8_t A7105_ReadReg(uint8_t reg);
// Register i <- values[i] from register 0; 0xFF leaves a register alone.
void A7105_WriteRegTable(std::span<const uint8_t> values);
void A7105_Strobe(uint8_t cmd);
void A7105_WriteID(uint32_t id);
void A7105_WriteData(const uint8_t* data, uint8_t len, uint8_t channel);
// Reads len FIFO bytes, never more than the FIFO holds; answers the number read.
uint8_t A7105_ReadData(uint8_t* data, uint8_t len);
inline uint8_t A7105_ReadPacket(std::span<uint8_t> dest, unsigned reported) {
    return A7105_ReadData(dest.data(), PROTO_RxLen(reported, dest.size(), A7105_FIFO_SIZE));
}
void A7105_SetTxRxMode(TxRxMode mode);
void A7105_SetPower(int level);
// Applies the model's power level when it differs from `applied` (the level
// last set) and remembers it.
inline void A7105_FollowPower(uint8_t& applied) {
    const uint8_t level = static_cast<uint8_t>(Model.tx_power);
    if (level == applied) return;
    applied = level;
    A7105_SetPower(level);
}
// Shifts the base frequency by `offset` (the "Freq Tune" option).
void A7105_AdjustLOBaseFreq(int16_t offset);
// When `option` differs from `offset`, the tuning last applied: takes it and
// shifts the base frequency; answers whether it changed.
bool A7105_FollowFreqTune(int16_t& offset, int16_t option);
// A7105_Reset() is the platform's (core/target.h).
