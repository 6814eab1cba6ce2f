// The standard-mode screens of a helicopter, driven by the buttons in this
// process.
#include "model/curves.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "pages/standard/std_common.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/mixer_test_support.h"
#include "tests/pages/standard_heli.h"

namespace pagetest {
namespace {

// Each test starts from the same helicopter model and enters one screen through the model menu.
// The steps are lined up and carried out by Run(), after which the screens, the noted values and
// the Model are checked.
class StandardTest : public ScreenTest {
protected:
    // The helicopter model is written after the base set-up. A test that needs another body writes
    // the same path again before its run, and the later text is the one loaded.
    void SetUp() override {
        ScreenTest::SetUp();
        files.Write("models/model1.ini", HeliModel(HeliBody()));
    }
    // Two Enters reach the model menu, one fewer than it takes to open "Model setup", its first
    // entry. `row` Downs then select the entry, so MenuRow values must match the order of the
    // menu.
    void Open(MenuRow row) {
        Do([] { STDMIX_Init(); });
        Boot();
        Press({BUT_ENTER, BUT_ENTER});
        Repeat(BUT_DOWN, row);
        Press(BUT_ENTER);
    }
};

TEST_F(StandardTest, ChannelScreensNameTheStandardRolesAndEditTheLimits) {
    Open(REVERSE);
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_EXIT);
    // Exit returns to the menu with the entry just left still selected, so the distance to the
    // next screen is the difference of the two rows.
    Repeat(BUT_DOWN, SUBTRIM - REVERSE);
    Press(BUT_ENTER);
    // Each press is a tenth: 15 presses store -15, which the screen shows as "-1.5".
    Repeat(BUT_LEFT, 15);
    Shot();
    Press(BUT_EXIT);
    Repeat(BUT_DOWN, FAILSAFE - SUBTRIM);
    Press(BUT_ENTER);
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // channel 2 on
    Press(BUT_RIGHT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    const char* const names[] = {"1-ELE", "2-AIL", "3-THR", "4-RUD", "5-GEAR", "6-PIT", "7-AUX2", "8-AUX3"};
    for (int c = 0; c < 8; c++)
        EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2 + 2 * c), names[c])) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "Reversed")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "-1.5")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 2), "Off")) << screens[2];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 4), "1")) << screens[2];
    EXPECT_TRUE(Model.limits[0].flags & CH_REVERSE);
    EXPECT_EQ(Model.limits[0].subtrim, -15);
    EXPECT_TRUE(Model.limits[1].flags & CH_FAILSAFE_EN);
    EXPECT_EQ(Model.limits[1].failsafe, 1);
}

TEST_F(StandardTest, AChannelCountAbove16ListsSixteenChannels) {
    Open(REVERSE);
    // The count changes while the page is open, so the test leaves and reopens it to have the list
    // built with the new count.
    Do([] { Model.num_channels = 40; });
    Press(BUT_EXIT);
    Press(BUT_ENTER);
    Press(BUT_UP);  // wraps to the last channel
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 24), "16-AUX11")) << LastScreen();
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 2), "5-GEAR")) << LastScreen();
}

TEST_F(StandardTest, TravelKeepsTheEndPointsBeyondTheTravel) {
    Open(TRAVEL);
    Press(BUT_DOWN);  // "up" of channel 1
    Repeat(BUT_RIGHT, 20);
    // Packs two values into one number: a maximum of 150 and a down travel of 100 give 150100. The
    // limit is not moved while the travel stays inside it.
    Note([] { return Model.limits[0].max * 1000 + Model.limits[0].servoscale_neg; });
    Repeat(BUT_RIGHT, 40);
    // The further 40 presses take the travel from 120 to 160, past the old end point of 150, so
    // the maximum has to rise with it.
    Note([] { return Model.limits[0].max; });
    Press(BUT_UP);         // "down"
    Repeat(BUT_LEFT, 60);  // -100 -> -160: the same as up
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 150 * 1000 + 100);  // up 120: max stays 150, down keeps 100
    EXPECT_EQ(ids[1], 160);
    EXPECT_EQ(Model.limits[0].servoscale, 160);
    // 0 means that down uses the same travel as up. Once both are 160 the separate value is
    // dropped, while at an up travel of 120 it had to hold 100 explicitly.
    EXPECT_EQ(Model.limits[0].servoscale_neg, 0);
    EXPECT_EQ(Model.limits[0].min, 160);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 2), "-160")) << LastScreen();
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 2), "+160")) << LastScreen();
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Down")) << LastScreen();
}

