// The pad's axes and buttons on the handset's controls, and the mapping file.
#include "emulator/common/gamepad_map.h"

#include <gtest/gtest.h>

#include "hal/inputs.h"
#include "hal/power.h"
#include "tests/emulator/gamepad_fixture.h"

namespace {
using namespace padtest;

// The expected values fit a scale that drops the fraction towards zero and differs by side: 32767
// must give exactly 10000, while -32767 gives -9999 because the negative end is -32768. For
// example, 32766 * 10000 / 32767 is 9999.7 and becomes 9999.
TEST(GamepadScale, StickAxisEndsCentreAndBetween) {
    struct Case {
        int raw;
        int32_t value;
    } cases[] = {
        {-32768, -10000}, {-32767, -9999}, {-16384, -5000}, {-3277, -1000}, {-1, 0},        {0, 0},
        {1, 0},           {3277, 1000},    {16384, 5000},   {32766, 9999},  {32767, 10000},
    };
    for (const auto& c : cases) EXPECT_EQ(GAMEPAD_StickValue(c.raw), c.value) << "raw " << c.raw;
}

// A trigger rests at one end of its travel, so 0..32767 is spread over the whole of -10000..10000:
// 24575 * 20000 / 32767 is 14999.8, cut to 14999, and less 10000 that is 4999. A reading below 0
// counts as released.
TEST(GamepadScale, TriggerReleasedIsBottomPressedIsTop) {
    struct Case {
        int raw;
        int32_t value;
    } cases[] = {{-5, -10000}, {0, -10000}, {8192, -5000}, {16384, 0}, {24575, 4999}, {32767, 10000}};
    for (const auto& c : cases) EXPECT_EQ(GAMEPAD_TriggerValue(c.raw), c.value) << "raw " << c.raw;
}

// The tests feed whole readings to GAMEPAD_Apply and look at the result through the handset's
// inputs and buttons. The pad code compares each reading with earlier ones, so the order of the
// apply() calls within a test matters.
class GamepadApply : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        GAMEPAD_Init(GAMEPAD_DefaultMap());
    }
    void TearDown() override {
        // Buttons the pad still holds are let go before the base class resets the inputs.
        GAMEPAD_Lost();
        Controls::TearDown();
    }
    static GamepadReading at_rest() { return {{0, 0, 0, 0, 0, 0}, 0}; }
    // Sends one full reading with the other axes at rest, so a call for one axis also reports the
    // others at 0. The raw value must fit an int16_t.
    static void apply(PadAxis a, int raw, uint32_t buttons = 0) {
        GamepadReading r = at_rest();
        r.axes[static_cast<int>(a)] = static_cast<int16_t>(raw);
        r.buttons = buttons;
        GAMEPAD_Apply(r);
    }
};

TEST_F(GamepadApply, DefaultAxesMoveTheGimbalsAndKnobs) {
    struct Case {
        PadAxis axis;
        int raw;
        int input;
        int32_t value;
    } cases[] = {
        {PadAxis::LEFTX, -32768, LEFT_H, -10000},
        {PadAxis::LEFTX, 32767, LEFT_H, 10000},
        {PadAxis::LEFTX, 16384, LEFT_H, 5000},
        {PadAxis::RIGHTX, -32768, RIGHT_H, -10000},
        {PadAxis::RIGHTX, 9830, RIGHT_H, 2999},
        // The pad's up is negative, the stick's up positive.
        {PadAxis::LEFTY, -32768, LEFT_V, 10000},
        {PadAxis::LEFTY, 32767, LEFT_V, -10000},
        {PadAxis::LEFTY, 16384, LEFT_V, -5000},
        {PadAxis::RIGHTY, -32768, RIGHT_V, 10000},
        {PadAxis::RIGHTY, 32767, RIGHT_V, -10000},
        {PadAxis::TRIGGERLEFT, 32767, AUX4, 10000},
        {PadAxis::TRIGGERLEFT, 16384, AUX4, 0},
        {PadAxis::TRIGGERRIGHT, 32767, AUX5, 10000},
        {PadAxis::TRIGGERRIGHT, 0, AUX5, -10000},
    };
    for (const auto& c : cases) {
        // Makes the next reading the first of a fresh pad, which moves every mapped input, so no
        // case depends on what the one before it left.
        GAMEPAD_Init(GAMEPAD_DefaultMap());
        apply(c.axis, c.raw);
        EXPECT_EQ(CHAN_ReadInput(c.input), c.value) << "axis " << int(c.axis) << " raw " << c.raw;
    }
    // A fresh pad moves every mapped input: the resting sticks centre, the
    // released triggers put their knobs at the bottom; AUX6 is not mapped.
    EMU_SetAnalog(AUX6, 1234);
    GAMEPAD_Init(GAMEPAD_DefaultMap());
    GAMEPAD_Apply(at_rest());
    for (int n : {RIGHT_H, LEFT_V, RIGHT_V, LEFT_H}) EXPECT_EQ(CHAN_ReadInput(n), 0) << n;
    EXPECT_EQ(CHAN_ReadInput(AUX4), -10000);
    EXPECT_EQ(CHAN_ReadInput(AUX5), -10000);
    EXPECT_EQ(CHAN_ReadInput(AUX6), 1234);
}

