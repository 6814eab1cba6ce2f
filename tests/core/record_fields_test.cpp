// The packed fields of the stored records: the helpers must read and write
// exactly the bytes the model files and the record layouts hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/records.h"

namespace {

// ---- source byte: number in bits 0-6, bit 7 inverts ---------------------------

struct SourceCase {
    uint8_t stored;
    uint8_t number;
    bool inverted;
};

constexpr SourceCase source_cases[] = {
    {0x00, 0, false},  // none
    {0x80, 0, true},   // inverted none: still no switch
    {0x03, 3, false},  // THR
    {0x83, 3, true},   // !THR
    {SRC_FIRST_CHANNEL, SRC_FIRST_CHANNEL, false},
    {SRC_LAST | 0x80, SRC_LAST, true},  // last PPM input, inverted
    {0x7F, 127, false},                 // out of range numbers keep their bits
    {0xFF, 127, true},
};

TEST(SourceField, SplitsAndJoinsTheStoredByte) {
    for (const SourceCase& c : source_cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        EXPECT_EQ(SRC_Number(c.stored), c.number);
        EXPECT_EQ(SRC_IsInverted(c.stored), c.inverted);
        EXPECT_EQ(SRC_Make(c.number, c.inverted), c.stored);
    }
}

TEST(SourceField, EveryByteRoundTrips) {
    for (unsigned b = 0; b <= 0xFF; b++) ASSERT_EQ(SRC_Make(SRC_Number(b), SRC_IsInverted(b)), b) << b;
    static_assert(SRC_Make(0, true) == SRC_INVERT);
    static_assert(SRC_Number(SRC_INVERT | 5) == 5);
}

}  // namespace
