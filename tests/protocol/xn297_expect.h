// Expected XN297 normal frames for protocol tests, written from the air
// format's rules (whitening sequence, bit-reversed payload, CRC-16 from 0xB5D2
// with the final XOR by address and payload length), independent of the
// driver's code. The tables here are the test side's only copy.
#pragma once

#include <cstdint>
#include <vector>

namespace xn297_expect {
// clang-format off
inline constexpr uint8_t scramble[35] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62,
    0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F,
};
// clang-format on
// clang-format off
inline constexpr uint16_t xorout[28] = {
    0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
    0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E,
};
// clang-format on
// clang-format off
inline constexpr uint16_t xorout_scrambled[28] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
    0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988,
};
// clang-format on
inline uint8_t reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
    return r;
}
inline uint16_t crc_step(uint16_t crc, uint8_t b) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; i++)
        crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    return crc;
}
// A whitened frame with CRC for a 5-byte address.
inline std::vector<uint8_t> frame(const std::vector<uint8_t>& addr, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f;
    const size_t n = addr.size();
    for (size_t i = 0; i < n; i++) f.push_back(addr[n - 1 - i] ^ scramble[i]);
    for (size_t i = 0; i < payload.size(); i++) f.push_back(reverse(payload[i]) ^ scramble[n + i]);
    uint16_t crc = 0xB5D2;
    for (uint8_t b : f) crc = crc_step(crc, b);
    crc ^= xorout_scrambled[n - 3 + payload.size()];
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    return f;
}
// The payload of a whitened frame with a 5-byte address (CRC not checked).
inline std::vector<uint8_t> payload_of(const std::vector<uint8_t>& f, size_t len) {
    std::vector<uint8_t> p;
    for (size_t i = 0; i < len && 5 + i < f.size(); i++) p.push_back(reverse(f[5 + i] ^ scramble[5 + i]));
    return p;
}
}  // namespace xn297_expect