TEST_F(StandardTest, GyroGainsAreStoredAsScalars) {
    Open(GYRO);
    Press(BUT_DOWN);
    Repeat(BUT_LEFT, 65);  // 65 % -> 0 %
    Press(BUT_DOWN);
    Repeat(BUT_RIGHT, 25);  // 75 % -> 100 %
    Press(BUT_DOWN);
    Repeat(BUT_LEFT, 35);  // 85 % -> 50 %
    Shot();
    ASSERT_FALSE(Run());
    Mixer* lines[4];
    ASSERT_EQ(STDMIX_Lines(4, lines, 4), 3);
    // The screen's 0 to 100 % covers scalars from -100 to 100, that is, scalar = 2 * percent -
    // 100. Hence 0 % gives -100, 100 % gives 100 and 50 % gives 0.
    EXPECT_EQ(lines[0]->scalar, -100);
    EXPECT_EQ(lines[1]->scalar, 100);
    EXPECT_EQ(lines[2]->scalar, 0);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 8), "100%")) << LastScreen();
}

TEST_F(StandardTest, ANegativeSwashMixSetsTheInvertBit) {
    Open(SWASH);
    Press(BUT_DOWN);
    Repeat(BUT_LEFT, 120);  // ELE 60 -> -60
    Shot();
    Press(BUT_UP);
    Press(BUT_LEFT);  // one servo: no mixing
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LineWith(screens[0], "ELE Mix"), "-60")) << screens[0];
    // The sign is not stored in the mix: -60 on the screen is the magnitude 60 plus bit 0 of
    // swash_invert. Both outlast the change to one servo, which shows the mixes as "None" without
    // erasing them.
    EXPECT_EQ(Model.ele_mix, 60);
    EXPECT_EQ(Model.swash_invert, 1);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "1Servo")) << screens[1];
    for (const char* mix : {"ELE Mix", "AIL Mix", "PIT Mix"})
        EXPECT_TRUE(ScreenHas(LineWith(screens[1], mix), "None")) << screens[1];
}

TEST_F(StandardTest, HoldWithoutAValueHoldsAtMinus110) {
    std::string body = HeliBody();
    // The two removed lines are 15 characters each with their newlines, hence 30. If the
    // helicopter body no longer held this text, find would return npos and replace would throw, so
    // the test could not pass by accident.
    body.replace(body.find("safetysw=GEAR1\nsafetyval=-100\n"), 30, "");
    files.Write("models/model1.ini", HeliModel(body));
    Open(HOLD);
    Shot();
    Press(BUT_RIGHT);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 4), "Off")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 6), "Off")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 6), "-110")) << screens[1];
    EXPECT_EQ(Model.limits[2].safetysw, 15 | SRC_INVERT);
    // With no value in the file, turning hold on fills in -110 along with the switch.
    EXPECT_EQ(Model.limits[2].safetyval, -110);
}

TEST_F(StandardTest, ACurvePageNeedsOneLinePerFlightMode) {
    Open(SETUP);
    // At most two of channel 3's lines are fetched and exactly those are written back, so the
    // third flight mode loses its line. The curve page must then refuse to open instead of editing
    // a line that is not there.
    Do([] {
        Mixer lines[3];
        MIXER_SetMixers(lines, MIXER_GetMixers(2, lines, 2));  // the throttle keeps two lines
    });
    Press(BUT_EXIT);  // the model menu, on "Model setup"
    Repeat(BUT_DOWN, THRO);
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 2), "Invalid model ini!")) << LastScreen();
    EXPECT_FALSE(ScreenHas(LastScreen(), "Normal")) << LastScreen();
}

TEST_F(StandardTest, TwoFlightModesLeadToHoldOnlyOnThePitchPage) {
    Open(SWITCHES);
    Repeat(BUT_LEFT, 3);  // fly mode: AIL DR
    Press(BUT_ENTER);     // applied: two lines per flight mode
    Press(BUT_EXIT);
    // Exit left the menu on the switches entry, so the same number of Ups leads back to the
    // throttle curve.
    Repeat(BUT_UP, SWITCHES - THRO);
    Press(BUT_ENTER);
    Repeat(BUT_RIGHT, 3);
    Shot();
    Press(BUT_EXIT);
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // the pitch page, in the mode the throttle page left
    Shot();
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_LEFT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(mapped_std_channels.fly_mode_sw, 13);
    Mixer* lines[4];
    // With a two-position switch the throttle has lines for Normal and Idle Up 1. The pitch has a
    // third one for hold, which is why only its page can step on to "Thr hold".
    EXPECT_EQ(STDMIX_Lines(2, lines, 4), 2);
    EXPECT_EQ(STDMIX_Lines(18, lines, 4), 3);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Idle Up 1")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "Idle Up 1")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 0), "Thr hold")) << screens[2];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[3], 0), "Idle Up 1")) << screens[3];
}

