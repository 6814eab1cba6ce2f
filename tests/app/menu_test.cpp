// The page framework and the menus, driven through the buttons of the whole
// firmware: start-up, every menu row and back, quick pages, refused changes.
#include "core/records.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "tests/app/firmware_run.h"

namespace pagetest {
namespace {

constexpr const char* kMarker = "\xE2\x96\xB6 ";  // the selection marker, then a blank cell

std::string Header(const std::string& screen) { return ScreenLine(screen, 0); }

bool RowSelected(const std::string& screen, int row, const std::string& name) {
    return ScreenLine(screen, 2 + 2 * row).find(kMarker + Spaced(name)) != std::string::npos;
}

class MenuTest : public FirmwareTest {};

TEST_F(MenuTest, StartUpShowsTheWelcomeThenTheMainPageWithTheModelName) {
    Wait(1000);
    Shot();
    Boot();
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(screens[0], "Volantrix")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[1], Model.name)) << screens[1];
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(MenuTest, AnyButtonLeavesTheWelcomeScreenEarly) {
    Wait(600);
    Press(BUT_DOWN);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(MenuTest, TheMainMenuListsItsFourEntries) {
    Boot();
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    const std::string& s = LastScreen();
    EXPECT_TRUE(ScreenHas(Header(s), "Main menu")) << s;
    EXPECT_TRUE(RowSelected(s, 0, "Model menu")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 4), "2.Transmitter menu")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 6), "3.USB")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 8), "4.About Volantrix")) << s;
}

struct MenuRow {
    std::string name;
    int page;
    bool back = true;  // Exit on the page comes back to this menu
};

struct MenuCase {
    const char* label;
    MixerMode mode;
    int submenu;  // main-menu row: 0 model menu, 1 transmitter menu; -1 the main menu itself
    std::vector<MenuRow> rows;
};

class MenuRowsTest : public FirmwareTest, public ::testing::WithParamInterface<MenuCase> {};

