/*
 * Computes a 32-bit radio identifier from a 16-bit receiver identifier. A short list of exceptions
 * is searched first; other inputs are reduced to a number from 0 to 254, and a comparison of their
 * two bytes picks one of two candidates. Both candidates come from the same byte tables, where
 * each of the lower three identifier bytes is reached by stepping the index back from its
 * neighbour.
 */
#include "protocol/bugs3_radioid.h"

namespace {
constexpr uint8_t most_popular_01_cycle[16] = {0x52, 0xAC, 0x59, 0xA4, 0x53, 0xAB, 0x57, 0xA9,
                                               0x56, 0xA5, 0x5B, 0xA7, 0x5D, 0xA6, 0x58, 0xAD};
// clang-format off
constexpr uint8_t most_popular_67_cycle[37] = {
    0x34, 0xC5, 0x6A, 0xB4, 0x29, 0xD5, 0x2C, 0xD3, 0x91, 0xB3, 0x6C, 0x49, 0x52, 0x9C, 0x4D, 0x65, 0xC3, 0x4A, 0x5B,
    0xD6, 0x92, 0x6D, 0x94, 0xA6, 0x55, 0xCD, 0x2B, 0x9A, 0x36, 0x95, 0x4B, 0xD4, 0x35, 0x8D, 0x96, 0xB2, 0xA3,
};
// clang-format on
struct Irregular {
    uint16_t key;
    uint32_t value;
};
// clang-format off
constexpr Irregular irregular[22] = {
    {0x046B, 0x52D6926D}, {0x0507, 0xA586DA34}, {0x0B1A, 0x5329D52C}, {0x123C, 0xA66C4952}, {0x14BF, 0x536C4952},
    {0x2D4A, 0x524A5BD6}, {0x3342, 0x534D65C3}, {0x35F5, 0xA9D391B3}, {0x50AF, 0x5249529C}, {0x59BF, 0xA555CD2B},
    {0x61AF, 0xAC9A3695}, {0x61EC, 0x58D391B3}, {0x6E5C, 0xA791B36C}, {0x821D, 0x53926D94}, {0x8A24, 0xA7926D94},
    {0x8BB5, 0xA72CD391}, {0x9363, 0xA9B429D5}, {0x9D68, 0x5629D52C}, {0xAA94, 0xAD2B9A36}, {0xB5CC, 0xA74D65C3},
    {0xC2CC, 0x526D94A6}, {0xFFFF, 0xAD96B2A3},
};
// clang-format on

// The step from one byte of the identifier to the next.
unsigned step(unsigned x) { return (x & 7) == 1 ? x - 8 : x - 1; }

// The callers' steps end here. For 0x35, h is 3 and n is 5, so entry 6 + 3 = 9 gives 0xB3. The
// highest index is 30 + 6 = 36, the table's last.
uint8_t most_popular_67(unsigned x) {
    if (x == 0) return 0xD2;
    if (x == 1) return 0xDA;
    const unsigned h = x >> 4, n = x & 15;
    if (n >= 2) return most_popular_67_cycle[2 * h + (n - 2) % 7];
    // Cannot go below zero: x values 0 and 1 have returned, so h is at least 1 here.
    const unsigned k = 2 * h + n - 2;
    return most_popular_67_cycle[k % 2 == 0 ? k + 7 : k];
}
uint8_t most_popular_45(unsigned x) {
    if (x == 0) return 0xA3;
    if (x == 1) return 0x86;
    // Values 0 and 1 are handled first because step() would wrap below zero for them.
    return most_popular_67(step(x));
}
uint8_t most_popular_23(unsigned x) {
    if (x == 0) return 0xB2;
    if (x == 1) return 0xCB;
    return most_popular_45(step(x));
}
}  // namespace

uint32_t BUGS3_MostPopular(uint8_t a) {
    // Skips 128: 127 stays 127, while 128 becomes 129.
    const unsigned x = static_cast<uint8_t>(a >= 128 ? a + 1 : a);
    return uint32_t{most_popular_01_cycle[x & 15]} << 24 | uint32_t{most_popular_23(x)} << 16 |
           uint32_t{most_popular_45(x)} << 8 | most_popular_67(x);
}

uint32_t BUGS3_SecondMostPopular(uint8_t a) {
    if (a <= 126) return BUGS3_MostPopular(static_cast<uint8_t>(a + 1));
    if (a >= 129) return BUGS3_MostPopular(static_cast<uint8_t>(a - 1));
    // Inputs 127 and 128 have no neighbour to borrow from and share this constant.
    return 0x52D6926D;
}

uint32_t BUGS3_RxidToRadioid(uint16_t rxid) {
    for (const auto& i : irregular)
        if (i.key == rxid) return i.value;
    const uint8_t hi = static_cast<uint8_t>(rxid >> 8), lo = static_cast<uint8_t>(rxid);
    // For 0x1234 this is 70. Its low byte 0x34 is below 0x80 - 0x12 = 0x6E, so the second
    // candidate is taken: BUGS3_MostPopular(71), which is 0xA949529C.
    const uint8_t c = static_cast<uint8_t>(rxid % 255);
    const bool popular = (rxid & 0x8000) ? (0xFF - lo) >= static_cast<uint8_t>(hi - 0x7F)
                                         : lo >= static_cast<uint8_t>(0x80 - hi);
    return popular ? BUGS3_MostPopular(c) : BUGS3_SecondMostPopular(c);
}
