// Channel order maps: the input numbers (source numbering) conventionally
// driving output channels 1-5. Each protocol names one of them.
#pragma once

#include <cstdint>

constexpr int PROTO_MAP_LEN = 5;
extern const uint8_t EATRG[PROTO_MAP_LEN];
extern const uint8_t TAERG[PROTO_MAP_LEN];
extern const uint8_t AETRG[PROTO_MAP_LEN];
