// Dialogs: the modal button handling, closing, and how the screen under a
// dialog is repaired without a full redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"

namespace {

// Opens dialogs over a small page, works them through the real button handler, and checks which
// answer reaches the done callback, where the selection goes and what gets drawn. The page has a
// title, one button inside the dialog's box and one below it that starts out selected. Their text
// callback counts draws, so a test takes the counts before a step and compares them after it.
// Answers collect in the shared results vector, which SetUp empties so that no test sees
// another's.
std::vector<int> results;
void done_cb(uint8_t result, void*) { results.push_back(result); }

struct Counted {
    const char* text;
    int draws = 0;
};
// The count goes up once per text fetch, so the exact "+ 1" checks also need a draw to ask for its
// text just once. Casting the const away is sound because the Counted objects passed in are not
// const themselves.
const char* counted_cb(GuiObject*, const void* data) {
    auto* c = static_cast<Counted*>(const_cast<void*>(data));
    c->draws++;
    return c->text;
}

class GuiDialogTest : public GuiTest {
protected:
    GuiLabel title{};
    GuiButton near{}, far{};
    GuiDialog dlg{};
    Counted title_text{"Page"}, near_text{"near"}, far_text{"far"};
    void SetUp() override {
        GuiTest::SetUp();
        results.clear();
        GUI_CreateLabelBox(&title, 0, 0, 10, 2, nullptr, counted_cb, nullptr, &title_text);
        // The dialog covers x 10 to 55 and y 6 to 19, so this button lies wholly inside it. The
        // title (y 0) and far (y 24) are clear of it.
        GUI_CreateButtonPlateText(&near, 20, 8, 10, 2, nullptr, counted_cb, nullptr, &near_text);
        GUI_CreateButtonPlateText(&far, 0, 24, 8, 2, nullptr, counted_cb, nullptr, &far_text);
        // Makes far the object that closing a dialog has to return to. The draw after it gives
        // every test a painted page to start from.
        GUI_SetSelected(&far);
        Draw();
    }
    // With no text callback, the data argument is the text itself.
    void open(int buttons, const char* text = "Sure?") {
        GUI_CreateDialog(&dlg, 10, 6, 46, 14, "Title", nullptr, done_cb, buttons, text);
    }
};

TEST_F(GuiDialogTest, DrawsFrameTextAndButtons) {
    open(dtOkCancel);
    EXPECT_EQ(GUI_IsModal(), &dlg);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but2);  // Cancel, set without notification
    Refresh();
    // 46 units are 23 two-unit cells: a blank corner, 21 dashes, a blank corner. The bottom edge
    // is at y = 6 + 14 - 2 = 18.
    EXPECT_EQ(At(10, 6, 23), " " + std::string(21, '-') + " ");
    EXPECT_EQ(At(10, 8, 23), "l" + std::string(21, ' ') + "l");
    EXPECT_EQ(At(10, 18, 23), " " + std::string(21, '-') + " ");
    EXPECT_EQ(At(14, 10, 5), "Sure?");
    EXPECT_EQ(At(16, 16, 2), "Ok");
    EXPECT_EQ(At(36, 16, 7), "^Cancel");
}

// Moving the selection between the plain buttons leaves no stray letters
// of the marked drawing ("Ok k", "Cancel l").
TEST_F(GuiDialogTest, ButtonsLeaveNothingBehindWhenTheSelectionMoves) {
    open(dtOkCancel);
    Refresh();
    Tap(BUT_UP);  // to "Ok"
    Refresh();
    EXPECT_EQ(At(16, 16, 4), "^Ok ");
    EXPECT_EQ(At(36, 16, 8), "Cancel  ");
    Tap(BUT_DOWN);  // back to "Cancel"
    Refresh();
    EXPECT_EQ(At(16, 16, 4), "Ok  ");
    EXPECT_EQ(At(36, 16, 8), "^Cancel ");
}

TEST_F(GuiDialogTest, TwoButtonsExitAnswersCancel) {
    open(dtOkCancel);
    Tap(BUT_EXIT);
    EXPECT_EQ(results, (std::vector<int>{0}));
    EXPECT_EQ(GUI_IsModal(), nullptr);
    // The dialog's own buttons have to leave the object list along with it.
    EXPECT_FALSE(GUI_IsObjectInList(&dlg.but1));
}

// Cancel starts out selected, so enter alone answers 0. The second round ends on Ok and adds the
// 1.
TEST_F(GuiDialogTest, TwoButtonsEnterAnswersTheSelectedButton) {
    open(dtOkCancel);
    Tap(BUT_ENTER);
    EXPECT_EQ(results, (std::vector<int>{0}));
    open(dtOkCancel);
    Tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but1);
    Tap(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but2);
    Tap(BUT_DOWN);  // wraps within the dialog's buttons
    EXPECT_EQ(GUI_GetSelected(), &dlg.but1);
    Tap(BUT_ENTER);
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
}

TEST_F(GuiDialogTest, OneOkButtonAnswersOkToExitAndEnter) {
    for (ButtonNumber b : {BUT_EXIT, BUT_ENTER}) {
        open(dtOk);
        // The lone button is 6 wide and centred: 10 + 40 / 2 = 30.
        EXPECT_EQ(dlg.but1.box.x, 10 + (46 - 6) / 2);
        Tap(b);
    }
    EXPECT_EQ(results, (std::vector<int>{1, 1}));
}

// The tail would count a press, a long press or a release that got past the toolkit. The dialog
// answers once, and no part of the same hold, its release included, may leak through.
TEST_F(GuiDialogTest, HoldingTheAnswerDoesNotReachTheScreenBelow) {
    open(dtOk);
    Tail tail;
    tail.attach();
    Hold(BUT_ENTER, 900);
    EXPECT_EQ(results, (std::vector<int>{1}));
    EXPECT_EQ(tail.seen, 0);
}