// Every row leads to its page (its title on top), and Exit comes back to the
// menu with that row still chosen.
TEST_P(MenuRowsTest, EveryRowLeadsToItsPageAndExitReturnsToTheRow) {
    const MenuCase& c = GetParam();
    Boot();
    Do([&c] { Model.mixer_mode = c.mode; });
    Press(BUT_ENTER);
    for (int i = 0; i < c.submenu; i++) Press(BUT_DOWN);
    if (c.submenu >= 0) Press(BUT_ENTER);
    Shot();
    for (size_t r = 0; r < c.rows.size(); r++) {
        Press(BUT_ENTER);
        Shot();
        Do([this] { ids.push_back(PAGE_GetID()); });
        if (!c.rows[r].back) break;  // the last row: its page leaves elsewhere
        Press(BUT_EXIT);
        Shot();
        Press(BUT_DOWN);
    }
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), c.rows.size());
    // Twelve rows fit; further down the list scrolls.
    auto shown_row = [](size_t r) { return r < 12 ? static_cast<int>(r) : 11; };
    for (size_t r = 0; r < c.rows.size(); r++) {
        const std::string& page = screens[1 + 2 * r];
        const int page_id = c.rows[r].page;
        EXPECT_EQ(ids[r], page_id) << c.rows[r].name;
        // The page replaced the menu (pages choose their own headers).
        EXPECT_FALSE(RowSelected(page, shown_row(r), c.rows[r].name)) << c.rows[r].name << "\n" << page;
        if (!c.rows[r].back) continue;
        const std::string& back = screens[2 + 2 * r];
        EXPECT_TRUE(RowSelected(back, shown_row(r), c.rows[r].name)) << c.rows[r].name << "\n" << back;
    }
    // The menu opens on its first row, numbered from 1.
    const std::string& first = screens[0];
    EXPECT_TRUE(RowSelected(first, 0, c.rows[0].name)) << first;
    EXPECT_TRUE(ScreenHas(ScreenLine(first, 2), "1.")) << first;
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuRowsTest,
                         ::testing::Values(
                             // The two sub-menus are the menu page itself; Exit there climbs back.
                             MenuCase{"MainMenu",
                                      MIXER_ADVANCED,
                                      -1,
                                      {{"Model menu", PAGEID_MENU},
                                       {"Transmitter menu", PAGEID_MENU},
                                       {"USB", PAGEID_USB},
                                       {"About Volantrix", PAGEID_ABOUT}}},
                             MenuCase{"ModelMenuAdvanced",
                                      MIXER_ADVANCED,
                                      0,
                                      {{"Model setup", PAGEID_MODEL},
                                       {"Mixer", PAGEID_MIXER},
                                       {"Timers", PAGEID_TIMER},
                                       {"Telemetry config", PAGEID_TELEMCFG},
                                       {"Trims", PAGEID_TRIM},
                                       {"Datalog", PAGEID_DATALOG},
                                       {"Main page config", PAGEID_MAINCFG}}},
                             MenuCase{"ModelMenuStandard",
                                      MIXER_STANDARD,
                                      0,
                                      {{"Model setup", PAGEID_MODEL},
                                       {"Reverse", PAGEID_REVERSE},
                                       {"D/R & Exp", PAGEID_DREXP},
                                       {"Subtrim", PAGEID_SUBTRIM},
                                       {"Travel adjust", PAGEID_TRAVELADJ},
                                       {"Throttle curves", PAGEID_THROCURVES},
                                       {"Pitch curves", PAGEID_PITCURVES},
                                       {"Throttle hold", PAGEID_THROHOLD},
                                       {"Gyro sense", PAGEID_GYROSENSE},
                                       {"Swash", PAGEID_SWASH},
                                       {"Fail-safe", PAGEID_FAILSAFE},
                                       {"Switch assignment", PAGEID_SWITCHASSIGN},
                                       {"Timers", PAGEID_TIMER},
                                       {"Telemetry config", PAGEID_TELEMCFG},
                                       {"Datalog", PAGEID_DATALOG},
                                       {"Main page config", PAGEID_MAINCFG}}},
                             MenuCase{"TransmitterMenu",
                                      MIXER_ADVANCED,
                                      1,
                                      {{"Transmitter config", PAGEID_TXCFG},
                                       {"Channel monitor", PAGEID_CHANMON},
                                       {"Telemetry monitor", PAGEID_TELEMMON},
                                       // Without a range test to run, Exit goes to the main menu.
                                       {"Range Test", PAGEID_RANGE, false}}}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(MenuTest, ExitClimbsFromSubMenuToMainMenuToMainPageAndTheRowsAreRemembered) {
    Boot();
    Press({BUT_ENTER, BUT_DOWN, BUT_ENTER});  // transmitter menu
    Press({BUT_DOWN, BUT_DOWN});              // its third row
    Press(BUT_EXIT);
    Shot();  // main menu, "Transmitter menu" still chosen
    Press(BUT_EXIT);
    Shot();  // main page
    Press(BUT_ENTER);
    Shot();  // main menu again, same row
    Press(BUT_ENTER);
    Shot();  // the transmitter menu on its remembered row
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_TRUE(RowSelected(screens[0], 1, "Transmitter menu")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[1], Model.name)) << screens[1];
    EXPECT_TRUE(RowSelected(screens[2], 1, "Transmitter menu")) << screens[2];
    EXPECT_TRUE(RowSelected(screens[3], 2, "Telemetry monitor")) << screens[3];
}

TEST_F(MenuTest, LongUpAndDownCycleThroughTheQuickPagesSkippingEmptySlots) {
    Boot();
    Do([] {
        Model.layout.quickpage[0] = PAGEID_TIMER;
        Model.layout.quickpage[1] = 0;
        Model.layout.quickpage[2] = PAGEID_CHANMON;
        Model.layout.quickpage[3] = 1;  // "None"
    });
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });
    LongPress(BUT_DOWN);
    Do([this] { ids.push_back(PAGE_GetID()); });
    LongPress(BUT_DOWN);
    Do([this] { ids.push_back(PAGE_GetID()); });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids,
              (std::vector<int>{PAGEID_TIMER, PAGEID_CHANMON, PAGEID_MAIN, PAGEID_CHANMON, PAGEID_TIMER}));
    EXPECT_TRUE(ScreenHas(Header(LastScreen()), "Timers")) << LastScreen();
}

