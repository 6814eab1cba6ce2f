// The main flying screen: what its elements show, the timer and menu keys,
// and layouts whose sources lie outside what the elements can show.
#include "pages/main_page.h"

#include <cstring>

#include "core/records.h"
#include "model/timer.h"
#include "pages/main_layout.h"
#include "pages/pages.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/layout_element.h"

namespace pagetest {
namespace {

constexpr const char* kMarker = "\xE2\x96\xB6";

// Replaces the model's layout and shows the main page anew.
void ShowLayout(std::initializer_list<LayoutElement> elems) {
    memset(&Model.layout, 0, sizeof(Model.layout));
    int i = 0;
    for (const LayoutElement& e : elems) Model.layout.elem[i++] = e;
    PAGE_ChangeByID(PAGEID_MENU, 0);
    PAGE_ChangeByID(PAGEID_MAIN, 0);
}

class MainPageTest : public FirmwareTest {};

TEST_F(MainPageTest, RightStartsAndStopsTheTimersAndLeftResetsThem) {
    Boot();
    Do([] { ShowLayout({Elem(ELEM_BIGBOX, 4, 4, 1), Elem(ELEM_BIGBOX, 30, 4, 2)}); });
    Press(BUT_RIGHT);
    Wait(2500);
    Shot();  // both running
    Press(BUT_RIGHT);
    Wait(2000);
    Shot();  // both stopped where they were
    Press(BUT_LEFT);
    Shot();  // both back to zero
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    const std::string running = ScreenLine(screens[0], 4);
    EXPECT_NE(running.find(Spaced("00:02")), std::string::npos) << screens[0];
    EXPECT_EQ(running.find(Spaced("00:00")), std::string::npos) << screens[0];
    EXPECT_EQ(ScreenLine(screens[1], 4), running) << screens[1];
    const std::string reset = ScreenLine(screens[2], 4);
    EXPECT_NE(reset.find(Spaced("00:00")), std::string::npos) << screens[2];
    EXPECT_EQ(reset.find(Spaced("00:02")), std::string::npos) << screens[2];
}

TEST_F(MainPageTest, ACountdownPastZeroSwitchesToItsNegStyleAtOnce) {
    Boot();
    Do([] {
        Model.timers[0] = {};
        Model.timers[0].type = TIMER_COUNTDOWN;
        Model.timers[0].time = 1;
        TIMER_Reset(0);
        ShowLayout({Elem(ELEM_BIGBOX, 4, 4, 1)});
    });
    Shot();
    Press(BUT_RIGHT);
    Wait(1300);
    Shot();
    ASSERT_FALSE(Run());
    // The theme draws the neg box "inverted": the marker in front.
    EXPECT_EQ(ScreenLine(screens[0], 4).find(kMarker), std::string::npos) << screens[0];
    const std::string neg = ScreenLine(screens[1], 4);
    EXPECT_NE(neg.find(kMarker), std::string::npos) << screens[1];
    EXPECT_NE(neg.find(Spaced("-00:00")), std::string::npos) << screens[1];
}

TEST_F(MainPageTest, ATelemetryBoxWithoutTelemetryShowsItsNegStyle) {
    Boot();
    Do([] { ShowLayout({Elem(ELEM_SMALLBOX, 4, 6, 5)}); });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_NE(ScreenLine(LastScreen(), 6).find(kMarker), std::string::npos) << LastScreen();
}

TEST_F(MainPageTest, AChannelBoxShowsTheChannelInPercent) {
    Boot();
    Do([] { ShowLayout({Elem(ELEM_SMALLBOX, 4, 6, 63)}); });  // Ch1
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_NE(ScreenLine(LastScreen(), 6).find("%"), std::string::npos) << LastScreen();
}

TEST_F(MainPageTest, SourcesOutOfRangeShowNothingAndKeepTheirStoredValues) {
    Boot();
    Do([this] {
        ShowLayout({
            Elem(ELEM_SMALLBOX, 2, 4, 200),             // beyond the last channel box
            Elem(ELEM_BAR, 20, 4, 40),                  // beyond channel 26
            Elem(ELEM_VTRIM, 30, 4, 11),                // beyond trim 10
            Elem(ELEM_HTRIM, 34, 22, 0),                // no trim
            Elem(ELEM_TOGGLE, 40, 4, 9, 0, 0, 6),       // RUD DR has no third position
            Elem(ELEM_TOGGLE, 44, 4, 15, 250, 250, 0),  // no icon 250
        });
        // RUD DR in position 1: RUD DR0 is off, and the input after RUD DR1
        // (ELE DR0) is on, which a third position must not pick up.
        EMU_SetSwitch(EmuSwitch::RUD_DR, 1);
        EMU_SetSwitch(EmuSwitch::ELE_DR, 0);
    });
    Wait(300);
    Shot();
    Do([this] {
        for (int i = 0; i < 6; i++) ids.push_back(Model.layout.elem[i].src);
    });
    ASSERT_FALSE(Run());
    const std::string& s = LastScreen();
    for (int y = 2; y < 26; y++) EXPECT_EQ(ScreenLine(s, y).find_first_not_of(' '), std::string::npos) << s;
    EXPECT_EQ(ids, (std::vector<int>{200, 40, 11, 0, 9, 15}));
}

TEST_F(MainPageTest, AToggleShowsTheIconOfTheSwitchPositionAndHidesPositionsWithout) {
    Boot();
    Do([] {
        ShowLayout({Elem(ELEM_TOGGLE, 10, 4, 17, 3, 0, 5)});  // MIX: icons for positions 0 and 2
        EMU_SetSwitch(EmuSwitch::MIX, 0);
    });
    Wait(300);
    Shot();
    Do([] { EMU_SetSwitch(EmuSwitch::MIX, 1); });
    Wait(300);
    Shot();
    Do([] { EMU_SetSwitch(EmuSwitch::MIX, 2); });
    Wait(300);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(ScreenLine(screens[0], 4).substr(10, 2), "# ") << screens[0];
    EXPECT_EQ(ScreenLine(screens[1], 4).find('#'), std::string::npos) << screens[1];
    EXPECT_EQ(ScreenLine(screens[2], 4).substr(10, 2), "# ") << screens[2];
}

TEST_F(MainPageTest, TheBatteryIsMarkedBelowTheAlarmVoltage) {
    Boot();
    Do([] { ShowLayout({Elem(ELEM_BATTERY, 40, 0, 0), Elem(ELEM_TXPOWER, 20, 0, 0)}); });
    Shot();
    Do([] { Transmitter.batt_alarm = 11000; });
    Wait(2200);
    Shot();
    ASSERT_FALSE(Run());
    const std::string before = ScreenLine(screens[0], 0);
    EXPECT_NE(before.find(Spaced("10.60")), std::string::npos) << screens[0];
    EXPECT_EQ(before.find(kMarker), std::string::npos) << screens[0];
    EXPECT_NE(before.find(Spaced("150mW")), std::string::npos) << screens[0];
    EXPECT_NE(ScreenLine(screens[1], 0).find(kMarker), std::string::npos) << screens[1];
}

TEST_F(MainPageTest, AnEmptyLayoutShowsOnlyTheModelName) {
    Boot();
    Do([] {
        strcpy(Model.name, "Empty");
        ShowLayout({});
    });
    Shot();
    ASSERT_FALSE(Run());
    const std::string& s = LastScreen();
    EXPECT_EQ(ScreenLine(s, 0).rfind(Spaced("Empty"), 0), 0u) << s;
    for (int y = 1; y < 26; y++) EXPECT_EQ(ScreenLine(s, y).find_first_not_of(' '), std::string::npos) << s;
}

}  // namespace
}  // namespace pagetest
