// The on-screen keyboard: moving the key cursor, typing, deleting and
// finishing a text, the number pad, and its limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/gui/gui_fixture.h"

namespace {

// Works the on-screen keyboard with button taps alone and checks the text buffer, the key cursor
// and the screen. Each test opens a keyboard on the fixture's buffer, walks the cursor from the
// first key to the one it wants and presses enter. Key positions therefore depend on the layout's
// rows and on how the cursor wraps. Finishing or leaving calls done_cb, which counts the call and
// removes the keyboard; a test that does neither leaves it listed until it removes it or the
// fixture resets the toolkit.
int done_calls;
void done_cb(GuiObject* obj, void*) {
    done_calls++;
    GUI_RemoveObj(obj);
}

class GuiKeyboardTest : public GuiTest {
protected:
    GuiKeyboard kb{};
    char text[32] = "";
    // Starts negative, so the 1 that DONE stores can be told from a value nobody wrote. A positive
    // value would be kept.
    int result = -5;
    void SetUp() override {
        GuiTest::SetUp();
        done_calls = 0;
    }
    // max is the longest text for the letter layout but the largest value for the number pad. The
    // start text is copied into the 32-byte buffer, so it must fit in 31 bytes.
    void open(KeyboardType type, const char* start, int32_t max) {
        strcpy(text, start);
        GUI_CreateKeyboard(&kb, type, text, max, done_cb, &result);
    }
    static void Times(ButtonNumber b, int n) {
        for (int i = 0; i < n; i++) Tap(b);
    }
};

TEST_F(GuiKeyboardTest, LettersLayoutOnScreen) {
    open(KEYBOARD_ALPHA, "name", 10);
    EXPECT_EQ(GUI_IsModal(), &kb);
    Refresh();
    EXPECT_EQ(At(4, 4, 4), "name");
    // The cursor marker takes the blank cell in front of its key, so the letters do not shift when
    // it moves.
    EXPECT_EQ(Row(10), "      ^q w e r t y u i o p");
    EXPECT_EQ(Row(12), "        a s d f g h j k l");
    EXPECT_EQ(At(4, 14, 1), "`");  // capitals
    EXPECT_EQ(At(20, 14, 7), "z x c v");
    EXPECT_EQ(At(58, 14, 3), "DEL");
    EXPECT_EQ(At(2, 16, 3), "012");
    EXPECT_EQ(At(28, 16, 5), "SPACE");
    EXPECT_EQ(At(56, 16, 4), "DONE");
}

TEST_F(GuiKeyboardTest, TypingInLowerCaseAndCapitals) {
    open(KEYBOARD_ALPHA, "", 10);
    Refresh();
    Tap(BUT_ENTER);  // q
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);  // w
    EXPECT_STREQ(text, "qw");
    // Typing updates the screen from within the button handler; no refresh is needed in between.
    EXPECT_EQ(At(4, 4, 2), "qw");
    Times(BUT_DOWN, 2);
    Tap(BUT_LEFT);  // capitals
    Tap(BUT_ENTER);
    EXPECT_EQ(At(20, 14, 1), "Z");
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "qwZ");
    Times(BUT_DOWN, 1);  // row 3 from column 1: the space key
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "qwZ ");
}

TEST_F(GuiKeyboardTest, CursorWrapsRoundRowsAndColumns) {
    open(KEYBOARD_ALPHA, "", 10);
    Tap(BUT_LEFT);
    // lastchar holds the capital even while lower case is shown. Keys that type no letter have
    // small codes instead, such as 1 for "012", 6 for DONE and 8 for DEL.
    EXPECT_EQ(kb.lastchar, 'P');
    Tap(BUT_RIGHT);
    EXPECT_EQ(kb.lastchar, 'Q');
    Tap(BUT_UP);  // row 0 up: row 3
    EXPECT_EQ(kb.last_row, 3);
    EXPECT_EQ(kb.lastchar, 1);  // "012"
    Tap(BUT_LEFT);              // row 3 wraps within itself
    EXPECT_EQ(kb.lastchar, 6);  // DONE
    EXPECT_EQ(kb.last_col, 0);  // the stored column is kept
    Tap(BUT_DOWN);
    EXPECT_EQ(kb.last_row, 0);
    EXPECT_EQ(kb.lastchar, 'Q');
    // Column 8 exists in each of the three letter rows, but row 3 has fewer keys, so the cursor
    // lands on DONE.
    Times(BUT_RIGHT, 8);  // O
    Times(BUT_DOWN, 3);   // row 3 is shorter: its last key
    EXPECT_EQ(kb.lastchar, 6);
}

