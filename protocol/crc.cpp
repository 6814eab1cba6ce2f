/*
 * Computes a CRC-16 and a CRC-8 by shifting one bit at a time; neither applies a final XOR, so a
 * result can be passed back in to continue.
 */
#include "protocol/crc.h"

uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits) {
    crc ^= static_cast<uint16_t>(byte << 8);
    while (bits--)
        crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    return crc;
}

uint8_t crc8_msb(uint8_t crc, const uint8_t* data, size_t len, uint8_t poly) {
    for (size_t i = 0; i < len; i++) {
        crc ^= data[i];
        for (int b = 0; b < 8; b++)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ poly) : static_cast<uint8_t>(crc << 1);
    }
    return crc;
}
