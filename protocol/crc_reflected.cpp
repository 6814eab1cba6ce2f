/*
 * Computes two CRCs that shift right, taking the lowest bit of each byte first.
 */
#include "protocol/crc_reflected.h"

uint8_t crc8_le(uint8_t init, const uint8_t* data, size_t len) {
    unsigned r = 0;
    // Mirrors init to match the shift direction: 0x01 becomes 0x80, 0x03 becomes 0xC0.
    for (int b = 0; b < 8; b++)
        if (init & (1u << b)) r |= 0x80u >> b;
    for (size_t i = 0; i < len; i++) {
        r ^= data[i];
        for (int b = 0; b < 8; b++) r = (r & 1) ? (r >> 1) ^ 0x83 : r >> 1;
    }
    return static_cast<uint8_t>(r);
}

uint16_t crc16_x25(const uint8_t* data, size_t len) {
    unsigned crc = 0xFFFF;
    for (size_t i = 0; i < len; i++) {
        crc ^= data[i];
        for (int b = 0; b < 8; b++) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return static_cast<uint16_t>(~crc);
}
