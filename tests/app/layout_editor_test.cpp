// "Main page config": element sources, deleting elements, quick pages, the
// toggle-icon sub-screen and loading a layout, driven by the buttons.
#include <cstring>

#include "core/records.h"
#include "pages/main_layout.h"
#include "pages/main_layout_editor.h"
#include "pages/pages.h"
#include "tests/app/firmware_run.h"

namespace pagetest {
namespace {

// Scripts button presses through the whole firmware and checks what the main page editor shows and
// stores. Press, Shot, Do and the rest queue steps that Run() then plays, so every expectation
// comes after Run(). By then Model holds only its final state; values from the middle of a script
// are kept by Do steps in ids, and pictures of the screen in screens. Each test starts from the
// same six-element layout, and its row numbers and press counts depend on that layout's order.
constexpr const char* kMarker = "\xE2\x96\xB6";

// The order of the lines is the order of the editor's rows and of Model.layout.elem: the big box
// is element 0, the battery element 5. Only quick page 1 is named, so the others read "None".
constexpr const char* kLayout =
    "[gui-66x26]\n"
    "Big-box=5,4,Timer1\n"
    "Small-box=5,8,Ch1\n"
    "Toggle=21,12,0,12,0,RUD DR\n"
    "Bargraph=6,12,Ch5\n"
    "V-trim=1,4,1\n"
    "Battery=56,0\n"
    "quickpage1=Timers\n";

class LayoutEditorTest : public FirmwareTest {
protected:
    // The layout is appended to a model whose protocol is None. That keeps telemetry off, which
    // the source-stepping test needs.
    void SetUp() override {
        FirmwareTest::SetUp();
        files.Write("models/model1.ini", std::string("name=Model1\n[radio]\nprotocol=None\n") + kLayout);
    }
    // Enter opens the main menu, Enter again the model menu, and six steps down reach its seventh
    // row. That row is "Main page config" only in the advanced mixer mode; in standard mode the
    // same presses would end on "Pitch curves".
    void OpenEditor() {
        Boot();
        Press({BUT_ENTER, BUT_ENTER});
        for (int i = 0; i < 6; i++) Press(BUT_DOWN);
        Press(BUT_ENTER);
    }
    // Called from Do steps, so that it records a value at that point of the script and not at its
    // end.
    void Note(int v) { ids.push_back(v); }
};

std::string Row(const std::string& screen, int row) { return ScreenLine(screen, 2 + 2 * row); }

TEST_F(LayoutEditorTest, ElementsAreListedByKindWithTheirSources) {
    OpenEditor();
    Shot();
    ASSERT_FALSE(Run());
    const std::string& s = LastScreen();
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 0), "Main page config")) << s;
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Box1", "Timer1"}, {"Box2", "Ch1"},       {"Toggle1", "RUD DR"},
        {"Bar1", "Ch5"},    {"Trimbar1", "Trim1"}, {"Battery1", "None"}};
    for (size_t r = 0; r < rows.size(); r++) {
        EXPECT_TRUE(ScreenHas(Row(s, static_cast<int>(r)), rows[r].first)) << s;
        EXPECT_TRUE(ScreenHas(Row(s, static_cast<int>(r)), rows[r].second)) << s;
    }
    // A quick page takes two rows, its label and below it the page: "Menu 1" on row 6, "Timers" on
    // row 7. The second page's value therefore stands on row 9.
    EXPECT_TRUE(ScreenHas(Row(s, 6), "Menu 1")) << s;
    EXPECT_TRUE(ScreenHas(Row(s, 7), "Timers")) << s;
    EXPECT_TRUE(ScreenHas(Row(s, 9), "None")) << s;
}

TEST_F(LayoutEditorTest, LeftFromNoneShowsDeleteAndEnterRemovesTheElement) {
    OpenEditor();
    Press(BUT_LEFT);  // Timer1 -> None
    Shot();
    Press(BUT_LEFT);  // None -> Delete
    Shot();
    Press(BUT_ENTER);
    Shot();
    Do([this] { Note(MAINPAGE_ElementCount()); });
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(Row(screens[0], 0), "None")) << screens[0];
    EXPECT_TRUE(ScreenHas(Row(screens[1], 0), "Delete")) << screens[1];
    // The list closed the gap: the small box is the first box now.
    EXPECT_TRUE(ScreenHas(Row(screens[2], 0), "Box1")) << screens[2];
    EXPECT_TRUE(ScreenHas(Row(screens[2], 0), "Ch1")) << screens[2];
    EXPECT_TRUE(ScreenHas(Row(screens[2], 4), "Battery1")) << screens[2];
    EXPECT_EQ(ids, std::vector<int>{5});
    EXPECT_EQ(Model.layout.elem[0].type, static_cast<unsigned>(ELEM_SMALLBOX));
    // Element 5 was the battery at x=56. Once the others have moved down one place, its old slot
    // must be cleared, or the battery would be left there twice.
    EXPECT_EQ(Model.layout.elem[5].x, 0u);
    EXPECT_EQ(Model.layout.elem[5].y, 0u);
}

