// Scrollable row lists: building only the rows in view, scrolling row by row
// under the selection, entering from above and below, remembered positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/gui/gui_fixture.h"

namespace {

constexpr int MAX_ROWS = 16;

struct RowScreen {
    GuiButton rows[MAX_ROWS];
    GuiLabel plain_rows[MAX_ROWS];
    char names[GUI_MAX_ITEMS][10];
    bool selectable = true;
    int lines = 1;  // lines per row
    int built = 0;  // row_cb calls
};
RowScreen screen;

int row_cb(int absrow, int relrow, int y, void*) {
    screen.built++;
    snprintf(screen.names[absrow], sizeof screen.names[absrow], "Row %d", absrow);
    if (!screen.selectable) {
        GUI_CreateLabelBox(&screen.plain_rows[relrow], 2, y, 20, 2, nullptr, nullptr, nullptr,
                           screen.names[absrow]);
        return 0;
    }
    GUI_CreateButtonPlateText(&screen.rows[relrow], 2, y, 20, 2, nullptr, nullptr, nullptr,
                              screen.names[absrow]);
    return 1;
}
GuiObject* getobj_cb(int relrow, int, void*) { return &screen.rows[relrow]; }
int size_cb(int, void*) { return screen.lines; }

const char* name_of(GuiObject* obj) {
    return static_cast<const char*>(static_cast<GuiButton*>(obj)->cb_data);
}

class GuiScrollableTest : public GuiTest {
protected:
    GuiButton top{};
    GuiScrollable s{};
    void SetUp() override {
        GuiTest::SetUp();
        screen = RowScreen{};
    }
    // "top" on row 0, then a list of `count` rows of height 2 in 24 units: 12 lines.
    void build(int count) {
        GUI_CreateButtonPlateText(&top, 2, 0, 10, 2, nullptr, nullptr, nullptr, "top");
        GUI_CreateScrollable(&s, 0, 2, 66, 24, 2, count, row_cb, getobj_cb,
                             screen.lines > 1 ? size_cb : nullptr, nullptr);
    }
    std::string selected() { return GUI_GetSelected() ? name_of(GUI_GetSelected()) : "none"; }
};

TEST_F(GuiScrollableTest, OnlyTheRowsInViewAreBuilt) {
    build(20);
    EXPECT_EQ(s.box.width, 65);  // the last column is the scrollbar's
    EXPECT_EQ(s.scrollbar.box.x, 65);
    EXPECT_EQ(s.max_visible_rows, 12);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&s), 12);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 0);
    EXPECT_EQ(s.num_selectable, 12);
    EXPECT_EQ(screen.built, 12);
    int n = 0;
    for (GuiObject* o = s.head; o; o = o->next, n++) EXPECT_TRUE(o->flags & OBJ_SCROLLABLE);
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(GUI_IsObjectInList(&screen.rows[12]));
    EXPECT_EQ(GUI_FindScrollableParent(&screen.rows[3]), &s);
    EXPECT_FALSE(s.scrollbar.flags & OBJ_HIDDEN);
    EXPECT_EQ(GUI_GetSelected(), nullptr);  // rows are selectable: the list does not take it
    Draw();
    EXPECT_EQ(Row(0), " top");
    EXPECT_EQ(Row(2), " Row 0");
    EXPECT_EQ(Row(24), " Row 11");
}

TEST_F(GuiScrollableTest, DownPastTheBottomScrollsOneRow) {
    build(20);
    Tap(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &top);
    for (int i = 0; i < 12; i++) Tap(BUT_DOWN);
    EXPECT_EQ(selected(), "Row 11");
    Tap(BUT_DOWN);
    EXPECT_EQ(selected(), "Row 12");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 1);
    EXPECT_EQ(s.scrollbar.cur_pos, 1 + 12 / 2);
    Refresh();
    EXPECT_EQ(Row(2), " Row 1");
    EXPECT_EQ(Row(24), " ^Row 12");
    EXPECT_EQ(Row(0), " top");
}