TEST_F(GamepadApply, ARestingPadLeavesOtherInputSourcesAlone) {
    // The first reading after GAMEPAD_Init is applied even at rest, and it becomes the value later
    // readings are compared with.
    apply(PadAxis::LEFTX, 0);
    EMU_SetAnalog(LEFT_H, 4000);  // a key or the mouse wheel
    apply(PadAxis::LEFTX, 0);
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 4000) << "same reading";
    apply(PadAxis::LEFTX, 120);  // jitter: 36 on the input scale
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 4000) << "jitter";
    apply(PadAxis::LEFTX, 0);  // back to the centre it was applied at
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 4000) << "back at the centre";
    // A move beyond the jitter limit writes the pad's own position over the 4000 instead of adding
    // to it: 3277 * 10000 / 32767 is 1000.
    apply(PadAxis::LEFTX, 3277);  // a real move
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 1000);
    // Slow moves add up: each step is jitter-sized, the sum is not.
    for (int raw = 3277 + 100; raw <= 3277 + 1000; raw += 100) apply(PadAxis::LEFTX, raw);
    // The last reading, 4277, is 1305 on the input scale. Steps of 100 raw are about 30 each and
    // are measured from the last applied value, so the input may trail the pad by less than the
    // jitter limit; hence the tolerance.
    EXPECT_NEAR(CHAN_ReadInput(LEFT_H), 1305, 50);
    // The ends are reached exactly, however small the last step.
    apply(PadAxis::LEFTX, 32700);
    // 32700 is 9979 on the input scale, so this last step is only about 21, less than the 36
    // ignored above, and must still arrive.
    apply(PadAxis::LEFTX, 32767);
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 10000);
}

TEST_F(GamepadApply, ButtonsPressWhileHeldAndSwitchesFlipOncePerPress) {
    const uint32_t a = pad_bit(PadButton::A), up = pad_bit(PadButton::DPUP);
    const uint32_t gear = pad_bit(PadButton::LEFTSHOULDER), fmode = pad_bit(PadButton::RIGHTSHOULDER);
    apply(PadAxis::LEFTX, 0, a | up);
    EXPECT_EQ(ScanButtons(), (1u << BIT_ENTER) | (1u << BIT_UP));
    apply(PadAxis::LEFTX, 0, a);
    EXPECT_EQ(ScanButtons(), 1u << BIT_ENTER);
    // A reading is the full state of the buttons, not a list of changes: A is missing from it, so
    // Enter goes up in the same call that presses Exit.
    apply(PadAxis::LEFTX, 0, pad_bit(PadButton::B));
    EXPECT_EQ(ScanButtons(), 1u << BIT_EXIT);
    apply(PadAxis::LEFTX, 0, 0);
    EXPECT_EQ(ScanButtons(), 0u);

    const int GEAR0 = 15, FMODE0 = 20;
    // Only the change from up to down flips a switch. The three-position switch is the one that
    // shows it: three steps would bring it back to 0, while three flips of GEAR would end at 1
    // just as one does.
    for (int i = 0; i < 3; i++) apply(PadAxis::LEFTX, 0, gear | fmode);  // held over three readings
    EXPECT_EQ(position(GEAR0, 2), 1);
    EXPECT_EQ(position(FMODE0, 3), 1);
    // The release is needed for the next reading to count as a new press.
    apply(PadAxis::LEFTX, 0, 0);
    apply(PadAxis::LEFTX, 0, fmode);
    EXPECT_EQ(position(GEAR0, 2), 1);
    EXPECT_EQ(position(FMODE0, 3), 2);
}

