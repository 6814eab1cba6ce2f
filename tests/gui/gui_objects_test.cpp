// The object list, dirty-flag refresh, the selection order and the toolkit's
// own button handling, seen through the screen and the selection state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"

namespace {

// A screen of labels whose text comes from a callback that counts its calls.
struct CountedText {
    // A label is handed the address of this record, so the record must outlive the label's draws.
    std::string text;
    int draws = 0;
};
// The callback type passes its data as const, but the counter has to change. Casting the const
// away is allowed because the records the tests pass are not const themselves.
const char* counted_cb(GuiObject*, const void* data) {
    auto* t = static_cast<CountedText*>(const_cast<void*>(data));
    t->draws++;
    return t->text.c_str();
}

// Log of presses in the order they arrive, shared by the button and label callbacks and emptied in
// SetUp.
std::vector<std::string> presses;
void press_cb(GuiObject*, const void* data) { presses.push_back(static_cast<const char*>(data)); }
// Labels report both halves of a touch, so the half is added to the text: "lbl" is logged as "lbl
// down" and then "lbl up".
void label_press_cb(GuiObject*, int8_t type, const void* data) {
    presses.push_back(std::string(static_cast<const char*>(data)) +
                      (type == GUI_TOUCH_PRESS ? " down" : " up"));
}

class GuiObjects : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        presses.clear();
    }
    LabelDesc plain{};
    GuiButton b[4]{};
    GuiLabel l[3]{};

    // Three buttons down the screen with a non-selectable label between.
    void three_buttons() {
        // The order of creation is the order in the list, and so the order in which Down visits
        // the buttons. The rows are 2, 6, 10 and 14, which the drawing tests rely on.
        GUI_CreateButtonPlateText(&b[0], 2, 2, 10, 2, &plain, nullptr, press_cb, "one");
        GUI_CreateLabelBox(&l[0], 2, 6, 10, 2, &plain, nullptr, nullptr, "label");
        GUI_CreateButtonPlateText(&b[1], 2, 10, 10, 2, &plain, nullptr, press_cb, "two");
        GUI_CreateButtonPlateText(&b[2], 2, 14, 10, 2, &plain, nullptr, press_cb, "three");
    }
};

TEST_F(GuiObjects, CreationLinksInOrderAndRemovalUnlinks) {
    EXPECT_TRUE(GUI_IsEmpty());
    three_buttons();
    EXPECT_FALSE(GUI_IsEmpty());
    for (GuiObject* o : {static_cast<GuiObject*>(&b[0]), static_cast<GuiObject*>(&l[0])})
        EXPECT_EQ(o->flags & (OBJ_USED | OBJ_DIRTY), OBJ_USED | OBJ_DIRTY);
    EXPECT_EQ(b[0].next, &l[0]);
    EXPECT_EQ(l[0].next, &b[1]);
    EXPECT_EQ(b[2].next, nullptr);

    GUI_RemoveObj(&l[0]);
    EXPECT_EQ(b[0].next, &b[1]);
    EXPECT_FALSE(l[0].flags & OBJ_USED);
    // Removing an object asks for a full redraw, as its area has to be painted again.
    EXPECT_EQ(FullRedraw, 1);
    GUI_RemoveObj(&l[0]);  // not linked any more: nothing happens
    EXPECT_EQ(b[0].next, &b[1]);

    // Removes the given object and those linked after it, so b[2] goes along with b[1] and b[0]
    // becomes the end of the list.
    GUI_RemoveHierObjects(&b[1]);
    EXPECT_EQ(b[0].next, nullptr);
    EXPECT_FALSE(GUI_IsObjectInList(&b[2]));
    GUI_RemoveAllObjects();
    EXPECT_TRUE(GUI_IsEmpty());
    // Four objects have been removed by now, so FullRedraw is not a count of removed objects.
    EXPECT_EQ(FullRedraw, 2);
}

TEST_F(GuiObjects, RecreatingALinkedRecordDoesNotLoopTheList) {
    three_buttons();
    GUI_CreateButtonPlateText(&b[2], 2, 14, 10, 2, &plain, nullptr, press_cb, "again");
    int n = 0;
    // The limit of 10 ends the walk if the list has become a ring, so the test fails instead of
    // hanging.
    for (GuiObject* o = &b[0]; o && n < 10; o = o->next) n++;
    EXPECT_EQ(n, 4);
    Draw();
    EXPECT_EQ(At(2, 14, 5), "again");
}

