// The window's key map and mouse, driven the way the toolkit reports events:
// key code (letters in lower case), the event's text, and Shift.
#include "emulator/common/keymap.h"

#include <gtest/gtest.h>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "hal/inputs.h"
#include "hal/peripherals.h"
#include "tests/support/clean_firmware.h"

namespace {
constexpr uint32_t bit(int b) { return 1u << b; }
// Button numbers, which are also the bit positions in the ScanButtons result.
constexpr int TRIMLV_MINUS = 0, TRIMLH_MINUS = 4, TRIM_R_PLUS = 11, ENTER = 16, EXIT = 17;

// Tests send key events in the toolkit's form and read the effect back from the handset's inputs
// and buttons. type() is a full stroke; shift_down() leaves the key held, and the test has to send
// the KeyUp.
class KeyMap : public txtest::CleanFirmware {
protected:
    void SetUp() override {
        CleanFirmware::SetUp();  // the controls too
        KEYMAP_Init();
        // The mode must be set before set_stick_positions, which chooses the stick to put at the
        // bottom by it.
        Transmitter.mode = 1;
        set_stick_positions();  // sticks centred, input 3 at the bottom
    }
    void TearDown() override { KEYMAP_Init(); }

    // A plain key: text is the character itself.
    static void type(char c, int times = 1) {
        const char text[2] = {c, 0};
        for (int i = 0; i < times; i++) {
            // Each round is a down and an up, so several times means separate presses, not
            // auto-repeat.
            KEYMAP_KeyDown(c, text, false);
            KEYMAP_KeyUp(c);
        }
    }
    static void shift_down(char lower) {
        // Upper case is 32 below lower case in ASCII ('a' 97, 'A' 65), so this works for the
        // letters a to z only.
        const char text[2] = {static_cast<char>(lower - 32), 0};
        KEYMAP_KeyDown(lower, text, true);
    }
};

// A capital counts as shifted even when the flag is false, and a small letter needs the flag.
// Arrows, Enter and Escape need no Shift, and -1 means that the key presses no button.
TEST_F(KeyMap, GetButtonTable) {
    struct Case {
        int key;
        bool shift;
        int button;
    } cases[] = {
        {'A', false, 0},         {'a', true, 0},         {'a', false, -1},
        {'Q', false, 1},         {'d', true, 2},         {'e', true, 3},
        {'s', true, 4},          {'w', true, 5},         {'f', true, 6},
        {'r', true, 7},          {'g', true, 8},         {'t', true, 9},
        {'h', true, 10},         {'y', true, 11},        {KEY_LEFT, false, 12},
        {KEY_RIGHT, false, 13},  {KEY_DOWN, false, 14},  {KEY_UP, false, 15},
        {13, false, 16},         {KEY_ENTER, false, 16}, {KEY_KP_ENTER, false, 16},
        {KEY_ESCAPE, false, 17}, {KEY_LEFT, true, 12},   {'z', true, -1},
        {0, false, -1},          {'x', false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KEYMAP_GetButton(c.key, c.shift), c.button) << "key " << c.key << " shift " << c.shift;
}

TEST_F(KeyMap, AnalogKeysStepOneFifthAndClamp) {
    struct Case {
        char up, down;
        int input;
    } cases[] = {{'r', 'f', 1}, {'q', 'a', 2}, {'e', 'd', 3}, {'w', 's', 4},
                 {'t', 'g', 5}, {'y', 'h', 6}, {'u', 'j', 7}, {'i', 'k', 8}};
    for (const auto& c : cases) {
        // The sticks do not all start at the centre (input 3 is at the bottom), so each case
        // begins from 0.
        EMU_SetAnalog(c.input, 0);
        type(c.up);
        EXPECT_EQ(CHAN_ReadInput(c.input), 2000) << c.up;
        // From 2000, six steps of 2000 would reach 14000; the input stops at 10000. The eleven
        // steps down would then reach -12000 and stop at -10000.
        type(c.up, 6);
        EXPECT_EQ(CHAN_ReadInput(c.input), 10000) << c.up << " stops at full scale";
        type(c.down, 11);
        EXPECT_EQ(CHAN_ReadInput(c.input), -10000) << c.down << " stops at the other end";
        type(c.down);
        EXPECT_EQ(CHAN_ReadInput(c.input), -10000);
    }
    EXPECT_EQ(ScanButtons(), 0u) << "plain letters press no button";
}

TEST_F(KeyMap, SixPressesFromCentreStopAtFullScale) {
    EMU_SetAnalog(3, 0);
    // Five presses cover 0 to 10000, so the sixth has to change nothing.
    type('e', 6);
    EXPECT_EQ(CHAN_ReadInput(3), 10000);
}

// Each position of a switch is an input of its own: the one it stands in reads 10000 and the other
// -10000.
TEST_F(KeyMap, TwoPositionSwitchesToggle) {
    struct Case {
        char key;
        int first_input;
    } cases[] = {{'x', 9}, {'c', 11}, {'v', 13}, {'z', 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(CHAN_ReadInput(c.first_input), 10000) << c.key;
        EXPECT_EQ(CHAN_ReadInput(c.first_input + 1), -10000) << c.key;
        type(c.key);
        EXPECT_EQ(CHAN_ReadInput(c.first_input), -10000) << c.key;
        EXPECT_EQ(CHAN_ReadInput(c.first_input + 1), 10000) << c.key;
        type(c.key, 5);  // six presses in all: the counter is back at 0
        EXPECT_EQ(CHAN_ReadInput(c.first_input), 10000) << c.key;
    }
}

TEST_F(KeyMap, ThreePositionSwitchesCycle) {
    struct Case {
        char key;
        int first_input;
    } cases[] = {{'b', 17}, {'n', 20}};
    for (const auto& c : cases) {
        // Counter 0..5 wraps to 0; the position is the counter mod 3.
        const int positions[] = {1, 2, 0, 1, 2, 0, 1};
        for (int expected : positions) {
            type(c.key);
            for (int p = 0; p < 3; p++)
                EXPECT_EQ(CHAN_ReadInput(c.first_input + p), p == expected ? 10000 : -10000)
                    << c.key << " position " << expected;
        }
    }
}

TEST_F(KeyMap, SpareAndUnknownKeysChangeNothing) {
    // Indexed by input number, 1 to 22; slot 0 is not used.
    int32_t before[23];
    for (int n = 1; n <= 22; n++) before[n] = CHAN_ReadInput(n);
    for (char k : {'o', 'l', 'p', ';', 'm', ',', '1', ' ', '.'}) type(k);
    for (int n = 1; n <= 22; n++) EXPECT_EQ(CHAN_ReadInput(n), before[n]) << "input " << n;
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_FALSE(EMU_PowerDown());
}

TEST_F(KeyMap, PowerKeys) {
    for (char k : {'\'', '\\'}) {
        // Clears the power-down left by the first key, so that the second has to cause it by
        // itself.
        EMU_ResetInputs();
        type(k);
        EXPECT_TRUE(EMU_PowerDown()) << k;
    }
}

TEST_F(KeyMap, ShiftAHeldPressesTrimReleasedInEitherOrder) {
    // Shift released last.
    shift_down('a');
    EXPECT_EQ(ScanButtons(), bit(TRIMLV_MINUS));
    EXPECT_EQ(CHAN_ReadInput(2), 0) << "the stick did not move";
    // A second KeyDown without a KeyUp between them. The one KeyUp that follows must still release
    // the button, so presses are not counted.
    KEYMAP_KeyDown('a', "A", true);  // auto-repeat
    EXPECT_EQ(ScanButtons(), bit(TRIMLV_MINUS));
    KEYMAP_KeyUp('a');
    EXPECT_EQ(ScanButtons(), 0u);

    // Shift released first: the key comes up as a plain 'a'.
    shift_down('a');
    KEYMAP_KeyUp(0xffe1);  // the Shift key itself
    EXPECT_EQ(ScanButtons(), bit(TRIMLV_MINUS));
    // KeyUp gets neither text nor Shift, so the button to release has to be the one remembered
    // from this key's KeyDown.
    KEYMAP_KeyUp('a');
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(KeyMap, PlainAMovesTheStickInstead) {
    type('a');
    // Input 2 starts centred in mode 1, and one step down is 2000.
    EXPECT_EQ(CHAN_ReadInput(2), -2000);
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(KeyMap, ChordWithReturnReleasesEachByItsOwnKey) {
    shift_down('a');
    // Shift is still down here, and Return gives Enter all the same.
    KEYMAP_KeyDown(KEY_ENTER, "\r", true);
    EXPECT_EQ(ScanButtons(), bit(TRIMLV_MINUS) | bit(ENTER));
    // The toolkit's text is still "\r" when A comes up: only TRIMLV- goes.
    KEYMAP_KeyUp('a');
    EXPECT_EQ(ScanButtons(), bit(ENTER));
    KEYMAP_KeyUp(KEY_ENTER);
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(KeyMap, ButtonFromTextIsReleasedByTheKeyThatTypedIt) {
    // Ctrl+M types a carriage return: Enter is held by the M key.
    KEYMAP_KeyDown('m', "\r", false);
    EXPECT_EQ(ScanButtons(), bit(ENTER));
    KEYMAP_KeyUp('m');
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(KeyMap, ArrowsAndEscapeByKeyCode) {
    struct Case {
        int key;
        int button;
    } cases[] = {{KEY_LEFT, 12}, {KEY_RIGHT, 13}, {KEY_DOWN, 14}, {KEY_UP, 15}, {KEY_ESCAPE, EXIT}};
    for (const auto& c : cases) {
        // Arrows come with empty text, so the button must be found from the key code alone.
        KEYMAP_KeyDown(c.key, c.key == KEY_ESCAPE ? "\x1b" : "", false);
        EXPECT_EQ(ScanButtons(), bit(c.button)) << c.key;
        KEYMAP_KeyUp(c.key);
        EXPECT_EQ(ScanButtons(), 0u) << c.key;
    }
}

TEST_F(KeyMap, LosingFocusReleasesEverything) {
    shift_down('s');
    shift_down('y');
    KEYMAP_KeyDown(KEY_UP, "", true);
    EXPECT_EQ(ScanButtons(), bit(TRIMLH_MINUS) | bit(TRIM_R_PLUS) | bit(15));
    // The key map must forget the held keys as well as release their buttons, since their KeyUp
    // events may arrive later or not at all.
    KEYMAP_ReleaseAll();
    EXPECT_EQ(ScanButtons(), 0u);
    // Keys that come up later (after focus returns) change nothing.
    KEYMAP_KeyUp('s');
    KEYMAP_KeyUp('y');
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(KeyMap, StickModeStartPositions) {
    struct Case {
        int mode;
        int bottom;
    } cases[] = {{1, 3}, {2, 2}, {3, 3}, {4, 2}};
    for (const auto& c : cases) {
        Transmitter.mode = c.mode;
        set_stick_positions();
        // The modes run one after another, so this also shows that the stick at the bottom in the
        // last mode is centred again in the next.
        for (int n = 1; n <= 4; n++)
            EXPECT_EQ(CHAN_ReadInput(n), n == c.bottom ? -10000 : 0) << "mode " << c.mode << " input " << n;
    }
}

TEST_F(KeyMap, MouseIsTheTouchPanel) {
    // The display box starts 47 below the window's top and is 396 by 234, so touch coordinates run
    // from 0 to 395 and 0 to 233. They are packed with x in the low 16 bits and y in the high 16.
    constexpr int ypos = 47, w = 396, h = 234;
    EXPECT_EQ(SPITouch_IRQ(), 0);
    struct Case {
        int x, y;
        uint32_t coords;
    } cases[] = {
        {10, 47 + 20, 10u | (20u << 16)},
        {-5, 0, 0u},  // clamped to the display box
        {1000, 1000, 395u | (233u << 16)},
    };
    for (const auto& c : cases) {
        // Repeated calls without a MouseUp move the touch, as in a drag, and the panel stays
        // pressed.
        KEYMAP_MouseDown(c.x, c.y, ypos, w, h);
        EXPECT_EQ(SPITouch_IRQ(), 1);
        EXPECT_EQ(SPITouch_GetCoords(), c.coords) << c.x << "," << c.y;
    }
    KEYMAP_MouseUp();
    EXPECT_EQ(SPITouch_IRQ(), 0);

    // Half scale, offset; the division rounds towards zero; scales that
    // would overflow 32 bits do not.
    SPITouch_Calibrate(32768, -32768, 5, 300);
    KEYMAP_MouseDown(101, 47 + 101, ypos, w, h);
    EXPECT_EQ(SPITouch_GetCoords(), 55u | (250u << 16));
    SPITouch_Calibrate(0x7fffffff, 65536, 0, 0);
    KEYMAP_MouseDown(395, 47, ypos, w, h);
    // The product needs 64 bits. Divided by 65536 it is 12943359, of which the low 16 bits, 32767,
    // are kept.
    EXPECT_EQ(SPITouch_GetCoords() & 0xffff, static_cast<uint16_t>(395LL * 0x7fffffff / 65536));
}
}  // namespace
