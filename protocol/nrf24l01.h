// Driver of the nRF24L01 transceiver (module 3): commands, registers, payload
// FIFOs, bit rate, power and direction. The XN297 and HS6200 emulations built
// on it are in protocol/xn297.h.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/interface.h"
#include "protocol/rx_len.h"

enum Nrf24Register : uint8_t {
    NRF24L01_00_CONFIG = 0x00,
    NRF24L01_01_EN_AA = 0x01,
    NRF24L01_02_EN_RXADDR = 0x02,
    NRF24L01_03_SETUP_AW = 0x03,
    NRF24L01_04_SETUP_RETR = 0x04,
    NRF24L01_05_RF_CH = 0x05,
    NRF24L01_06_RF_SETUP = 0x06,
    NRF24L01_07_STATUS = 0x07,
    NRF24L01_08_OBSERVE_TX = 0x08,
    NRF24L01_09_CD = 0x09,
    NRF24L01_0A_RX_ADDR_P0 = 0x0A,
    NRF24L01_0B_RX_ADDR_P1 = 0x0B,
    NRF24L01_0C_RX_ADDR_P2 = 0x0C,
    NRF24L01_0D_RX_ADDR_P3 = 0x0D,
    NRF24L01_0E_RX_ADDR_P4 = 0x0E,
    NRF24L01_0F_RX_ADDR_P5 = 0x0F,
    NRF24L01_10_TX_ADDR = 0x10,
    NRF24L01_11_RX_PW_P0 = 0x11,
    NRF24L01_12_RX_PW_P1 = 0x12,
    NRF24L01_13_RX_PW_P2 = 0x13,
    NRF24L01_14_RX_PW_P3 = 0x14,
    NRF24L01_15_RX_PW_P4 = 0x15,
    NRF24L01_16_RX_PW_P5 = 0x16,
    NRF24L01_17_FIFO_STATUS = 0x17,
    NRF24L01_1C_DYNPD = 0x1C,
    NRF24L01_1D_FEATURE = 0x1D,
};

enum Nrf24Command : uint8_t {
    NRF24L01_R_REGISTER = 0x00,
    NRF24L01_W_REGISTER = 0x20,
    NRF24L01_ACTIVATE = 0x50,
    NRF24L01_R_RX_PL_WID = 0x60,
    NRF24L01_R_RX_PAYLOAD = 0x61,
    NRF24L01_W_TX_PAYLOAD = 0xA0,
    NRF24L01_FLUSH_TX = 0xE1,
    NRF24L01_FLUSH_RX = 0xE2,
    NRF24L01_NOP = 0xFF,
};

// STATUS bits.
constexpr uint8_t NRF24L01_RX_DR = 0x40;   // a payload arrived
constexpr uint8_t NRF24L01_TX_DS = 0x20;   // a payload was sent
constexpr uint8_t NRF24L01_MAX_RT = 0x10;  // given up after the retransmissions

// Bit rates of NRF24L01_SetBitrate.
enum Nrf24Bitrate : uint8_t { NRF24L01_BR_1M = 0, NRF24L01_BR_2M = 1, NRF24L01_BR_250K = 2 };

// The payload FIFOs: no payload helper ever moves more.
constexpr uint8_t NRF24L01_MAX_PAYLOAD = 32;

void NRF24L01_Initialize();
uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value);
uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len);
uint8_t NRF24L01_ReadReg(uint8_t reg);
// Reads len bytes (at most NRF24L01_MAX_PAYLOAD); answers the status.
uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len);
uint8_t NRF24L01_WritePayload(const uint8_t* data, uint8_t len);
// Reads len payload bytes (at most NRF24L01_MAX_PAYLOAD); answers the status.
uint8_t NRF24L01_ReadPayload(uint8_t* data, uint8_t len);
// A payload length reported by the chip (or a protocol's own size) read into
// `dest`: bounded by the destination and the FIFO. Answers the bytes read.
inline uint8_t NRF24L01_ReadPacket(std::span<uint8_t> dest, unsigned reported) {
    const uint8_t n = PROTO_RxLen(reported, dest.size(), NRF24L01_MAX_PAYLOAD);
    NRF24L01_ReadPayload(dest.data(), n);
    return n;
}
uint8_t NRF24L01_FlushTx();
uint8_t NRF24L01_FlushRx();
// The width of the received payload as the chip reports it; not checked.
uint8_t NRF24L01_GetDynamicPayloadSize();
uint8_t NRF24L01_Activate(uint8_t code);
void NRF24L01_SetBitrate(uint8_t rate);
void NRF24L01_SetPower(uint8_t level);
void NRF24L01_SetTxRxMode(TxRxMode mode);
int NRF24L01_Reset();

// A transmit has finished, sent or given up, when either STATUS bit 4 or 5 is
// set; the echoing bus answers 0xFF, so protocols never wait there forever.
constexpr bool NRF24L01_TxDone(uint8_t status) { return (status & (NRF24L01_TX_DS | NRF24L01_MAX_RT)) != 0; }
// Reads STATUS and applies NRF24L01_TxDone.
bool NRF24L01_PacketSent();
// The shadow of RF_SETUP (tests).
uint8_t NRF24L01_RfSetup();

// Applies the model's power level when it differs from `applied` (the level
// last set) and remembers it: protocols call it once per packet or hop round.
inline void NRF24L01_FollowPower(uint8_t& applied) {
    const uint8_t level = static_cast<uint8_t>(Model.tx_power);
    if (level == applied) return;
    applied = level;
    NRF24L01_SetPower(level);
}
