/*
 * Computes a CRC-32 over a byte range; zero length gives 0.
 */
#include "core/crc.h"

namespace {
constexpr uint32_t CRC32_POLY = 0xEDB88320;  // reflected 0x04C11DB7
}

uint32_t Crc(const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < len; i++) {
        crc ^= p[i];
        // The negated low bit is all ones or zero, so the polynomial applies only when that bit is
        // set.
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (CRC32_POLY & (0u - (crc & 1u)));
    }
    return ~crc;
}