TEST_F(StandardTest, PointsBetweenTheUsersFollowTheStraightLine) {
    Open(THRO);
    Repeat(BUT_DOWN, 3);  // M: automatic
    Press(BUT_ENTER);     // now the user's
    Repeat(BUT_RIGHT, 10);
    Note([] {
        Mixer* l[4];
        STDMIX_Lines(2, l, 4);
        return l[0]->curve.points[1];
    });
    Press(BUT_ENTER);  // automatic again: back on the line
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 1u);
    // M is the middle of nine points, and ten presses raise it from 0 to 10. The second point then
    // lies a quarter of the way from -100 to 10: 110 / 4 is 27 in whole numbers, and -100 + 27 =
    // -73.
    EXPECT_EQ(ids[0], -73);
    Mixer* l[4];
    ASSERT_EQ(STDMIX_Lines(2, l, 4), 3);
    // Without the user's M the line runs from -100 to 100 again, so the automatic points return to
    // steps of 25.
    EXPECT_EQ(Points(*l[0]), (std::vector<int>{-100, -75, -50, -25, 0, 25, 50, 75, 100}));
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 8), "(0")) << LastScreen();  // disabled
}

// A curve of another kind is shown at the nine inputs and becomes a 9-point
// curve of the same shape when edited; points off the straight line stay.
TEST_F(StandardTest, AFivePointCurveIsEditedAsNinePointsOfTheSameShape) {
    std::string body = HeliBody();
    const std::string first = "[mixer]\nsrc=THR\ndest=Ch3\n" + kLinear;
    // Only the first matching line is replaced, the one later read as l[0]; the other flight modes
    // keep their straight curves.
    body.replace(body.find(first), first.size(),
                 "[mixer]\nsrc=THR\ndest=Ch3\ncurvetype=5point\npoints=-100,-20,30,65,100\n");
    files.Write("models/model1.ini", HeliModel(body));
    Open(THRO);
    Shot();
    Repeat(BUT_DOWN, 2);  // H
    Repeat(BUT_LEFT, 10);
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 12), "-60")) << screens[0];  // point 2
    // The new sixth point lies halfway between the five-point values 30 and 65. That is 47.5,
    // shown as 47.
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 14), "47")) << screens[0];   // point 6
    Mixer* l[4];
    ASSERT_EQ(STDMIX_Lines(2, l, 4), 3);
    EXPECT_EQ(l[0]->curve.type, CURVE_9POINT);
    // H drops from 100 to 90. The points between 30 and H were on a straight line, so they are
    // spread again as 45, 60 and 75. The -20 and 30 lie off the line and stay, and with them the
    // -60 and 5 halfway between their neighbours.
    EXPECT_EQ(Points(*l[0]), (std::vector<int>{-100, -60, -20, 5, 30, 45, 60, 75, 90}));
}

TEST_F(StandardTest, DualRateAndExpoEditTheLineOfEachPosition) {
    Open(DREXP);
    Press(BUT_DOWN);  // rate of "Normal"
    Repeat(BUT_LEFT, 25);
    Press(BUT_DOWN);  // its expo
    Repeat(BUT_RIGHT, 30);
    Shot();
    // Compares the drawn graph with the expected curve at 41 inputs: expo 30 on both halves first,
    // then scaled by the 75 % rate.
    Do([this] {
        auto* graph = FindObject<GuiXYGraph>(GuiType::XYGraph);
        ASSERT_TRUE(graph);
        Curve c{};
        c.type = CURVE_EXPO;
        c.points[0] = c.points[1] = 30;
        for (int x = -10000; x <= 10000; x += 500)
            EXPECT_EQ(graph->CallBack(static_cast<int16_t>(x), graph->cb_data),
                      CURVE_Evaluate(x, &c) * 75 / 100);
        // A failed ASSERT_TRUE in the lambda only leaves the lambda. This entry, counted after the
        // run, proves that the comparison was reached.
        ids.push_back(1);
    });
    Repeat(BUT_UP, 2);
    Press(BUT_RIGHT);  // ELE
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 6), "75%")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 6), "30%")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 10), "100%")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 10), "LIN")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "ELE")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 8), "Idle Up 1")) << screens[1];
    Mixer* l[4];
    ASSERT_EQ(STDMIX_Lines(16, l, 4), 3);
    EXPECT_EQ(l[0]->scalar, 75);
    EXPECT_EQ(l[0]->curve.type, CURVE_EXPO);
    EXPECT_EQ(l[0]->curve.points[1], 30);
    // The second position keeps its 100 %, so the edits went to the line of "Normal" alone.
    EXPECT_EQ(l[1]->scalar, 100);
}

}  // namespace
}  // namespace pagetest