TEST_F(GamepadApply, LosingThePadLetsGoOfItsButtons) {
    apply(PadAxis::LEFTX, 0, pad_bit(PadButton::A) | pad_bit(PadButton::DPLEFT));
    // Without a button down at this point the check after GAMEPAD_Lost would prove nothing.
    ASSERT_NE(ScanButtons(), 0u);
    GAMEPAD_Lost();
    EXPECT_EQ(ScanButtons(), 0u);
}

// The pad and the keyboard hold buttons each for itself: letting go on one
// keeps what the other holds, and so do two pad buttons on one button.
TEST_F(GamepadApply, PadAndKeysHoldButtonsEachForItself) {
    const uint32_t a = pad_bit(PadButton::A);
    EMU_SetButton(BIT_ENTER, true);  // the Return key held
    apply(PadAxis::LEFTX, 0, a);
    apply(PadAxis::LEFTX, 0, 0);  // the pad lets go
    EXPECT_EQ(ScanButtons(), 1u << BIT_ENTER);
    apply(PadAxis::LEFTX, 0, a);
    EMU_SetButton(BIT_ENTER, false);  // the key lets go
    EXPECT_EQ(ScanButtons(), 1u << BIT_ENTER);
    GAMEPAD_Lost();
    EXPECT_EQ(ScanButtons(), 0u);

    GamepadMap m = GAMEPAD_DefaultMap();
    // Both A and X now press Enter.
    m.buttons[static_cast<int>(PadButton::X)] = m.buttons[static_cast<int>(PadButton::A)];
    GAMEPAD_Init(m);
    const uint32_t x = pad_bit(PadButton::X);
    apply(PadAxis::LEFTX, 0, a | x);
    // A comes up while X stays down. Clearing Enter on A's release alone would lose X's hold.
    apply(PadAxis::LEFTX, 0, x);
    EXPECT_EQ(ScanButtons(), 1u << BIT_ENTER);
    apply(PadAxis::LEFTX, 0, 0);
    EXPECT_EQ(ScanButtons(), 0u);
}

// Unlike GamepadApply, this fixture does not set up the pad code; a test that applies readings
// calls GAMEPAD_Init and GAMEPAD_Lost itself.
class GamepadMapFile : public Controls {};

TEST_F(GamepadMapFile, LinesReassignControlsAndTheRestKeepTheDefault) {
    // GAMEPAD_ReadMap changes the map it is given, so starting from the default is what keeps
    // unnamed controls working. Names match in either case, and THR means RIGHT_V even though the
    // fixture selects stick mode 2.
    GamepadMap m = GAMEPAD_DefaultMap();
    const auto r = GAMEPAD_ReadMap(write_map("; a pad with the throttle on a trigger\n"
                                             "[axes]\n"
                                             "righty = THR\n"
                                             "rightx = aux6\n"
                                             "lefttrigger = -LEFT_V\n"
                                             "righttrigger = none\n"
                                             "[buttons]\n"
                                             "a = TRIMLV+\n"
                                             "B = none\n"
                                             "x = Enter\n"
                                             "leftshoulder = RUD DR\n")
                                       .c_str(),
                                   m);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ignored, 0);
    GAMEPAD_Init(m);
    // The axes are in PadAxis order: left stick at rest, rightx at half, righty and both triggers
    // at their ends.
    GamepadReading pad{{0, 0, 16384, 32767, 32767, 32767}, 0};
    EMU_SetAnalog(AUX5, 777);
    GAMEPAD_Apply(pad);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_V), 10000) << "righty not inverted any more";
    EXPECT_EQ(CHAN_ReadInput(AUX6), 5000);
    // Under the default map rightx at 16384 would have put 5000 here; the 0 is from the fixture's
    // centring.
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 0) << "nothing drives RIGHT_H now";
    // A full pull is 10000, and the minus before the name turns it round. LEFT_V is also lefty's
    // default target, but the 0 from that resting axis must not be what stays.
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), -10000) << "inverted trigger";
    EXPECT_EQ(CHAN_ReadInput(AUX5), 777) << "unmapped trigger";
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 0) << "leftx keeps its default";

    pad.buttons = pad_bit(PadButton::A) | pad_bit(PadButton::B) | pad_bit(PadButton::X);
    GAMEPAD_Apply(pad);
    // B is down too, but its default Exit was taken away by "none".
    EXPECT_EQ(ScanButtons(), (1u << BIT_TRIMLV_PLUS) | (1u << BIT_ENTER));
    pad.buttons = pad_bit(PadButton::LEFTSHOULDER) | pad_bit(PadButton::DPDOWN);
    GAMEPAD_Apply(pad);
    EXPECT_EQ(position(9, 2), 1) << "RUD DR toggled";
    EXPECT_EQ(position(15, 2), 0) << "GEAR no longer on the shoulder";
    EXPECT_EQ(ScanButtons(), 1u << 14) << "the D-pad keeps its default";
    // D-pad down is still held, and this fixture's TearDown does not tell the pad code to let go.
    GAMEPAD_Lost();
}