TEST_F(GuiObjects, FullRedrawDrawsEveryVisibleObject) {
    three_buttons();
    GUI_SetHidden(&b[1], true);
    Draw();
    EXPECT_EQ(Row(2), " one");
    EXPECT_EQ(Row(6), " label");
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(Row(14), " three");
    // The hidden button loses its dirty mark too, although nothing was drawn for it.
    for (GuiObject* o = &b[0]; o; o = o->next) EXPECT_FALSE(GUI_ObjectNeedsRedraw(o));
}

TEST_F(GuiObjects, DirtyRefreshRedrawsOnlyWhatChanged) {
    CountedText a{"alpha"}, c{"gamma"};
    GUI_CreateLabelBox(&l[0], 0, 0, 20, 2, &plain, counted_cb, nullptr, &a);
    GUI_CreateLabelBox(&l[1], 0, 4, 20, 2, &plain, counted_cb, nullptr, &c);
    Draw();
    ASSERT_EQ(a.draws, 1);
    ASSERT_EQ(c.draws, 1);
    EXPECT_EQ(Row(0), "alpha");

    // A stray mark inside the other label shows whether it was repainted.
    LCD_PrintCharXY(16, 4, 'Z');
    a.text = "beta";
    // Changing the text behind the callback marks nothing; the label has to be flagged before a
    // refresh will ask for the new text.
    _GUI_Redraw(&l[0]);
    Refresh();
    EXPECT_EQ(a.draws, 2);
    EXPECT_EQ(c.draws, 1);
    EXPECT_EQ(Row(0), "beta");
    // The mark at x = 16 is cell 8, since a cell is two units wide. It survives because the
    // unchanged label was not cleared.
    EXPECT_EQ(Row(4), "gamma   Z");

    Refresh();  // nothing dirty: nothing drawn
    EXPECT_EQ(a.draws, 2);
    GUI_RedrawAllObjects();
    Refresh();
    EXPECT_EQ(a.draws, 3);
    EXPECT_EQ(c.draws, 2);
}

TEST_F(GuiObjects, HidingADrawnObjectClearsItAtTheNextRefresh) {
    three_buttons();
    Draw();
    GUI_SetHidden(&b[2], true);
    // Hiding marks the object dirty, since the refresh still has to erase what was drawn before.
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&b[2]));
    Refresh();
    EXPECT_EQ(Row(14), "");
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&b[2]));
    GUI_SetHidden(&b[2], true);  // no change: not marked
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&b[2]));
    GUI_SetHidden(&b[2], false);
    Refresh();
    EXPECT_EQ(Row(14), " three");
}

TEST_F(GuiObjects, SelectionShowsTheMarker) {
    three_buttons();
    GUI_SetSelected(&b[1]);
    Draw();
    EXPECT_EQ(Row(10), " ^two");
    GUI_SetSelected(&b[2]);
    // The refresh repaints both buttons: the old one loses its marker and the new one gains it,
    // which shifts its text by one cell.
    Refresh();
    EXPECT_EQ(Row(10), " two");
    EXPECT_EQ(Row(14), " ^three");
}

// The walk starts with nothing selected. It passes over the label, which cannot be selected, and
// the hidden fourth button, so both directions wrap between b[0] and b[2].
TEST_F(GuiObjects, DownAndUpWalkTheSelectableObjectsAndWrap) {
    three_buttons();
    GUI_CreateButtonPlateText(&b[3], 2, 18, 10, 2, &plain, nullptr, press_cb, "hidden");
    GUI_SetHidden(&b[3], true);
    struct Step {
        ButtonNumber button;
        GuiObject* expect;
    } steps[] = {
        {BUT_DOWN, &b[0]}, {BUT_DOWN, &b[1]}, {BUT_DOWN, &b[2]}, {BUT_DOWN, &b[0]},  // wraps, skips hidden
        {BUT_UP, &b[2]},   {BUT_UP, &b[1]},   {BUT_UP, &b[0]},   {BUT_UP, &b[2]},
    };
    for (const Step& s : steps) {
        Tap(s.button);
        EXPECT_EQ(GUI_GetSelected(), s.expect);
    }
}

// Without a selection Up does not wrap to the last object; it starts at the first, as Down does.
TEST_F(GuiObjects, UpWithNothingSelectedSelectsTheFirst) {
    three_buttons();
    Tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &b[0]);
}

