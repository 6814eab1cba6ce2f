/*
 * Parses through 64-bit strto functions and then clamps or wraps to 32 bits, so the range rule is
 * applied here; text without a number gives 0.
 */
#include "config/ini_values.h"

#include <cstdlib>

int32_t ini_atoi(const char* text) {
    const long long v = strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t ini_atou32(const char* text) { return static_cast<uint32_t>(strtoll(text, nullptr, 10)); }

uint32_t ini_hextoul(const char* text) {
    const unsigned long long v = strtoull(text, nullptr, 16);
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}