TEST_F(GuiDialogTest, OtherButtonsPassOn) {
    open(dtOkCancel);
    Tail tail;
    tail.attach();
    Tap(BUT_TRIM_L_POS);
    // One tap is two events, the press and the release.
    EXPECT_EQ(tail.seen, 2);
    EXPECT_TRUE(results.empty());
}

TEST_F(GuiDialogTest, ObjectsUnderTheDialogAreNotRedrawnWhileItIsUp) {
    open(dtOk);
    Refresh();
    const int before = title_text.draws;
    // Gives the refresh a reason to draw the title, so an unchanged count shows that the dialog
    // held it back.
    _GUI_Redraw(&title);
    Refresh();
    EXPECT_EQ(title_text.draws, before);
    FullRedraw = 1;  // dropped while a dialog shows
    Refresh();
    EXPECT_EQ(title_text.draws, before);
    EXPECT_EQ(FullRedraw, 0);
}

TEST_F(GuiDialogTest, ClosingRepairsTheScreenWithoutAFullRedraw) {
    open(dtOk);
    Refresh();
    const int title_before = title_text.draws, near_before = near_text.draws, far_before = far_text.draws;
    Tap(BUT_EXIT);
    EXPECT_EQ(FullRedraw, 0);
    Refresh();
    EXPECT_EQ(At(10, 6, 23), std::string(23, ' '));
    EXPECT_EQ(At(14, 10, 3), "   ");
    EXPECT_EQ(title_text.draws, title_before + 1);  // every label
    EXPECT_EQ(near_text.draws, near_before + 1);    // touches the dialog's box
    EXPECT_EQ(far_text.draws, far_before + 1);      // the selection came back to it
    EXPECT_EQ(GUI_GetSelected(), &far);
    EXPECT_EQ(At(20, 8, 4), "near");
    Refresh();
    EXPECT_EQ(near_text.draws, near_before + 1);  // the repair happens once
}

TEST_F(GuiDialogTest, UntouchedObjectsStayAsTheyWere) {
    GUI_SetSelected(&near);
    // Draws the change of selection before the dialog opens, so that a redraw of far left over
    // from it cannot be counted at closing.
    Refresh();
    open(dtOk);
    Refresh();
    const int far_before = far_text.draws;
    Tap(BUT_EXIT);
    Refresh();
    EXPECT_EQ(far_text.draws, far_before);
}

void remove_everything(uint8_t result, void*) {
    results.push_back(result);
    GUI_RemoveAllObjects();
}

// far was selected before the dialog, but the callback has taken it off the list. Closing must
// then leave no selection rather than point at an unlisted object.
TEST_F(GuiDialogTest, ClosingReselectsOnlyAnObjectStillListed) {
    GUI_CreateDialog(&dlg, 10, 6, 46, 14, "T", nullptr, remove_everything, dtOk, "Bye");
    Tap(BUT_ENTER);
    EXPECT_EQ(results, (std::vector<int>{1}));
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

// At namespace scope, because the dialog has to outlive the callback that opens it.
GuiDialog second;
void open_another(uint8_t result, void*) {
    results.push_back(result);
    GUI_CreateDialog(&second, 10, 6, 46, 14, "T", nullptr, done_cb, dtOk, "Again");
}

// Closing the first dialog must not pull the selection back to far once the callback has opened
// the second. Only the second close does that.
TEST_F(GuiDialogTest, ADialogOpenedOnCloseKeepsItsButtonAndLaterRestores) {
    GUI_CreateDialog(&dlg, 10, 6, 46, 14, "T", nullptr, open_another, dtOk, "First");
    Tap(BUT_ENTER);
    EXPECT_EQ(GUI_GetSelected(), &second.but1);
    Tap(BUT_ENTER);
    EXPECT_EQ(results, (std::vector<int>{1, 1}));
    EXPECT_EQ(GUI_GetSelected(), &far);
}

// The data is the address of the caller's pointer, so assigning a new string to that pointer
// changes the text without creating the dialog again.
const char* changing_text(GuiObject*, const void* data) { return *static_cast<const char* const*>(data); }

TEST_F(GuiDialogTest, ShorterTextClearsOnlyThePreviousText) {
    const char* text = "Longer text";
    GUI_CreateDialog(&dlg, 10, 6, 46, 14, "T", changing_text, done_cb, dtOk, &text);
    Refresh();
    EXPECT_EQ(At(14, 10, 11), "Longer text");
    text = "Hi";
    _GUI_Redraw(&dlg);
    Refresh();
    // "Hi" plus nine blanks fills the 11 cells of the old text, and the frame around it stays.
    EXPECT_EQ(At(14, 10, 11), "Hi         ");
    EXPECT_EQ(At(10, 6, 23), " " + std::string(21, '-') + " ");
    EXPECT_EQ(At(10, 10, 1), "l");
}

TEST_F(GuiDialogTest, FullRedrawUnderADialogKeepsItsFrame) {
    open(dtOk);
    Refresh();
    Draw();
    EXPECT_EQ(At(10, 6, 23), " " + std::string(21, '-') + " ");
    EXPECT_EQ(At(14, 10, 5), "Sure?");
}

TEST_F(GuiDialogTest, TextAsDataIsNotHandedToTheDoneCallback) {
    // Starts as a non-null value, so finding null proves that the callback ran. It is static so
    // that the lambda can set it without a capture.
    static void* seen = reinterpret_cast<void*>(1);
    GUI_CreateDialog(
        &dlg, 10, 6, 46, 14, "T", nullptr, [](uint8_t, void* d) { seen = d; }, dtOk, "text");
    Tap(BUT_ENTER);
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
