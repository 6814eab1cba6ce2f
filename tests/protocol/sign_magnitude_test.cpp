// The sign-and-magnitude stick byte of the toy receivers.
#include <gtest/gtest.h>

#include "protocol/channel_scale.h"

namespace {
TEST(SignMagnitude, SignFromTheValueMagnitudeTruncated) {
    struct Case {
        int32_t v;
        uint8_t byte;
    };
    const Case cases[] = {
        {0, 0x00},      {1, 0x00},         {-1, 0x80},     // a small negative keeps its sign
        {-50, 0x80},    {5000, 0x3F},      {-5000, 0xBF},  // 5000 * 127 / 10000 = 63
        {10000, 0x7F},  {-10000, 0xFF},    {15000, 0x7F},  // limited to +-100 %
        {-15000, 0xFF}, {INT32_MAX, 0x7F}, {INT32_MIN, 0xFF},
    };
    for (const auto& c : cases) EXPECT_EQ(PROTO_SignMagnitude(c.v), c.byte) << c.v;
}
}  // namespace
