// CRCs the radio protocols share, bit by bit so no table sits in flash.
// (The CRC-32 of files and records is core/crc.h.)
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16 with polynomial 0x1021, most significant bit first: crc ^= byte << 8,
// then `bits` shifts (8 for a whole byte; fewer for the partial last byte of
// the XN297 and HS6200 frames).
uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits);

// CRC-8, most significant bit first, over `len` bytes with polynomial `poly`.
uint8_t crc8_msb(uint8_t crc, const uint8_t* data, size_t len, uint8_t poly);
