// The reorder screen in-process, on the toolkit with the real button service.
#include "pages/reorder_page.h"

#include <string>
#include <vector>

#include "pages/pages.h"
#include "tests/gui/gui_fixture.h"

namespace {

std::vector<std::vector<uint8_t>> done_calls;  // a copy of the list per call; {} for none
int done_count;
int list_size;

void done(uint8_t* list) {
    done_count++;
    done_calls.push_back(list ? std::vector<uint8_t>(list, list + list_size) : std::vector<uint8_t>{});
}

const char* name(uint8_t item) {
    static char text[8];
    if (item == REORDER_BLANK) return "*";
    if (item == 0) return "";
    text[0] = static_cast<char>('A' + (item - 1) % 26);
    text[1] = '\0';
    return text;
}

class Reorder : public GuiTest {
protected:
    uint8_t list[256];

    void SetUp() override {
        GuiTest::SetUp();
        done_calls.clear();
        done_count = 0;
        memset(list, 0xEE, sizeof list);
    }
    void TearDown() override {
        PAGE_SetModal(0);
        GuiTest::TearDown();
    }
    void show(uint8_t count, uint8_t capacity, uint8_t selected = 0) {
        list_size = count > capacity ? count : capacity;
        PAGE_ShowReorderList(list, count, selected, capacity, name, done);
        Draw();
    }
    std::vector<uint8_t> items(int n) const { return std::vector<uint8_t>(list, list + n); }
    // Moves the toolkit's selection to the n-th control (Up 0, Dn 1, copy
    // source 2, Copy To 3, then "+" 4 and "-" 5 when there, Save last).
    static void select(int n) {
        for (int i = 0; i < n; i++) Tap(BUT_DOWN);
    }
    static void press(int control) {
        select(control);
        Tap(BUT_ENTER);
        for (int i = 0; i < 7; i++) Tap(BUT_UP);  // back to "Up" (wraps past it)
    }
};

TEST_F(Reorder, FillsTheListUpToTheCapacity) {
    show(3, 5);
    EXPECT_EQ(items(5), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(list[5], 0xEE);
    EXPECT_EQ(PAGE_GetModal(), 1);
    EXPECT_EQ(At(2, 0, 2), "^U");  // "Up" selected
}

TEST_F(Reorder, UpAndDownMoveTheCurrentEntry) {
    show(3, 0);
    Tap(BUT_RIGHT);  // mark on B
    Tap(BUT_ENTER);  // "Up"
    EXPECT_EQ(items(3), (std::vector<uint8_t>{2, 1, 3}));
    Tap(BUT_ENTER);  // at the top already
    EXPECT_EQ(items(3), (std::vector<uint8_t>{2, 1, 3}));
    Tap(BUT_DOWN);  // "Dn"
    Tap(BUT_ENTER);
    Tap(BUT_ENTER);
    EXPECT_EQ(items(3), (std::vector<uint8_t>{1, 3, 2}));
    Tap(BUT_ENTER);  // the last filled entry: nothing
    EXPECT_EQ(items(3), (std::vector<uint8_t>{1, 3, 2}));
}

TEST_F(Reorder, InsertAndDeleteWithinTheCapacity) {
    show(2, 4);
    select(4);       // "+"
    Tap(BUT_ENTER);  // blank before A, mark stays on A
    EXPECT_EQ(items(4), (std::vector<uint8_t>{REORDER_BLANK, 1, 2, 0}));
    Tap(BUT_ENTER);
    EXPECT_EQ(items(4), (std::vector<uint8_t>{REORDER_BLANK, REORDER_BLANK, 1, 2}));
    Tap(BUT_ENTER);  // full
    EXPECT_EQ(items(4), (std::vector<uint8_t>{REORDER_BLANK, REORDER_BLANK, 1, 2}));
    Tap(BUT_DOWN);  // "-": removes A (the mark's entry)
    Tap(BUT_ENTER);
    EXPECT_EQ(items(4), (std::vector<uint8_t>{REORDER_BLANK, REORDER_BLANK, 2, 0}));
    for (int i = 0; i < 5; i++) Tap(BUT_ENTER);
    EXPECT_EQ(items(4), (std::vector<uint8_t>{REORDER_BLANK, 0, 0, 0}));  // one item stays
}

TEST_F(Reorder, WithoutCapacityNoInsertOrDelete) {
    show(3, 0);
    select(4);  // "Save" comes right after "Copy To"
    Tap(BUT_ENTER);
    ASSERT_EQ(done_count, 2);
    EXPECT_EQ(done_calls[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(done_calls[1].empty());
}

// Moving the mark makes it the copy source, and the selector shows it at
// the next refresh (not only after a full redraw).
TEST_F(Reorder, TheCopySourceSelectorFollowsTheMark) {
    show(3, 0);
    EXPECT_EQ(At(2, 2, 1), "A");
    Tap(BUT_RIGHT);
    Tap(BUT_RIGHT);
    GUI_RefreshScreen();
    EXPECT_EQ(At(2, 2, 1), "C");
    Tap(BUT_LEFT);
    GUI_RefreshScreen();
    EXPECT_EQ(At(2, 2, 1), "B");
}

TEST_F(Reorder, CopySourceStaysInRange) {
    show(3, 0);
    select(2);  // the copy-source selector: Left counts up, Right down
    for (int i = 0; i < 6; i++) Tap(BUT_LEFT);
    Tap(BUT_DOWN);  // "Copy To" over the current entry (A)
    Tap(BUT_ENTER);
    EXPECT_EQ(items(3), (std::vector<uint8_t>{3, 2, 3}));
    Tap(BUT_UP);
    for (int i = 0; i < 6; i++) Tap(BUT_RIGHT);
    Tap(BUT_DOWN);
    Tap(BUT_RIGHT);  // mark to B, which becomes the copy source too
    Tap(BUT_ENTER);
    EXPECT_EQ(items(3), (std::vector<uint8_t>{3, 2, 3}));
    Tap(BUT_UP);
    for (int i = 0; i < 6; i++) Tap(BUT_RIGHT);  // source back to the first entry
    Tap(BUT_DOWN);
    Tap(BUT_ENTER);
    EXPECT_EQ(items(3), (std::vector<uint8_t>{3, 3, 3}));
}

TEST_F(Reorder, MarkStaysOnTheFilledPart) {
    show(2, 5);
    for (int i = 0; i < 4; i++) Tap(BUT_RIGHT);  // past B into the empty slots
    Tap(BUT_ENTER);                              // "Up" moves B, where the mark went back to
    EXPECT_EQ(items(5), (std::vector<uint8_t>{2, 1, 0, 0, 0}));
}

TEST_F(Reorder, ExitLeavesTheListUnsaved) {
    show(3, 0);
    Tap(BUT_RIGHT);
    Tap(BUT_ENTER);
    Tap(BUT_EXIT);
    ASSERT_EQ(done_count, 1);
    EXPECT_TRUE(done_calls[0].empty());
    EXPECT_TRUE(GUI_IsEmpty());
    Tap(BUT_ENTER);  // the handler is gone
    EXPECT_EQ(done_count, 1);
}

TEST_F(Reorder, AtMostTheItemsABytesCanName) {
    show(255, 255);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[253], 254);
    EXPECT_EQ(list[254], 0xEE);  // item 255 would read as the blank marker: not used
    for (int i = 0; i < 254; i++) ASSERT_NE(list[i], REORDER_BLANK);
}

}  // namespace