TEST_F(GuiScrollableTest, UpPastTheTopScrollsBack) {
    build(20);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&s, 1 * 256 + 0));
    ASSERT_EQ(selected(), "Row 1");
    ASSERT_EQ(GUI_ScrollableCurrentRow(&s), 1);
    Tap(BUT_UP);
    EXPECT_EQ(selected(), "Row 0");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 0);
    EXPECT_EQ(s.scrollbar.cur_pos, 0);
    Tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &top);  // out of the list at its top
}

TEST_F(GuiScrollableTest, EnteringFromAboveStartsAtRowZero) {
    build(20);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&s, 8 * 256));
    ASSERT_EQ(GUI_ScrollableCurrentRow(&s), 8);
    GUI_SetSelected(&top);
    Tap(BUT_DOWN);
    EXPECT_EQ(selected(), "Row 0");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 0);
}

TEST_F(GuiScrollableTest, EnteringFromBelowShowsTheEnd) {
    build(20);
    GUI_SetSelected(&top);
    Tap(BUT_UP);  // wraps round to the last selectable object: the list, from below
    EXPECT_EQ(selected(), "Row 19");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 8);
    EXPECT_EQ(s.scrollbar.cur_pos, 19);
    Tap(BUT_DOWN);  // off the end: round to the top
    EXPECT_EQ(GUI_GetSelected(), &top);
}

TEST_F(GuiScrollableTest, RememberedOffsetPastTheRowsObjectsTakesTheLast) {
    build(20);
    GuiObject* obj = GUI_ShowScrollableRowOffset(&s, 5 * 256 + 3);
    EXPECT_STREQ(name_of(obj), "Row 8");
    EXPECT_EQ(GUI_ScrollableGetObjRowOffset(&s, obj), 5 * 256 + 3);
    EXPECT_EQ(GUI_ScrollableGetObjRowOffset(&s, &top), -1);
    obj = GUI_ShowScrollableRowOffset(&s, 5 * 256 + 200);
    EXPECT_STREQ(name_of(obj), "Row 16");
    // The first row is clamped so the view stays full.
    obj = GUI_ShowScrollableRowOffset(&s, 19 * 256);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 8);
    EXPECT_STREQ(name_of(obj), "Row 8");
}

TEST_F(GuiScrollableTest, ShowRowColBuildsTheRowIntoView) {
    build(20);
    EXPECT_EQ(GUI_GetScrollableObj(&s, 15, 0), nullptr);
    GuiObject* obj = GUI_ShowScrollableRowCol(&s, 15, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(name_of(obj), "Row 15");
    EXPECT_EQ(GUI_GetScrollableObj(&s, 15, 0), obj);
    EXPECT_EQ(GUI_ShowScrollableRowCol(&s, 40, 0), nullptr);  // no such row
}

TEST_F(GuiScrollableTest, AllRowsFittingHideTheScrollbar) {
    build(5);
    EXPECT_EQ(s.max_visible_rows, 5);
    EXPECT_TRUE(s.scrollbar.flags & OBJ_HIDDEN);
    Tap(BUT_DOWN);
    Tap(BUT_DOWN);
    Tap(BUT_DOWN);
    Tap(BUT_DOWN);
    Tap(BUT_DOWN);
    Tap(BUT_DOWN);
    EXPECT_EQ(selected(), "Row 4");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 0);
}

TEST_F(GuiScrollableTest, ListWithoutSelectableRowsHoldsTheSelectionItself) {
    screen.selectable = false;
    build(20);
    EXPECT_EQ(GUI_GetSelected(), &s);
    EXPECT_EQ(s.num_selectable, 0);
    Tap(BUT_DOWN);  // on to the next object (round to "top")
    EXPECT_EQ(GUI_GetSelected(), &top);
    Tap(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &s);
    EXPECT_EQ(GUI_ShowScrollableRowOffset(&s, 3 * 256), &s);
}