TEST_F(GuiKeyboardTest, MovingRedrawsOnlyTheTwoKeys) {
    open(KEYBOARD_ALPHA, "", 10);
    Refresh();
    Tap(BUT_RIGHT);
    // The marker goes from the cell before q to the cell before w. Nothing is left for the next
    // refresh to do.
    EXPECT_EQ(At(12, 10, 4), " q^w");
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&kb));
}

TEST_F(GuiKeyboardTest, DeleteDropsOneCharacterAndHeldDeleteClearsAll) {
    open(KEYBOARD_ALPHA, "abc", 10);
    Refresh();
    Times(BUT_DOWN, 2);
    // Two rows down is the capitals key in column 0, and moving left from there wraps to the end
    // of the row.
    Tap(BUT_LEFT);  // DEL
    ASSERT_EQ(kb.lastchar, 8);
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(At(4, 4, 3), "ab ");
    Hold(BUT_ENTER, 600);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(At(4, 4, 3), "   ");
    Tap(BUT_ENTER);  // empty: nothing
    EXPECT_STREQ(text, "");
}

TEST_F(GuiKeyboardTest, DeleteDropsAWholeMultiByteCharacter) {
    open(KEYBOARD_ALPHA, "a\xC3\xA9", 10);  // "a" and e acute
    Times(BUT_DOWN, 2);
    Tap(BUT_LEFT);
    Tap(BUT_ENTER);
    // The accented letter is two bytes. Removing only the last one would leave a broken UTF-8
    // sequence behind the "a".
    EXPECT_STREQ(text, "a");
}

TEST_F(GuiKeyboardTest, DoneAndExitReportAndHandOver) {
    open(KEYBOARD_ALPHA, "x", 10);
    // Up from row 0 wraps to row 3, and left from its first key wraps to its last, DONE.
    Tap(BUT_UP);
    Tap(BUT_LEFT);  // DONE
    Tap(BUT_ENTER);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(GUI_IsEmpty());
    open(KEYBOARD_ALPHA, "x", 10);
    Tap(BUT_EXIT);
    EXPECT_EQ(done_calls, 2);
    EXPECT_EQ(result, 0);
    Tap(BUT_EXIT);  // the keyboard's handler is gone
    EXPECT_EQ(done_calls, 2);
}

// DONE stores 1 only over a result that is not positive yet; a caller's 7 comes back untouched.
TEST_F(GuiKeyboardTest, DoneKeepsAPositiveResult) {
    result = 7;
    open(KEYBOARD_ALPHA, "x", 10);
    Tap(BUT_UP);
    Tap(BUT_LEFT);
    Tap(BUT_ENTER);
    EXPECT_EQ(result, 7);
}

TEST_F(GuiKeyboardTest, SwitchingToSymbolsRedrawsTheWholeKeyboard) {
    open(KEYBOARD_ALPHA, "", 10);
    Refresh();
    Tap(BUT_UP);  // "012"
    Tap(BUT_ENTER);
    EXPECT_EQ(kb.layout, KEYBOARD_SPECIAL);
    // The cursor keeps its place when the layout changes, so lastchar has to be read anew from the
    // new layout.
    EXPECT_EQ(kb.lastchar, 2);  // the same place holds "ABC"
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&kb));
    Refresh();
    EXPECT_EQ(Row(10), "       1 2 3 4 5 6 7 8 9 0");
    EXPECT_EQ(At(2, 16, 3), "ABC");
    // The first down wraps from row 3 to row 0 and the second reaches the row that starts with
    // minus. Two ups go back the same way to "ABC".
    Tap(BUT_DOWN);  // row 0 of the symbols
    Tap(BUT_DOWN);
    Tap(BUT_ENTER);  // minus
    EXPECT_STREQ(text, "-");
    Tap(BUT_UP);
    Tap(BUT_UP);
    Tap(BUT_ENTER);  // back to letters
    EXPECT_EQ(kb.layout, KEYBOARD_ALPHA);
}