TEST_F(GuiObjects, SelectionMovesOnTheRelease) {
    three_buttons();
    Down(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    Up(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &b[0]);
}

// Unlike the walk with Down and Up, this call does not skip hidden objects.
TEST_F(GuiObjects, FirstSelectableMayBeHidden) {
    three_buttons();
    GUI_SetHidden(&b[0], true);
    EXPECT_EQ(GUI_Select1stSelectableObj(), &b[0]);
}

GuiObject* notified;
int notify_count;
void notify_cb(GuiObject* obj) {
    notified = obj;
    notify_count++;
}

TEST_F(GuiObjects, ExitClearsTheSelectionAndNotifies) {
    three_buttons();
    GUI_SelectionNotify(notify_cb);
    // The counter is a global that SetUp does not touch, so it is set to zero here before the
    // first change.
    notify_count = 0;
    GUI_SetSelected(&b[1]);
    EXPECT_EQ(notified, &b[1]);
    Tail tail;
    tail.attach();
    Tap(BUT_EXIT);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(notified, nullptr);
    // One call for selecting b[1] and one, with a null object, for clearing it.
    EXPECT_EQ(notify_count, 2);
    Tap(BUT_EXIT);  // nothing selected: still consumed, nothing happens
    EXPECT_EQ(tail.seen, 0);
    EXPECT_EQ(notify_count, 2);
    // Takes the callback out again, so this test leaves none registered behind it.
    GUI_SelectionNotify(nullptr);
}

TEST_F(GuiObjects, EnterPressesTheSelectedButtonOnRelease) {
    three_buttons();
    GUI_SetSelected(&b[1]);
    Down(BUT_ENTER);
    // The press alone does nothing; the button's callback waits for the release.
    EXPECT_TRUE(presses.empty());
    Up(BUT_ENTER);
    EXPECT_EQ(presses, (std::vector<std::string>{"two"}));
}

TEST_F(GuiObjects, EnterTouchesAPressableLabel) {
    // A press callback is what makes a label selectable. This one is sized by its text and still
    // takes the touch.
    GUI_CreateLabelBox(&l[0], 4, 4, 0, 0, &plain, nullptr, label_press_cb, "lbl");
    GUI_CreateLabelBox(&l[1], 4, 8, 10, 2, &plain, nullptr, nullptr, "static");
    EXPECT_TRUE(GUI_IsSelectable(&l[0]));
    EXPECT_FALSE(GUI_IsSelectable(&l[1]));
    GUI_SetSelected(&l[0]);
    Tap(BUT_ENTER);
    EXPECT_EQ(presses, (std::vector<std::string>{"lbl down", "lbl up"}));
}

TEST_F(GuiObjects, LongEnterIsLeftToTheScreens) {
    three_buttons();
    GUI_SetSelected(&b[0]);
    Tail tail;
    tail.attach();
    Hold(BUT_ENTER, 700);
    EXPECT_EQ(presses, (std::vector<std::string>{"one"}));  // the press and its release still act
    EXPECT_EQ(tail.flags, BUTTON_LONGPRESS);                // only the repeats were passed on
    EXPECT_EQ(tail.buttons, CHAN_ButtonMask(BUT_ENTER));
}

TEST_F(GuiObjects, EmptyScreenPassesButtonsOn) {
    Tail tail;
    tail.attach();
    Tap(BUT_DOWN);
    // The press and the release are passed on separately, so one tap counts as two.
    EXPECT_EQ(tail.seen, 2);
}

// The box covers x 10 to 15 and y 10 to 11. Its first column and row belong to it; x = 16 and y =
// 12 are already outside.
TEST_F(GuiObjects, TouchBoxExcludesTheRightAndBottomEdges) {
    GUI_CreateButtonPlateText(&b[0], 10, 10, 6, 2, &plain, nullptr, press_cb, "x");
    struct Case {
        uint16_t x, y;
        bool inside;
    } cases[] = {{10, 10, true}, {15, 11, true}, {16, 10, false}, {10, 12, false}, {9, 10, false}};
    for (const Case& c : cases) {
        const GuiPoint p{c.x, c.y};
        EXPECT_EQ(GUI_CheckTouch(&p, 0) != 0, c.inside) << c.x << "," << c.y;
        GUI_TouchRelease();
    }
    // Just the two points inside the box led to a press.
    EXPECT_EQ(presses.size(), 2u);
}

// ---- text selectors through the buttons ------------------------------------

struct Value {
    int v = 5;
    int selects = 0;
    std::vector<int> dirs;
    char buf[16];
};
// Called with dir 0 when only the text is wanted, so those calls are not logged. Other directions
// move v within 0 to 100, by 1 for a short press and by 10 for a repeat.
const char* value_cb(GuiObject*, int dir, void* data) {
    auto* v = static_cast<Value*>(data);
    if (dir) v->dirs.push_back(dir);
    v->v = GUI_TextSelectHelper(v->v, 0, 100, dir, 1, 10, nullptr);
    snprintf(v->buf, sizeof v->buf, "%d", v->v);
    return v->buf;
}
void select_cb(GuiObject*, void* data) { static_cast<Value*>(data)->selects++; }
// Packs both arguments into one number so that a single check covers them: source 3 with value 250
// gives 3250.
void input_cb(GuiObject*, int src, int value, void* data) {
    static_cast<Value*>(data)->v = src * 1000 + value;
}

class GuiTextSelectButtons : public GuiObjects {
protected:
    GuiTextSelect ts{};
    Value val;
    void SetUp() override {
        GuiObjects::SetUp();
        // The box covers x 10 to 19, which leaves the cells at 8 and 20 for the marks beside it.
        GUI_CreateTextSourcePlate(&ts, 10, 4, 10, 2, &plain, select_cb, value_cb, input_cb, &val);
        GUI_SetSelected(&ts);
    }
};

TEST_F(GuiTextSelectButtons, ShortLeftStepsOnRelease) {
    Down(BUT_LEFT);
    EXPECT_TRUE(val.dirs.empty());
    Up(BUT_LEFT);
    // A short press is direction -1, a single small step from 5 to 4.
    EXPECT_EQ(val.dirs, (std::vector<int>{-1}));
    EXPECT_EQ(val.v, 4);
}

TEST_F(GuiTextSelectButtons, HeldRightRepeatsBigStepsAndNothingOnRelease) {
    Hold(BUT_RIGHT, 720);  // repeats at 501, 601, 701
    // The first press adds nothing by itself. Each repeat is direction 2, a step of 10, so 5
    // becomes 15, 25 and 35, and the release after repeats is ignored.
    EXPECT_EQ(val.dirs, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(val.v, 35);
}

TEST_F(GuiTextSelectButtons, EnterActivatesOnRelease) {
    Down(BUT_ENTER);
    EXPECT_EQ(val.selects, 0);
    Up(BUT_ENTER);
    EXPECT_EQ(val.selects, 1);
    EXPECT_TRUE(val.dirs.empty());
}

// Once disabled, Left and Right no longer step the value. They go to the select callback just as
// Enter does, one call for each tap.
TEST_F(GuiTextSelectButtons, DisabledSelectorActivatesOnEveryButton) {
    GUI_TextSelectEnable(&ts, false);
    Tap(BUT_LEFT);
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);
    EXPECT_EQ(val.selects, 3);
    EXPECT_TRUE(val.dirs.empty());
}

TEST_F(GuiTextSelectButtons, MovedInputReachesTheSelectedSelector) {
    GUI_HandleInput(3, 250);
    EXPECT_EQ(val.v, 3250);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&ts));
    GUI_SetSelected(&b[0]);  // not linked, but any other selection ignores inputs
    GUI_HandleInput(1, 1);
    EXPECT_EQ(val.v, 3250);
}