TEST_F(GuiScrollableTest, CountsAreCappedToWhatTheCountersHold) {
    build(300);
    EXPECT_EQ(s.item_count, GUI_MAX_ITEMS);
    EXPECT_EQ(s.scrollbar.num_items, GUI_MAX_ITEMS);
    GUI_SetSelected(&top);
    Tap(BUT_UP);
    EXPECT_EQ(selected(), "Row 254");
}

TEST_F(GuiScrollableTest, MultiLineRowsScrollByWholeRows) {
    screen.lines = 2;  // each row takes two of the 12 lines
    build(20);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&s), 6);  // rows counted, each 2 of the 12 lines
    EXPECT_EQ(screen.built, 6);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&s, 5));
    ASSERT_EQ(selected(), "Row 5");
    Tap(BUT_DOWN);
    EXPECT_EQ(selected(), "Row 6");
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 1);
}

TEST_F(GuiScrollableTest, RemovingTheListRemovesItsRowsAndScrollbar) {
    build(20);
    GUI_SetSelected(&screen.rows[2]);
    GUI_RemoveObj(&s);
    EXPECT_EQ(s.head, nullptr);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(top.next, nullptr);
    EXPECT_FALSE(s.scrollbar.flags & OBJ_USED);
}

}  // namespace

// Enter on a list that holds the selection itself touches its rows: with no
// rows, or none that takes a touch, the walk ends unhandled (it once started
// over from the top of the screen for ever).
TEST_F(GuiScrollableTest, EnterOnAListWithNothingToTouchEnds) {
    struct Case {
        int rows;
        bool selectable;
    } cases[] = {{0, true}, {0, false}, {20, false}, {1, false}};
    for (const Case& c : cases) {
        GUI_RemoveAllObjects();
        screen = RowScreen{};
        screen.selectable = c.selectable;
        build(c.rows);
        ASSERT_EQ(GUI_GetSelected(), &s) << c.rows;
        const GuiPoint centre{static_cast<uint16_t>(s.box.x + s.box.width / 2),
                              static_cast<uint16_t>(s.box.y + s.box.height / 2)};
        EXPECT_EQ(GUI_CheckTouch(&centre, 0), 0) << c.rows;
        Tap(BUT_ENTER);
        for (ButtonNumber b : {BUT_LEFT, BUT_RIGHT, BUT_UP, BUT_DOWN, BUT_UP}) Tap(b);
        Tap(BUT_ENTER);
        EXPECT_EQ(GUI_CheckTouch(&centre, 0), 0) << c.rows;
        GUI_RefreshScreen();
    }
}

// The scrollbar in character cells: a narrow track with the thumb as six
// full cells, at its place along the track; one position draws nothing.
TEST_F(GuiScrollableTest, ScrollbarShowsItsThumbInCells) {
    struct Case {
        uint8_t items, pos;
        int thumb_top;  // unit row, or -1 for nothing drawn
    } cases[] = {{5, 0, 2}, {5, 4, 8}, {5, 2, 5}, {5, 9, 8}, {1, 0, -1}};
    for (const Case& c : cases) {
        LCD_Clear(0);
        GuiScrollbar bar{};
        GUI_CreateScrollbar(&bar, 11, 2, 12, c.items, nullptr, nullptr, nullptr);
        bar.cur_pos = c.pos;
        GUI_DrawObject(&bar);
        GUI_RemoveObj(&bar);
        for (int y = 2; y < 14; y++) {
            const bool drawn = c.thumb_top >= 0;
            const bool thumb = drawn && y >= c.thumb_top && y < c.thumb_top + 6;
            EXPECT_EQ(Line(y)[11], drawn ? U'#' : U' ') << int(c.pos) << " row " << y;
            EXPECT_EQ(Lit(11 * 12 + 6, y * 18 + 9), thumb) << int(c.pos) << " row " << y;  // the middle
            EXPECT_EQ(Lit(11 * 12 + 2, y * 18 + 9), drawn) << int(c.pos) << " row " << y;  // the track's side
        }
        EXPECT_EQ(Line(2)[10], U' ');
        EXPECT_EQ(Line(2)[12], U' ');
    }
}