TEST_F(GuiKeyboardTest, FullTextRefusesMore) {
    open(KEYBOARD_ALPHA, "abcdefghijklmnopqrst", 20);
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "abcdefghijklmnopqrst");
}

// A start text of 10 characters with a limit of 5 is not cut to fit; the limit only stops further
// typing.
TEST_F(GuiKeyboardTest, LongerTextIsKeptWholeAndRefusesMore) {
    open(KEYBOARD_ALPHA, "abcdefghij", 5);
    EXPECT_STREQ(text, "abcdefghij");
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "abcdefghij");
}

TEST_F(GuiKeyboardTest, NumberPad) {
    open(KEYBOARD_NUM, "", 999999);
    EXPECT_EQ(kb.lastchar, '1');
    Tap(BUT_ENTER);
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "123");
}

TEST_F(GuiKeyboardTest, NumberPadDropsLeadingZeros) {
    open(KEYBOARD_NUM, "", 999999);
    Times(BUT_DOWN, 3);  // "0"
    ASSERT_EQ(kb.lastchar, '0');
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "0");
    // From "0", two rows up is the 4, and one to the right is the 5. The 5 replaces the lone zero
    // instead of making "05".
    Times(BUT_UP, 2);
    Tap(BUT_RIGHT);  // 5
    Tap(BUT_ENTER);
    EXPECT_STREQ(text, "5");
}

TEST_F(GuiKeyboardTest, NumberPadRefusesValuesPastItsMax) {
    struct Case {
        const char* start;
        int32_t max;
        int digit;
        const char* expect;
    } cases[] = {
        {"99", 999, 3, "993"},
        {"99", 990, 3, "99"},
        {"214748364", INT32_MAX, 8, "214748364"},  // one past the largest int
        {"214748364", INT32_MAX, 7, "2147483647"},
        {"99999999999", INT32_MAX, 1, "99999999999"},  // no wrap round to a small number
    };
    for (const Case& c : cases) {
        open(KEYBOARD_NUM, c.start, c.max);
        // The pad: "123" / "456" / "789" / "0", the cursor on "1".
        if (c.digit == 0) {
            Times(BUT_DOWN, 3);
        } else {
            // The digits lie three to a row: 8 is (8 - 1) / 3 = 2 rows down and (8 - 1) % 3 = 1
            // key to the right.
            Times(BUT_DOWN, (c.digit - 1) / 3);
            Times(BUT_RIGHT, (c.digit - 1) % 3);
        }
        ASSERT_EQ(kb.lastchar, '0' + c.digit);
        Tap(BUT_ENTER);
        EXPECT_STREQ(text, c.expect) << c.start << " " << c.max;
        // No case presses DONE or exit, so done_cb does not remove the keyboard before the next
        // round opens it again.
        GUI_RemoveObj(&kb);
    }
}

// Neither taps nor a long hold may reach the handler behind the toolkit, and the arrows must not
// move the selection on the page below.
TEST_F(GuiKeyboardTest, TakesEveryButtonFromTheScreen) {
    GuiButton page{};
    GUI_CreateButtonPlateText(&page, 0, 0, 6, 2, nullptr, nullptr, nullptr, "p");
    GUI_SetSelected(&page);
    open(KEYBOARD_ALPHA, "", 10);
    Tail tail;
    tail.attach();
    for (ButtonNumber b : {BUT_DOWN, BUT_UP, BUT_LEFT, BUT_ENTER}) Tap(b);
    Hold(BUT_RIGHT, 600);
    EXPECT_EQ(tail.seen, 0);
    EXPECT_EQ(GUI_GetSelected(), &page);
}

}  // namespace