TEST_F(MenuTest, QuickPagesWorkOnlyOnPagesReachedFromTheMainScreen) {
    Boot();
    Do([] {
        Model.layout.quickpage[0] = PAGEID_TIMER;
        Model.layout.quickpage[1] = Model.layout.quickpage[2] = Model.layout.quickpage[3] = 0;
    });
    Press({BUT_ENTER, BUT_ENTER, BUT_DOWN, BUT_DOWN, BUT_ENTER});  // Timers through the menu
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });  // still Timers: no gesture here
    Press(BUT_EXIT);                              // menu
    Press(BUT_EXIT);                              // main menu
    Press(BUT_EXIT);                              // main page: the gesture is back
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });
    LongPress(BUT_UP);
    Do([this] { ids.push_back(PAGE_GetID()); });
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{PAGEID_TIMER, PAGEID_TIMER, PAGEID_MAIN}));
}

// Every page a quick page may name, in both mixer modes, opens with long Up
// and is left again with Exit (to the menu, or to the page it belongs to).
TEST_F(MenuTest, EveryPageAQuickPageMayNameOpensAndExitLeavesIt) {
    Boot();
    std::vector<int> expected;
    for (MixerMode mode : {MIXER_ADVANCED, MIXER_STANDARD}) {
        for (int id = PAGEID_MENU + 1; id < PAGEID_LAST; id++) {
            Model.mixer_mode = mode;  // what PAGE_IsValid asks; the run loads the model anew
            if (!PAGE_IsValid(id)) continue;
            Do([id, mode] {
                Model.mixer_mode = mode;
                Model.layout.quickpage[0] = static_cast<uint8_t>(id);
                Model.layout.quickpage[1] = Model.layout.quickpage[2] = Model.layout.quickpage[3] = 0;
                PAGE_ChangeByID(PAGEID_MAIN, 0);
            });
            LongPress(BUT_UP);
            Shot();
            Do([this] { ids.push_back(PAGE_GetID()); });
            Press(BUT_EXIT);
            Shot();
            // Some sub-pages go back to their parent page in place.
            Do([this] { ids.push_back(Header(screens.back()) != Header(screens[screens.size() - 2])); });
            expected.insert(expected.end(), {id, 1});
        }
    }
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, expected);
}

TEST_F(MenuTest, APageChangeWhileADialogIsUpIsDropped) {
    Boot();
    Do([] {
        PAGE_ShowWarning(nullptr, "Test warning");
        PAGE_ChangeByID(PAGEID_MODEL, -1);
    });
    Shot();
    Press(BUT_ENTER);  // answers the dialog
    Do([] { PAGE_ChangeByID(PAGEID_MODEL, -1); });
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(screens[0], "Test warning")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], Model.name)) << screens[0];
    EXPECT_TRUE(ScreenHas(Header(screens[1]), "Model setup")) << screens[1];
}

TEST_F(MenuTest, AModalPageRefusesPageChanges) {
    Boot();
    Do([this] {
        PAGE_SetModal(1);
        PAGE_ChangeByID(PAGEID_MODEL, -1);
        ids.push_back(PAGE_GetID());
        ids.push_back(PAGE_SetModal(0));
        PAGE_ChangeByID(PAGEID_MODEL, -1);
        ids.push_back(PAGE_GetID());
    });
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{PAGEID_MAIN, 1, PAGEID_MODEL}));
}

TEST_F(MenuTest, APlaceholderPageShowsItsTitleAndReturnsWithExit) {
    Boot();
    Do([] {
        PAGE_ChangeByID(PAGEID_MAINCFG, -1);
        PAGE_PlaceholderInit();  // what a page not built yet shows
    });
    Shot();
    Press(BUT_EXIT);
    Do([this] { ids.push_back(PAGE_GetID()); });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(Header(LastScreen()), "Main page config")) << LastScreen();
    for (int y = 2; y < 26; y++)
        EXPECT_EQ(ScreenLine(LastScreen(), y).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(ids, std::vector<int>{PAGEID_MENU});
}

}  // namespace
}  // namespace pagetest