TEST_F(LayoutEditorTest, WithTelemetryOffABoxSourceStepsFromTimer4ToTheFirstChannel) {
    OpenEditor();
    // Timer1 is source 1, so three steps reach source 4, Timer4. Channel sources begin at 63, and
    // with telemetry off the next step jumps over everything between. Left has to jump back the
    // same way.
    Press({BUT_RIGHT, BUT_RIGHT, BUT_RIGHT});
    Shot();
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_LEFT);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(Row(screens[0], 0), "Timer4")) << screens[0];
    EXPECT_TRUE(ScreenHas(Row(screens[1], 0), "Ch1")) << screens[1];
    EXPECT_TRUE(ScreenHas(Row(screens[2], 0), "Timer4")) << screens[2];
    EXPECT_EQ(Model.layout.elem[0].src, 4u);
}

TEST_F(LayoutEditorTest, QuickPagesSkipPagesThatCannotBeQuickPages) {
    OpenEditor();
    for (int i = 0; i < 7; i++) Press(BUT_DOWN);  // quick page 1
    Press(BUT_LEFT);
    Do([this] { Note(Model.layout.quickpage[0]); });
    Press(BUT_LEFT);
    Do([this] { Note(Model.layout.quickpage[0]); });
    Press(BUT_LEFT);  // over the standard-mode pages to "None"
    Do([this] { Note(Model.layout.quickpage[0]); });
    // "None" is stored as PAGEID_MENU and is the lowest choice, so another Left must stay there
    // and not wrap around.
    Press(BUT_LEFT);
    Do([this] { Note(Model.layout.quickpage[0]); });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{PAGEID_MODEL, PAGEID_MIXER, PAGEID_MENU, PAGEID_MENU}));
    EXPECT_TRUE(ScreenHas(Row(LastScreen(), 7), "None")) << LastScreen();
}

TEST_F(LayoutEditorTest, TheToggleIconsOfEachSwitchPositionAreChosenAndCanBeReverted) {
    OpenEditor();
    Press({BUT_DOWN, BUT_DOWN});  // Toggle1's button
    Press(BUT_ENTER);
    Shot();
    Press({BUT_RIGHT, BUT_ENTER});  // position 0: icon 1
    Do([this] { Note(Model.layout.elem[2].extra[0]); });
    Press(BUT_DOWN);  // position 1, on its icon 12
    Shot();
    Press({BUT_LEFT, BUT_ENTER});  // icon 11
    Do([this] { Note(Model.layout.elem[2].extra[1]); });
    // From icon 11, eleven steps reach icon 0 and the twelfth reaches "Revert". Enter there must
    // restore both positions to the icons they had when the sub-screen opened, 0 and 12, although
    // both changes had already been stored in the model.
    for (int i = 0; i < 12; i++) Press(BUT_LEFT);  // past the first icon to "Revert"
    Press(BUT_ENTER);
    Do([this] {
        Note(Model.layout.elem[2].extra[0]);
        Note(Model.layout.elem[2].extra[1]);
    });
    Press(BUT_EXIT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "RUD DR")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Revert")) << screens[0];
    EXPECT_NE(ScreenLine(screens[0], 4).find(kMarker), std::string::npos) << screens[0];  // "0:" edited
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 6), "1:")) << screens[0];
    EXPECT_FALSE(ScreenHas(screens[0], "2:")) << screens[0];  // a two-position switch
    // The grid's second row: seven icons across the grid's width, from 12 units into it.
    EXPECT_EQ(ScreenLine(screens[0], 12).find('#'), 26u) << screens[0];
    EXPECT_EQ(ScreenLine(screens[0], 12).rfind('#'), 62u) << screens[0];
    EXPECT_NE(ScreenLine(screens[1], 6).find(kMarker), std::string::npos) << screens[1];
    EXPECT_EQ(ids, (std::vector<int>{1, 11, 0, 12}));
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 0), "Main page config")) << screens[2];
}

TEST_F(LayoutEditorTest, ALayoutIsLoadedFromAnotherModel) {
    files.Write("models/model2.ini",
                "name=Two\n[gui-66x26]\nSmall-box=1,2,Ch3\nTxPower=20,0\nquickpage2=Trims\n");
    OpenEditor();
    Press(BUT_UP);  // wraps to "Load"
    Press(BUT_ENTER);
    Shot();
    // The list opens on "1: Default", followed by the two models, so two steps down reach model 2.
    Press({BUT_DOWN, BUT_DOWN, BUT_ENTER});  // 2: Two(M)
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Press ENT to load")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "1: Default")) << screens[0];
    // Looking at the editor changed nothing: the model is not "unsaved".
    EXPECT_TRUE(ScreenHas(screens[0], "1: Model1(M)")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "2: Two(M)")) << screens[0];
    EXPECT_EQ(MAINPAGE_ElementCount(), 2);
    // Channel sources count from 63 for Ch1, so Ch3 is 65.
    EXPECT_EQ(Model.layout.elem[0].src, 63u + 2);
    EXPECT_EQ(Model.layout.quickpage[1], PAGEID_TRIM);
    // Back in the editor, on the "Load" row, with two element rows above.
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "Main page config")) << screens[1];
    EXPECT_TRUE(ScreenHas(screens[1], "Trims")) << screens[1];
    EXPECT_NE(screens[1].find(std::string(kMarker) + " " + Spaced("Load")), std::string::npos) << screens[1];
}

TEST_F(LayoutEditorTest, LeftOrRightInTheLayoutListCancels) {
    OpenEditor();
    Press(BUT_UP);
    // The cursor is moved before cancelling, so a layout loaded by mistake would be another one
    // and change the element count.
    Press({BUT_ENTER, BUT_DOWN, BUT_RIGHT});
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(MAINPAGE_ElementCount(), 6);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Main page config")) << LastScreen();
}

}  // namespace
}  // namespace pagetest
