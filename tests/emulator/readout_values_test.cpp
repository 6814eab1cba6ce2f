// Values typed into the window's input read-outs and the mouse wheel over them.
#include "emulator/common/readout_values.h"

#include <gtest/gtest.h>

#include "hal/inputs.h"
#include "tests/emulator/gamepad_fixture.h"

namespace {
using namespace padtest;

// Parsed values are hundredths of a percent, rounded to the nearest: "0.004" gives 0 and "0.005"
// gives 1. A number beyond 100 % is accepted and limited, so "150" gives 10000, while exponents,
// hex and inner blanks are refused.
TEST(ReadoutPercent, TypedTexts) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"50", true, 5000},   {"-12.5", true, -1250},   {"+7,25 %", true, 725},
        {"  0  ", true, 0},   {"100.00%", true, 10000}, {"-100", true, -10000},
        {"0.004", true, 0},   {"0.005", true, 1},       {"-33.333", true, -3333},
        {"150", true, 10000}, {"-1e9", false, 0},       {"99999999999999999999", true, 10000},
        {".5", true, 50},     {"5.", true, 500},        {"", false, 0},
        {"%", false, 0},      {"-", false, 0},          {".", false, 0},
        {"abc", false, 0},    {"5 5", false, 0},        {"12%%", false, 0},
        {"0x10", false, 0},   {"inf", false, 0},        {"nan", false, 0},
    };
    for (const auto& c : cases) {
        // The start value matches no expected result, so a refused text that still wrote to the
        // output would show.
        int32_t v = -4242;
        EXPECT_EQ(READOUT_ParsePercent(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : -4242) << '"' << c.text << '"';
    }
    int32_t v = 0;
    EXPECT_FALSE(READOUT_ParsePercent(nullptr, v));
}

class ReadoutInput : public Controls {};

TEST_F(ReadoutInput, SticksAndKnobsTakeTheValueAsIs) {
    // The formula gives each input its own value, from -3766 for input 1 to 4872 for input 8, so a
    // mix-up between inputs would show.
    for (int n = 1; n <= 8; n++) {
        READOUT_SetInput(n, 1234 * n - 5000);
        EXPECT_EQ(CHAN_ReadInput(n), 1234 * n - 5000) << n;
    }
    READOUT_SetInput(RIGHT_H, 20000);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 10000);
    // Out of range numbers change nothing.
    READOUT_SetInput(0, 5000);
    READOUT_SetInput(23, 5000);
}

TEST_F(ReadoutInput, ASwitchPositionTakenOrLeft) {
    // Positions of one switch have consecutive input numbers, so FMODE0 + 1 is the middle one, and
    // position() is compared with an index counted from the first.
    constexpr int RUD_DR0 = 9, GEAR0 = 15, GEAR1 = 16, MIX0 = 17, MIX1 = 18, FMODE0 = 20, FMODE2 = 22;
    READOUT_SetInput(GEAR1, 10000);
    EXPECT_EQ(position(GEAR0, 2), 1);
    READOUT_SetInput(GEAR1, -10000);
    EXPECT_EQ(position(GEAR0, 2), 0);
    READOUT_SetInput(GEAR1, 0);  // not above 0: off it, where it already is
    EXPECT_EQ(position(GEAR0, 2), 0);
    READOUT_SetInput(RUD_DR0, -1);
    EXPECT_EQ(position(RUD_DR0, 2), 1);

    // A value above 0 selects the position, and 1 is enough. Otherwise a selected position is left
    // for a neighbour: 2 goes to 1, 1 to 0, and 0 to 1. A position not selected stays off and the
    // switch keeps its place, as with FMODE0 from 2.
    struct Case {
        int input;
        int32_t value;
        int from, to;
    } three[] = {
        {FMODE2, 10000, 0, 2},      {FMODE2, -10000, 2, 1}, {FMODE0, -10000, 0, 1},
        {FMODE0 + 1, -10000, 1, 0}, {FMODE0, -10000, 2, 2}, {FMODE0 + 1, 1, 2, 1},
    };
    for (const auto& c : three) {
        EMU_SetSwitch(EmuSwitch::FMODE, c.from);
        READOUT_SetInput(c.input, c.value);
        EXPECT_EQ(position(FMODE0, 3), c.to)
            << "input " << c.input << " value " << c.value << " from " << c.from;
    }
    // The last case above left FMODE at 1, which the final check relies on.
    READOUT_SetInput(MIX1, 5000);
    EXPECT_EQ(position(MIX0, 3), 1);
    EXPECT_EQ(position(FMODE0, 3), 1) << "another switch unchanged";
}

TEST_F(ReadoutInput, WheelStepsOnePercentOrTenWithShiftAndStopsAtTheEnds) {
    // The wheel adds to the current value, so the sums below need a known start: 0 + 100, + 300,
    // then - 1000 with shift gives -600.
    EMU_SetAnalog(AUX4, 0);
    READOUT_Wheel(AUX4, 1, false);
    EXPECT_EQ(CHAN_ReadInput(AUX4), 100);
    READOUT_Wheel(AUX4, 3, false);
    EXPECT_EQ(CHAN_ReadInput(AUX4), 400);
    READOUT_Wheel(AUX4, -1, true);
    EXPECT_EQ(CHAN_ReadInput(AUX4), -600);
    READOUT_Wheel(AUX4, 0, true);
    EXPECT_EQ(CHAN_ReadInput(AUX4), -600);
    READOUT_Wheel(AUX4, -100, true);
    EXPECT_EQ(CHAN_ReadInput(AUX4), -10000);
    // The full step would be 2000000000 * 1000, far beyond 32 bits.
    READOUT_Wheel(AUX4, 2000000000, true);  // no overflow on a wild turn
    EXPECT_EQ(CHAN_ReadInput(AUX4), 10000);
    // The stick mode's throttle starts at the bottom; the wheel moves it off.
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), -10000);
    READOUT_Wheel(LEFT_V, 1, true);
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), -9000);
}

TEST_F(ReadoutInput, WheelOverASwitchPositionTakesOrLeavesIt) {
    constexpr int ELE_DR0 = 11, ELE_DR1 = 12;
    // Only the direction counts on a switch: up selects the position, down leaves it, whatever the
    // number of notches or shift.
    READOUT_Wheel(ELE_DR1, 1, false);
    EXPECT_EQ(position(ELE_DR0, 2), 1);
    READOUT_Wheel(ELE_DR1, 1, true);
    EXPECT_EQ(position(ELE_DR0, 2), 1);
    READOUT_Wheel(ELE_DR1, -2, false);
    EXPECT_EQ(position(ELE_DR0, 2), 0);
}
}  // namespace
