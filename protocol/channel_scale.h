// Turning channel values (±10000 = ±100 %, beyond that possible) into a
// protocol's wire range. 64-bit intermediates: no overflow for any int32 input.
#pragma once

#include <cstdint>

#include "model/records.h"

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

// Channels[ch] when the protocol carries channel ch (below `count`), else 0.
inline int32_t PROTO_ChannelOrZero(int ch, int count) {
    return (ch >= 0 && ch < count && ch < NUM_OUT_CHANNELS) ? Channels[ch] : 0;
}