TEST_F(GuiTextSelectButtons, MarksShowBesideTheSelectedSelector) {
    Draw();
    // Seven cells from x = 8: the left mark, the five cells of the box and the right mark.
    EXPECT_EQ(At(8, 4, 7), "<5    >");
    GUI_SetSelected(nullptr);  // none: stays
    // Clearing the selection left the selector selected, so another object is needed to take it
    // away.
    GUI_CreateButtonPlateText(&b[0], 0, 20, 6, 2, &plain, nullptr, press_cb, "b");
    GUI_SetSelected(&b[0]);
    Refresh();
    // The marks lie outside the box, so the refresh must blank their cells too once the selector
    // is no longer selected.
    EXPECT_EQ(At(8, 4, 7), " 5     ");
    GUI_TextSelectEnablePress(&ts, false);
    GUI_SetSelected(&ts);
    Refresh();
    // With pressing disabled, the selected selector shows square brackets instead of angle marks.
    EXPECT_EQ(At(8, 4, 7), "[5    ]");
}

TEST_F(GuiObjects, FreshTextSelectorStartsVisibleWhateverTheStorageHeld) {
    GuiTextSelect ts;
    std::memset(&ts, 0, sizeof ts);
    // Stands for leftover bits in reused storage. Creation must drop them, or the new selector
    // would start out hidden or be taken for a modal object.
    ts.flags = OBJ_HIDDEN | OBJ_MODAL | OBJ_SCROLLABLE | OBJ_TRANSPARENT;
    Value val;
    GUI_CreateTextSelectPlate(&ts, 10, 4, 10, 2, &plain, nullptr, value_cb, &val);
    EXPECT_FALSE(ts.flags & (OBJ_HIDDEN | OBJ_MODAL | OBJ_SCROLLABLE));
    EXPECT_TRUE(ts.flags & OBJ_TRANSPARENT);  // the one bit the storage may keep
    EXPECT_EQ(GUI_IsModal(), nullptr);
    Draw();
    EXPECT_EQ(At(10, 4, 1), "5");
}

}  // namespace
