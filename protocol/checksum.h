// The packet checks the protocols share: 8-bit sums, XORs, the CRC-16 of the
// XN297-family chips with its (initial value, final XOR) pairs, and the
// two-byte check of the BlueFly receivers. (CRC-8 and CRC-16/X-25 are in
// protocol/crc.h and protocol/crc_reflected.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/crc.h"

// Sum of the bytes modulo 256, from `init`.
constexpr uint8_t PROTO_Sum8(std::span<const uint8_t> data, uint8_t init = 0) {
    uint8_t s = init;
    for (uint8_t b : data) s = static_cast<uint8_t>(s + b);
    return s;
}
// The sum, every bit inverted.
constexpr uint8_t PROTO_InvSum8(std::span<const uint8_t> data, uint8_t init = 0) {
    return static_cast<uint8_t>(~PROTO_Sum8(data, init));
}
// The two's complement of the sum: the bytes and it add up to 0.
constexpr uint8_t PROTO_NegSum8(std::span<const uint8_t> data, uint8_t init = 0) {
    return static_cast<uint8_t>(-PROTO_Sum8(data, init));
}
// XOR of the bytes, from `seed`.
constexpr uint8_t PROTO_Xor8(std::span<const uint8_t> data, uint8_t seed = 0) {
    uint8_t s = seed;
    for (uint8_t b : data) s ^= b;
    return s;
}

// CRC-16, polynomial 0x1021, most significant bit first: a start value and a
// final XOR. The pairs in use are named below.
struct Crc16Params {
    uint16_t init;
    uint16_t xorout;
};
inline constexpr Crc16Params CRC16_XN297{0xB5D2, 0x0000};   // XN297 (final XOR from its table)
inline constexpr Crc16Params CRC16_HS6200{0xFFFF, 0x0000};  // HS6200, before its address
inline constexpr Crc16Params CRC16_PLAIN{0x0000, 0x0000};   // LOLI's fail-safe check
inline constexpr Crc16Params CRC16_SSV{0x3C18, 0x0000};     // SSV packing
inline constexpr Crc16Params CRC16_NCC_TX{0x0000, 0x60DE};  // NCC1701 sending
inline constexpr Crc16Params CRC16_NCC_RX{0x0000, 0xA950};  // NCC1701 answers

// crc16_update over whole bytes from `crc` (no final XOR).
constexpr uint16_t PROTO_Crc16Run(uint16_t crc, std::span<const uint8_t> data) {
    for (uint8_t b : data) {
        crc ^= static_cast<uint16_t>(b << 8);
        for (int i = 0; i < 8; i++)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}
// The CRC of `data` with a start value and final XOR.
constexpr uint16_t PROTO_Crc16(Crc16Params p, std::span<const uint8_t> data) {
    return static_cast<uint16_t>(PROTO_Crc16Run(p.init, data) ^ p.xorout);
}

// CRC-8, most significant bit first, polynomial 0x01 (HM830's packet check).
inline uint8_t crc8_poly01(uint8_t init, const uint8_t* data, size_t len) {
    return crc8_msb(init, data, len, 0x01);
}

// The BlueFly receivers' two-byte check over `data`: A, then B.
struct ProtoCheckPair {
    uint8_t a, b;
};
constexpr ProtoCheckPair PROTO_BlueflyCheck(std::span<const uint8_t> data) {
    uint8_t a = 0xFF, b = 0xFF;
    auto rotl = [](uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); };
    for (uint8_t d : data) {
        uint8_t x = a ^ d;
        x = static_cast<uint8_t>(x ^ (x >> 4));
        a = b;
        b = x;
        const uint8_t u = static_cast<uint8_t>((x << 4) | (x >> 4));
        a = static_cast<uint8_t>(a ^ (rotl(u, 2) & 0x1F) ^ (u & 0xF0));
        b = static_cast<uint8_t>(b ^ (rotl(u, 1) & 0xE0));
    }
    return {a, b};
}
