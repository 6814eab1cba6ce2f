// The MJXq receivers' 16-byte packet, shared with the E010 receivers driven
// from the CC2500: sign-magnitude sticks, trims, identifier, the format's
// switch flags and the 8-bit sum.
#pragma once

#include <cstdint>
#include <span>

enum class MjxqFormat : uint8_t { WLH08, X600, X800, H26D, H26WH, E010, Phoenix };
constexpr int MJXQ_FORMAT_COUNT = 7;
constexpr uint8_t MJXQ_PACKET_SIZE = 16;

// Identifier (2 bytes, the third is 0) and data channels of the E010 and
// Phoenix receivers, picked by the fixed ID AND 7.
struct MjxqE010Row {
    uint8_t txid[2];
    uint8_t channels[4];
};
inline constexpr MjxqE010Row MJXQ_E010_MAP[8] = {
    {{0x4F, 0x1C}, {0x3A, 0x35, 0x4A, 0x45}}, {{0x90, 0x1C}, {0x2E, 0x36, 0x3E, 0x46}},
    {{0x24, 0x36}, {0x32, 0x3E, 0x42, 0x4E}}, {{0x7A, 0x40}, {0x2E, 0x3C, 0x3E, 0x4C}},
    {{0x61, 0x31}, {0x2F, 0x3B, 0x3F, 0x4B}}, {{0x5D, 0x37}, {0x33, 0x3B, 0x43, 0x4B}},
    {{0xFD, 0x4F}, {0x33, 0x3B, 0x43, 0x4B}}, {{0x86, 0x3C}, {0x34, 0x3E, 0x44, 0x4E}},
};

// Builds a bind or data packet of `format` from the first `num_channels`
// channels (the others read as 0). pan_tilt: the camera bits of the H26
// formats for this packet (MJXQ_PanTilt), 0 for the others.
void MJXQ_BuildPacket(std::span<uint8_t, MJXQ_PACKET_SIZE> packet, MjxqFormat format, const uint8_t txid[3],
                      bool bind, uint8_t pan_tilt, int num_channels);

// The H26 camera bits: in the 16 of every 32 packets whose counter has bit
// 0x10, channel 11 beyond +-50 % gives 0x08 (negative) or 0x04, channel 12
// 0x20 or 0x10.
uint8_t MJXQ_PanTilt(uint8_t counter, int num_channels);
