// The packed fields of the stored records and the scanned button mask: the
// helpers must read and write exactly the bytes the records and files hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/buttons.h"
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

// ---- ppm_in_setup: bits 0-5 count, bits 6-7 mode ------------------------------

struct PpmInCase {
    uint8_t stored;
    PPMInMode mode;
    uint8_t count;
};

constexpr PpmInCase ppm_in_cases[] = {
    {0x00, PPM_IN_OFF, 0},      // nothing set
    {0x08, PPM_IN_OFF, 8},      // a count survives with the input off
    {0x48, PPM_IN_TRAIN1, 8},   // "channel"
    {0x84, PPM_IN_TRAIN2, 4},   // "stick"
    {0xC6, PPM_IN_SOURCE, 6},   // "extend"
    {0xFF, PPM_IN_SOURCE, 63},  // the largest stored count
};

TEST(PpmInSetup, SplitsAndJoinsTheStoredByte) {
    for (const PpmInCase& c : ppm_in_cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        EXPECT_EQ(PPMIN_Mode(c.stored), c.mode);
        EXPECT_EQ(PPMIN_NumChannels(c.stored), c.count);
        EXPECT_EQ(PPMIN_Setup(c.mode, c.count), c.stored);
    }
}

TEST(PpmInSetup, FieldsCannotSpillIntoEachOther) {
    // A count of 64 or more keeps only its low six bits; a mode keeps two.
    EXPECT_EQ(PPMIN_Setup(PPM_IN_OFF, 64 + 5), 0x05);
    EXPECT_EQ(PPMIN_Setup(PPM_IN_TRAIN1, 0xFFFFFFFFu), 0x7F);
    EXPECT_EQ(PPMIN_Setup(4 + PPM_IN_TRAIN2, 3), 0x83);
    for (unsigned b = 0; b <= 0xFF; b++) {
        const auto setup = static_cast<uint8_t>(b);
        ASSERT_EQ(PPMIN_Setup(PPMIN_Mode(setup), PPMIN_NumChannels(setup)), setup) << b;
    }
}

// ---- Mixer::flags: bits 0-3 mux type, bit 4 use trim --------------------------

TEST(MixerFlags, MuxTypeAndTrimBitStayApart) {
    Mixer m{};
    MIXER_SetUseTrim(m, true);
    EXPECT_EQ(m.flags, MIXER_USETRIM);
    for (unsigned mux = MUX_REPLACE; mux < MUX_LAST; mux++) {
        MIXER_SetMuxType(m, mux);
        EXPECT_EQ(MIXER_MuxType(m), mux);
        EXPECT_TRUE(MIXER_UsesTrim(m)) << mux;
        EXPECT_EQ(m.flags, MIXER_USETRIM | mux);
    }
    MIXER_SetUseTrim(m, false);
    EXPECT_EQ(m.flags, MUX_LAST - 1);  // the mux type is kept
    // An oversized mux type cannot set the trim bit or the unused high bits.
    MIXER_SetMuxType(m, 0xF0 | MUX_ADD);
    EXPECT_EQ(m.flags, MUX_ADD);
    // Unused high bits read from a record are kept by both setters.
    m.flags = 0xE0 | MUX_MAX;
    MIXER_SetMuxType(m, MUX_MIN);
    MIXER_SetUseTrim(m, true);
    EXPECT_EQ(m.flags, 0xE0 | MIXER_USETRIM | MUX_MIN);
    EXPECT_EQ(MIXER_MuxType(m), MUX_MIN);
}

// ---- button number n is bit n - 1 of the scanned mask -------------------------

TEST(ButtonMask, NumbersToScanBits) {
    constexpr struct {
        unsigned button;
        uint32_t mask;
    } cases[] = {
        {BUT_NONE, 0},
        {BUT_TRIM_LV_NEG, 0x1},
        {BUT_TRIM_R_POS, 0x800},
        {BUT_LEFT, 0x1000},
        {BUT_EXIT, 0x20000},
        {32, 0x80000000u},
        {33, 0},  // past the mask: no button
        {255, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CHAN_ButtonMask(c.button), c.mask) << c.button;
}

}  // namespace
