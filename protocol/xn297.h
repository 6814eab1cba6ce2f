// The XN297 and HS6200 air formats, emulated on the nRF24L01: the nRF24L01
// sends the foreign chip's preamble as its own address with its CRC off, and
// the foreign address, control fields, whitened payload and CRC go out as
// nRF24L01 payload bytes. One peer at a time (module state).
#pragma once

#include <cstdint>
#include <span>

#include "protocol/crc.h"
#include "protocol/nrf24l01.h"

constexpr uint8_t bit_reverse(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

// Power-on state of both emulations (whitening on, no CRC, 5-byte addresses,
// packet identifiers 0).
void XN297_Init();

void XN297_SetScrambledMode(uint8_t on);
// CONFIG <- flags without the nRF24L01's own CRC; flags bit 3 turns the XN297
// CRC on.
void XN297_Configure(uint8_t flags);
// Addresses of 3 to 5 bytes (shorter become 3, longer 5).
void XN297_SetTXAddr(const uint8_t* addr, int len);
void XN297_SetRXAddr(const uint8_t* addr, int len);
// The write and read helpers refuse a length the frame (32 bytes on the air
// side of the nRF24L01) or the whitening and CRC tables cannot hold: nothing is
// sent or read, and they answer 0.
uint8_t XN297_WritePayload(const uint8_t* msg, int len);
// The normal frame as bytes, for chips that send it themselves (the CC2500):
// `addr` (3 to 5 bytes) last byte first, the bit-reversed payload, whitened
// when `scrambled`, then the CRC when `crc`, high byte first. No pad byte and
// no nRF24L01 register is touched. Answers the bytes written to `out`; 0 when
// the address length is out of range or the frame does not fit `out` or the
// whitening and CRC tables.
int XN297_EncodeFrame(std::span<const uint8_t> addr, std::span<const uint8_t> msg, bool scrambled, bool crc,
                      std::span<uint8_t> out);
// Enhanced mode (9-bit packet control field); 1 to 29 payload bytes at most,
// less with longer addresses.
uint8_t XN297_WriteEnhancedPayload(const uint8_t* msg, int len, int noack, uint16_t crc_xor);
// Decodes len received bytes in place of msg; no CRC is checked.
uint8_t XN297_ReadPayload(uint8_t* msg, int len);
// Reads len + 2 bytes and decodes len payload bytes; answers the received
// length field (as received: check it before trusting it).
uint8_t XN297_ReadEnhancedPayload(uint8_t* msg, int len);
// The largest payloads the helpers take with the current address and CRC
// settings.
int XN297_MaxPayload();
int XN297_MaxEnhancedPayload();
int XN297_MaxReadPayload();
int XN297_MaxEnhancedReadPayload();

constexpr int HS6200_MAX_PAYLOAD = 15;
void HS6200_Configure(uint8_t flags);
// Addresses of 4 or 5 bytes.
void HS6200_SetTXAddr(const uint8_t* addr, uint8_t len);
// At most HS6200_MAX_PAYLOAD bytes; longer payloads are cut.
void HS6200_WritePayload(const uint8_t* msg, uint8_t len);
