// Driver of the CYRF6936 transceiver (module 0): register access over the
// serial bus, channel, codes, power, the amplifier switches of the three module
// kinds, the manufacturer identifier and the quiet-channel scan. No state.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/interface.h"
#include "protocol/rx_len.h"

// Registers (datasheet numbering).
enum CyrfRegister : uint8_t {
    CYRF_CHANNEL = 0x00,
    CYRF_TX_LENGTH = 0x01,
    CYRF_TX_CTRL = 0x02,        // 0x40 clear buffer, 0x80 send (bit 7 stays set while sending)
    CYRF_TX_CFG = 0x03,         // bits 0-2 power
    CYRF_TX_IRQ_STATUS = 0x04,  // bit 1 complete, bit 5 error
    CYRF_RX_CTRL = 0x05,        // 0x80 receive (bit 7 stays set while receiving)
    CYRF_RX_CFG = 0x06,
    CYRF_RX_IRQ_STATUS = 0x07,  // bit 0 error, bit 1 complete
    CYRF_RX_COUNT = 0x09,
    CYRF_PWR_CTRL = 0x0B,
    CYRF_XTAL_CTRL = 0x0C,
    CYRF_IO_CFG = 0x0D,
    CYRF_GPIO_CTRL = 0x0E,
    CYRF_XACT_CFG = 0x0F,
    CYRF_FRAMING_CFG = 0x10,
    CYRF_DATA32_THOLD = 0x11,
    CYRF_DATA64_THOLD = 0x12,
    CYRF_RSSI = 0x13,
    CYRF_CRC_SEED_LSB = 0x15,
    CYRF_CRC_SEED_MSB = 0x16,
    CYRF_TX_OFFSET_LSB = 0x1B,
    CYRF_TX_OFFSET_MSB = 0x1C,
    CYRF_MODE_OVERRIDE = 0x1D,
    CYRF_RX_OVERRIDE = 0x1E,
    CYRF_TX_OVERRIDE = 0x1F,
    CYRF_TX_BUFFER = 0x20,
    CYRF_RX_BUFFER = 0x21,
    CYRF_SOP_CODE = 0x22,
    CYRF_DATA_CODE = 0x23,
    CYRF_PREAMBLE = 0x24,
    CYRF_MFG_ID = 0x25,
    CYRF_CLK_OVERRIDE = 0x27,
    CYRF_CLK_EN = 0x28,
    CYRF_AUTO_CAL_TIME = 0x32,
    CYRF_AUTO_CAL_OFFSET = 0x35,
    CYRF_ANALOG_CTRL = 0x39,
};

// The chip's receive buffer: no read helper ever takes more.
constexpr uint8_t CYRF_RX_BUFFER_SIZE = 16;

void CYRF_WriteRegister(uint8_t reg, uint8_t value);
// Writes each {register, value} pair of a set-up list in order.
void CYRF_WriteRegisterList(std::span<const uint8_t[2]> regs);
void CYRF_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len);
uint8_t CYRF_ReadRegister(uint8_t reg);
void CYRF_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len);

void CYRF_SetTxRxMode(TxRxMode mode);
// Reads TX_IRQ_STATUS up to `reads` times, stopping at the first read with a
// bit of `mask` set (bounded: a chip that never finishes does not hold the
// caller); answers the last value read, 0 when there was none.
uint8_t CYRF_WaitTxIrq(uint8_t mask, int reads);
// After such a wait: the send is stuck (an error without completion, or the
// transmitter still busy) and the chip wants starting afresh.
bool CYRF_TxStuck(uint8_t tx_irq_status);
void CYRF_ConfigRFChannel(uint8_t ch);
void CYRF_SetPower(uint8_t level);
// Applies the model's power level when it differs from `applied` (the level
// last set) and remembers it.
inline void CYRF_FollowPower(uint8_t& applied) {
    const uint8_t level = static_cast<uint8_t>(Model.tx_power);
    if (level == applied) return;
    applied = level;
    CYRF_SetPower(level);
}
void CYRF_ConfigCRCSeed(uint16_t seed);
void CYRF_ConfigSOPCode(const uint8_t* code);  // 8 bytes
void CYRF_ConfigDataCode(const uint8_t* code, uint8_t len);
void CYRF_WritePreamble(uint32_t preamble);  // low 24 bits
void CYRF_WriteDataPacketLen(const uint8_t* data, uint8_t len);
void CYRF_WriteDataPacket(const uint8_t* data);  // 16 bytes
// Reads len bytes from the receive buffer, never more than it holds; answers
// the number read.
uint8_t CYRF_ReadDataPacketLen(uint8_t* data, uint8_t len);
// The same, also bounded by the destination: a length reported by the chip
// (RX_COUNT) can be passed as it is.
inline uint8_t CYRF_ReadPacket(std::span<uint8_t> dest, unsigned reported) {
    return CYRF_ReadDataPacketLen(dest.data(), PROTO_RxLen(reported, dest.size(), CYRF_RX_BUFFER_SIZE));
}
// The transmitter's 6-byte identifier: from "txid" when set, else the chip's.
void CYRF_GetMfgData(uint8_t* data);
// Picks len quiet channels, at least minspace apart, from min (at least 4) to
// max (at most 80, never chosen itself).
void CYRF_FindBestChannels(uint8_t* channels, uint8_t len, uint8_t minspace, uint8_t min, uint8_t max);
// CYRF_Reset() is the platform's (core/target.h).
