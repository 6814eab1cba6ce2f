// Bit layouts and small counters the protocols share: 10-bit channel values
// packed two ways, the arming toggle of the toy receivers, a hop counter.
#pragma once

#include <cstdint>
#include <span>

// Eight 10-bit values as ten bytes: bytes 0-7 the low eight bits of each,
// byte 8 bits 8-9 of values 0-3 in its bit pairs 0-1, 2-3, 4-5, 6-7, byte 9
// the same for values 4-7. Values are taken to 10 bits.
constexpr void PROTO_Pack10x8(std::span<const uint16_t, 8> v, std::span<uint8_t, 10> out) {
    out[8] = out[9] = 0;
    for (int i = 0; i < 8; i++) {
        out[i] = static_cast<uint8_t>(v[i]);
        out[8 + i / 4] = static_cast<uint8_t>(out[8 + i / 4] | (((v[i] >> 8) & 0x03) << (2 * (i % 4))));
    }
}

// Four 10-bit values as five bytes, most significant bit first:
// a >> 2; a << 6 | b >> 4; b << 4 | c >> 6; c << 2 | d >> 8; d.
constexpr void PROTO_Pack10x4Msb(std::span<const uint16_t, 4> v, std::span<uint8_t, 5> out) {
    const uint16_t a = v[0] & 0x3FF, b = v[1] & 0x3FF, c = v[2] & 0x3FF, d = v[3] & 0x3FF;
    out[0] = static_cast<uint8_t>(a >> 2);
    out[1] = static_cast<uint8_t>((a << 6) | (b >> 4));
    out[2] = static_cast<uint8_t>((b << 4) | (c >> 6));
    out[3] = static_cast<uint8_t>((c << 2) | (d >> 8));
    out[4] = static_cast<uint8_t>(d);
}
// The inverse, for answers packed the same way.
constexpr void PROTO_Unpack10x4Msb(std::span<const uint8_t, 5> in, std::span<uint16_t, 4> v) {
    v[0] = static_cast<uint16_t>((in[0] << 2) | (in[1] >> 6));
    v[1] = static_cast<uint16_t>(((in[1] & 0x3F) << 4) | (in[2] >> 4));
    v[2] = static_cast<uint16_t>(((in[2] & 0x0F) << 6) | (in[3] >> 2));
    v[3] = static_cast<uint16_t>(((in[3] & 0x03) << 8) | in[4]);
}

// The arming switch of the toy receivers: an edge of the switch channel
// (on = above 0) toggles one flag bit on arming and another on disarming, so
// the receiver sees every event even when it missed a packet.
struct ProtoArming {
    uint8_t arm_bit;     // toggled when the switch goes on
    uint8_t disarm_bit;  // toggled when it goes off
    uint8_t flags;       // the flag byte sent
    bool previous;       // switch state last seen
    bool armed;

    constexpr void Reset(uint8_t start_flags) {
        flags = start_flags;
        previous = false;
        armed = false;
    }
    // Takes the switch channel's value; answers true on an edge.
    constexpr bool Update(int32_t value) {
        const bool on = value > 0;
        if (on == previous) return false;
        previous = on;
        armed = on;
        flags ^= on ? arm_bit : disarm_bit;
        return true;
    }
};

// A step counter over `count` hop channels, `per_hop` packets each.
struct ProtoHopCounter {
    uint16_t step = 0;  // 0 .. count * per_hop - 1

    // The hop index of the current step.
    constexpr uint16_t Index(uint16_t per_hop) const { return per_hop ? step / per_hop : step; }
    // Moves on one packet; answers true when the round wrapped to 0.
    constexpr bool Advance(uint16_t count, uint16_t per_hop) {
        const uint32_t steps = uint32_t{count} * (per_hop ? per_hop : 1);
        if (steps == 0) return false;
        step = static_cast<uint16_t>((step + 1u) % steps);
        return step == 0;
    }
};

// Four 10-bit values as five bytes: bytes 0-3 the low eight bits of each,
// byte 4 bits 8-9 of value 0 in bits 0-1, value 1 in 2-3, 2 in 4-5, 3 in 6-7.
constexpr void PROTO_Pack10x4(std::span<const uint16_t, 4> v, std::span<uint8_t, 5> out) {
    out[4] = 0;
    for (int i = 0; i < 4; i++) {
        out[i] = static_cast<uint8_t>(v[i]);
        out[4] = static_cast<uint8_t>(out[4] | (((v[i] >> 8) & 0x03) << (2 * i)));
    }
}
