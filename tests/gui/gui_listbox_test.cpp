// List boxes: their own button handler, scrolling with the highlighted entry,
// the callbacks, and what they draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"

namespace {

// Global record of what the callbacks reported. names gives each entry its own buffer, so the
// pointer entry_cb returns stays good while other entries are being formatted.
struct Calls {
    std::vector<int> selects, longs;
    char names[GUI_MAX_ITEMS][8];
};
Calls calls;

const char* entry_cb(uint8_t idx, void*) {
    snprintf(calls.names[idx], sizeof calls.names[idx], "e%d", idx);
    return calls.names[idx];
}
// Selections and long presses go to separate lists, so a test can tell which callback the list box
// chose.
void select_cb(GuiObject*, uint16_t idx, void*) { calls.selects.push_back(idx); }
void long_cb(GuiObject*, uint16_t idx, void*) { calls.longs.push_back(idx); }

class GuiListboxTest : public GuiTest {
protected:
    GuiListbox lb{};
    LabelDesc desc{};
    void SetUp() override {
        GuiTest::SetUp();
        // calls is a global and outlives each fixture, so without this reset one test would see
        // the selections of the test before it.
        calls = Calls{};
    }
    // Up/Down keys; 16 units of two-unit entries: 8 per page.
    void make(int count, int16_t selected, GuiListboxSelectCallback longpress = nullptr) {
        // The box starts at y = 2 and is 16 units high, so entry n of the view is drawn on Row(2 +
        // 2 * n) and the last of a full page on Row(16).
        GUI_CreateListBoxPlateText(&lb, 0, 2, 30, 16, count, selected, &desc, LISTBOX_KEY_UPDOWN, entry_cb,
                                   select_cb, longpress, nullptr);
    }
};

TEST_F(GuiListboxTest, FewEntriesShowAllAndNoScrollbar) {
    make(3, 1);
    // One column of the 30 is kept for the scrollbar, even though it is hidden here.
    EXPECT_EQ(lb.box.width, 29);
    EXPECT_EQ(lb.text_height, 2);
    // Eight entries would fit, but the page is limited to the three that exist.
    EXPECT_EQ(lb.entries_per_page, 3);
    EXPECT_TRUE(lb.scrollbar.flags & OBJ_HIDDEN);
    Draw();
    EXPECT_EQ(Row(2), "e0");
    EXPECT_EQ(Row(4), "^e1");
    EXPECT_EQ(Row(6), "e2");
    EXPECT_EQ(Row(8), "");
}

// With 20 entries and 8 per page the view starts 4 above the selected entry: 9 gives 5 and 11
// gives 7. A start below zero becomes 0 (entry 2), and from entry 12 on the view goes straight to
// the last page, which starts at 12.
TEST_F(GuiListboxTest, StartPositionCentresTheSelectedEntry) {
    struct Case {
        int count;
        int16_t selected;
        int cur_pos;
    } cases[] = {{20, -1, 0}, {20, 2, 0}, {20, 9, 5}, {20, 11, 7}, {20, 12, 12}, {20, 40, 12}};
    for (const Case& c : cases) {
        GuiListbox l{};
        GUI_CreateListBoxPlateText(&l, 0, 2, 30, 16, c.count, c.selected, &desc, 0, entry_cb, nullptr,
                                   nullptr, nullptr);
        EXPECT_EQ(l.cur_pos, c.cur_pos) << c.selected;
        // The scrollbar counts possible start positions, not entries: 20 - 8 + 1 = 13.
        EXPECT_EQ(l.scrollbar.num_items, 13);
        EXPECT_EQ(l.scrollbar.cur_pos, c.cur_pos);
        EXPECT_LT(l.selected, c.count);  // never past the last entry
        // l lives only for this pass of the loop, so it must leave the object list before its
        // storage goes.
        GUI_RemoveObj(&l);
    }
}

// The list box's own handler acts on Down before the toolkit does, so the entry moves although no
// object is selected, and the event does not travel on to the tail handler.
TEST_F(GuiListboxTest, DownMovesTheEntryWhetherOrNotSelected) {
    make(20, 0);
    Tail tail;
    tail.attach();
    Tap(BUT_DOWN);
    EXPECT_EQ(lb.selected, 1);
    EXPECT_EQ(calls.selects, (std::vector<int>{1}));
    EXPECT_EQ(tail.seen, 0);
    EXPECT_EQ(GUI_GetSelected(), nullptr);  // the toolkit never saw it
}

// Starting at entry 7 the view covers 3 to 10. The step to 11 has to scroll, and a scrolling step
// reports the new entry twice where a plain step reports it once.
TEST_F(GuiListboxTest, PastTheViewScrollsAndCallsBackTwice) {
    make(20, 7);
    ASSERT_EQ(lb.cur_pos, 3);
    for (int i = 0; i < 3; i++) Tap(BUT_DOWN);  // 8, 9, 10: the last shown
    // Drops the three single reports of the plain steps, leaving just those of the scrolling step.
    calls.selects.clear();
    Tap(BUT_DOWN);
    EXPECT_EQ(lb.selected, 11);
    EXPECT_EQ(lb.cur_pos, 4);
    EXPECT_EQ(lb.scrollbar.cur_pos, 4);
    EXPECT_EQ(calls.selects, (std::vector<int>{11, 11}));
    Refresh();
    EXPECT_EQ(Row(2), "e4");
    // Entry 11 in a view starting at 4 is the eighth row: 2 + (11 - 4) * 2 = 16.
    EXPECT_EQ(Row(16), "^e11");
    // And back up past the top.
    for (int i = 0; i < 7; i++) Tap(BUT_UP);
    // Seven steps up from 11 reach 4, the first entry shown, without scrolling; the next one has
    // to scroll.
    EXPECT_EQ(lb.selected, 4);
    calls.selects.clear();
    Tap(BUT_UP);
    EXPECT_EQ(lb.selected, 3);
    EXPECT_EQ(lb.cur_pos, 3);
    EXPECT_EQ(calls.selects, (std::vector<int>{3, 3}));
}

TEST_F(GuiListboxTest, DownOnTheLastEntryIsConsumedAndDoesNothing) {
    make(3, 2);
    Tail tail;
    tail.attach();
    Tap(BUT_DOWN);
    EXPECT_EQ(lb.selected, 2);
    EXPECT_TRUE(calls.selects.empty());
    EXPECT_EQ(tail.seen, 0);
}

// The list box moves on the press itself, so one press and three repeats give 4, and the release
// adds no fifth step.
TEST_F(GuiListboxTest, HeldDownRepeats) {
    make(20, 0);
    Hold(BUT_DOWN, 720);  // the press and repeats at 501, 601, 701
    EXPECT_EQ(lb.selected, 4);
}

TEST_F(GuiListboxTest, EnterConfirmsOnlyWhenSelected) {
    // Given a long-press callback, Enter reports the entry through it.
    make(5, 2, long_cb);
    Tail tail;
    tail.attach();
    Tap(BUT_ENTER);  // not the toolkit's selection: passed on
    EXPECT_TRUE(calls.longs.empty());
    EXPECT_GT(tail.seen, 0);
    // Up and Down work without the toolkit's selection, but Enter acts on the list box only once
    // it is the selected object.
    GUI_SetSelected(&lb);
    Tap(BUT_ENTER);
    EXPECT_EQ(calls.longs, (std::vector<int>{2}));
}

TEST_F(GuiListboxTest, EnterWithoutALongPressCallbackSelects) {
    make(5, 3);
    GUI_SetSelected(&lb);
    Tap(BUT_ENTER);
    EXPECT_EQ(calls.selects, (std::vector<int>{3}));
}

// The cases are a list with no current entry and an empty list, the latter also with index 0,
// which names no entry there. None of them may reach a callback.
TEST_F(GuiListboxTest, EnterWithNothingToConfirmDoesNothing) {
    struct Case {
        int count;
        int16_t selected;
    } cases[] = {{5, -1}, {0, -1}, {0, 0}};
    for (const Case& c : cases) {
        calls = Calls{};
        GuiListbox l{};
        GUI_CreateListBoxPlateText(&l, 0, 2, 30, 16, c.count, c.selected, &desc, 0, entry_cb, select_cb,
                                   long_cb, nullptr);
        GUI_SetSelected(&l);
        Tap(BUT_ENTER);
        EXPECT_TRUE(calls.selects.empty()) << c.count;
        EXPECT_TRUE(calls.longs.empty()) << c.count;
        GUI_RemoveObj(&l);
    }
}

TEST_F(GuiListboxTest, WithoutAStyleRecordLeftAndRightMove) {
    GUI_CreateListBox(&lb, 0, 2, 30, 16, 10, 0, entry_cb, select_cb, nullptr, nullptr);
    EXPECT_EQ(lb.key_style, LISTBOX_KEY_RIGHTLEFT);
    EXPECT_EQ(lb.entries_per_page, 9);  // (16 + 2) / 2
    Tap(BUT_RIGHT);
    Tap(BUT_RIGHT);
    Tap(BUT_LEFT);
    // From 0, two steps right and one left: 0 + 1 + 1 - 1 = 1.
    EXPECT_EQ(lb.selected, 1);
    Tap(BUT_DOWN);  // not its key: the toolkit takes it
    EXPECT_EQ(lb.selected, 1);
    EXPECT_EQ(GUI_GetSelected(), &lb);
}

TEST_F(GuiListboxTest, TouchSelectsTheRowUnderThePoint) {
    make(20, 0);
    // y = 9 is the second unit of the fourth entry: (9 - 2) / 2 = 3, so either unit of an entry
    // picks it.
    const GuiPoint row3{4, 2 + 3 * 2 + 1};
    EXPECT_EQ(GUI_TouchListbox(&lb, &row3, 0), 1);
    EXPECT_EQ(lb.selected, 3);
    EXPECT_EQ(calls.selects, (std::vector<int>{3}));
    // y = 18 is the first unit below the box and is not handled.
    const GuiPoint below{4, 2 + 16};
    EXPECT_EQ(GUI_TouchListbox(&lb, &below, 0), 0);
}

TEST_F(GuiListboxTest, RemovalUnhooksItsHandlerAndScrollbar) {
    make(20, 0);
    GUI_RemoveObj(&lb);
    EXPECT_TRUE(GUI_IsEmpty());
    // The list box is still in memory with its old state, so a handler left hooked up would move
    // selected to 1 here.
    Tap(BUT_DOWN);
    EXPECT_EQ(lb.selected, 0);
    EXPECT_TRUE(calls.selects.empty());
}

TEST_F(GuiListboxTest, CountsAreCappedToWhatTheCountersHold) {
    make(1000, 0);
    EXPECT_EQ(lb.item_count, GUI_MAX_ITEMS);
    GUI_SetSelected(&lb);
    // More presses than there are entries, so the last ones arrive at the end of the list and must
    // not wrap the counters.
    for (int i = 0; i < 300; i++) {
        Down(BUT_DOWN);
        Up(BUT_DOWN);
    }
    EXPECT_EQ(lb.selected, GUI_MAX_ITEMS - 1);
    // The last full page starts eight entries before the end.
    EXPECT_EQ(lb.cur_pos, GUI_MAX_ITEMS - 8);
}

}  // namespace
