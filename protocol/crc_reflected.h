// The least-significant-bit-first checksums several protocols share (the
// most-significant-bit-first ones are in protocol/crc.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/crc.h"

// CRC-8, polynomial 0x07, most significant bit first, from `init`.
inline uint8_t crc8(uint8_t init, const uint8_t* data, size_t len) { return crc8_msb(init, data, len, 0x07); }
// CRC-8, reflected polynomial 0x83 (least significant bit first); `init` is
// given unreflected and bit-reversed before use.
uint8_t crc8_le(uint8_t init, const uint8_t* data, size_t len);
// CRC-16/X-25: reflected 0x8408, start 0xFFFF, result inverted.
uint16_t crc16_x25(const uint8_t* data, size_t len);

// The 256 entries of the bit-reflected CRC-CCITT table (reflected 0x8408;
// entry 1 is 0x1189).
constexpr std::array<uint16_t, 256> CRC16_CCITT_REFLECTED_TABLE = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) {
        unsigned v = i;
        for (int b = 0; b < 8; b++) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
        t[i] = static_cast<uint16_t>(v);
    }
    return t;
}();
static_assert(CRC16_CCITT_REFLECTED_TABLE[1] == 0x1189);
