// Turning channel values (±10000 = ±100 %, beyond that possible) into a
// protocol's wire range. 64-bit intermediates: no overflow for any int32 input.
#pragma once

#include <cstdint>

#include "core/records.h"

constexpr int32_t PROTO_Clamp(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// center + value * delta / 10000, truncating toward zero: delta is the swing
// of ±100 %. Saturates at the int32 range.
constexpr int32_t PROTO_ScaleChannel(int32_t value, int32_t center, int32_t delta) {
    return PROTO_Clamp(int64_t{center} + int64_t{value} * delta / CHAN_MAX_VALUE, INT32_MIN, INT32_MAX);
}

// The same, limited to lo..hi.
constexpr int32_t PROTO_ScaleChannelClamped(int32_t value, int32_t center, int32_t delta, int32_t lo,
                                            int32_t hi) {
    return PROTO_Clamp(int64_t{center} + int64_t{value} * delta / CHAN_MAX_VALUE, lo, hi);
}

// Maps -10000..10000 linearly onto out_min..out_max (truncating toward zero,
// not limited, so ±150 % lands beyond the ends).
constexpr int32_t PROTO_MapChannel(int32_t value, int32_t out_min, int32_t out_max) {
    const int64_t span = int64_t{out_max} - out_min;
    return PROTO_Clamp(int64_t{out_min} + (int64_t{value} - CHAN_MIN_VALUE) * span /
                                              (int64_t{CHAN_MAX_VALUE} - CHAN_MIN_VALUE),
                       INT32_MIN, INT32_MAX);
}

// The same with the value first limited to +-100 %, so the result stays in
// out_min..out_max: a + (b - a)(v + 10000) / 20000.
constexpr int32_t PROTO_MapChannelClamped(int32_t value, int32_t out_min, int32_t out_max) {
    return PROTO_MapChannel(PROTO_Clamp(value, CHAN_MIN_VALUE, CHAN_MAX_VALUE), out_min, out_max);
}

// Channel value limited to +-100 % and mapped onto 0..255: -100 % is 0,
// 0 % is 128, +100 % is 255 (the V202-style stick byte).
constexpr uint8_t PROTO_StickByte(int32_t v) {
    v = PROTO_Clamp(v, -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    return static_cast<uint8_t>((v * 255 / CHAN_MAX_VALUE + 256) / 2);
}

// Sign and magnitude: |v| * max / 10000 (v limited to +-100 %, truncating),
// with bit 7 set for every negative value, also one whose magnitude
// truncates to 0 (-0.5 % gives 0x80). max is at most 127.
constexpr uint8_t PROTO_SignMagnitude(int32_t v, int32_t max = 127) {
    v = PROTO_Clamp(v, -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    const int32_t m = (v < 0 ? -v : v) * max / CHAN_MAX_VALUE;
    return static_cast<uint8_t>(v < 0 ? m | 0x80 : m);
}

// Channels[ch] when the protocol carries channel ch (below `count`), else 0.
inline int32_t PROTO_ChannelOrZero(int ch, int count) {
    return (ch >= 0 && ch < count && ch < NUM_OUT_CHANNELS) ? Channels[ch] : 0;
}