TEST_F(GamepadMapFile, BadLinesAreIgnoredAndCounted) {
    GamepadMap m = GAMEPAD_DefaultMap();
    const auto r = GAMEPAD_ReadMap(write_map("[axes]\n"
                                             "leftx = AIL\n"
                                             "lefty = SPOILER\n"  // line 3: no such input
                                             "wheel = THR\n"      // no such axis
                                             "[buttons]\n"
                                             "a = Launch\n"  // no such button or switch
                                             "just words\n"  // not a pair
                                             "b = Up\n"
                                             "[extras]\n"
                                             "x = Enter\n")  // no such section
                                       .c_str(),
                                   m);
    // The status is the line number of the first bad line, and the reason text belongs to that
    // line too; later bad lines only raise the count.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.ignored, 4);  // the INI reader's own refusal is not counted separately
    EXPECT_STREQ(r.why, "no stick or knob \"SPOILER\"");
    EXPECT_EQ(m.axes[static_cast<int>(PadAxis::LEFTX)].input, RIGHT_H);
    EXPECT_EQ(m.axes[static_cast<int>(PadAxis::LEFTY)].input, LEFT_V) << "kept";
    // This line comes after several bad ones, so reading goes on past them.
    EXPECT_EQ(m.buttons[static_cast<int>(PadButton::B)].index, BIT_UP);
    EXPECT_EQ(m.buttons[static_cast<int>(PadButton::A)].index, BIT_ENTER) << "kept";
    EXPECT_EQ(m.buttons[static_cast<int>(PadButton::X)].kind, PadButtonTarget::Kind::NONE);
}

TEST_F(GamepadMapFile, AFileThatCannotBeReadKeepsTheMapping) {
    GamepadMap m = GAMEPAD_DefaultMap();
    // Differs from the default in both fields, so a map reset to the default would not pass for
    // one left alone.
    m.axes[0] = {AUX6, true};
    // The directory covers a second way to fail: on Linux it can be opened for reading, and the
    // error comes only with the read.
    for (const std::string& path : {dir + "/missing.ini", dir}) {
        const auto r = GAMEPAD_ReadMap(path.c_str(), m);
        EXPECT_EQ(r.status, -1) << path;
        EXPECT_GT(strlen(r.why), 0u) << path;
        EXPECT_EQ(m.axes[0].input, AUX6);
        EXPECT_TRUE(m.axes[0].invert);
    }
}

TEST_F(GamepadMapFile, AnOverlongLineIsRefusedNotOverrun) {
    GamepadMap m = GAMEPAD_DefaultMap();
    const auto r =
        GAMEPAD_ReadMap(write_map("[buttons]\na = " + std::string(5000, 'X') + "\nb = Up\n").c_str(), m);
    // How many pieces the long line counts as is left open. What matters is that its remains do
    // not swallow the line after it.
    EXPECT_GT(r.ignored, 0);
    EXPECT_EQ(m.buttons[static_cast<int>(PadButton::A)].index, BIT_ENTER);
    EXPECT_EQ(m.buttons[static_cast<int>(PadButton::B)].index, BIT_UP);
}
}  // namespace
