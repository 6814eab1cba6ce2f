// The shared CRCs against the standard check values over "123456789".
#include "protocol/crc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const uint8_t* check() { return reinterpret_cast<const uint8_t*>("123456789"); }

uint16_t crc16(uint16_t crc, const uint8_t* data, size_t len) {
    for (size_t i = 0; i < len; i++) crc = crc16_update(crc, data[i], 8);
    return crc;
}

TEST(Crc, Crc16Ccitt) {
    EXPECT_EQ(crc16(0x0000, check(), 9), 0x31C3);  // CRC-16/XMODEM
    EXPECT_EQ(crc16(0xFFFF, check(), 9), 0x29B1);  // CRC-16/CCITT-FALSE
}

// Fewer bits take only the top bits of the byte, as if they were sent alone.
TEST(Crc, Crc16PartialBytes) {
    uint16_t whole = crc16_update(0xB5D2, 0xA7, 8);
    uint16_t split = crc16_update(0xB5D2, 0xA7 & 0xC0, 2);
    split = crc16_update(split, static_cast<uint8_t>(0xA7 << 2), 6);
    EXPECT_EQ(split, whole);
    EXPECT_EQ(crc16_update(0x1234, 0x00, 0), 0x1234);
}

TEST(Crc, Crc8) {
    EXPECT_EQ(crc8_msb(0x00, check(), 9, 0x07), 0xF4);  // CRC-8/SMBUS
    EXPECT_EQ(crc8_msb(0xFF, check(), 9, 0x31), 0xF7);  // CRC-8/NRSC-5
    EXPECT_EQ(crc8_msb(0x5A, check(), 0, 0x07), 0x5A);
}
}  // namespace
