// The channel limits editor in this process: edits reach the model and the
// output on the next 100 ms pass, Revert brings the limit back, and Exit
// never loses an edit.
#include "hal/clock.h"
#include "model/mixer.h"
#include "pages/mixer/mixer_page.h"
#include "pages/pages.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/mixer_test_support.h"

namespace pagetest {
namespace {

// Channel 1 mixes AIL at scalar 125, so full stick goes past 100 percent and a limit of -100 has
// something to cut. The failsafe line gives the tests a nonzero value and an enabled flag to start
// from.
constexpr const char* kModel =
    "name=Limits\ntype=heli\n[radio]\nprotocol=None\nnum_channels=8\n"
    "[channel1]\nfailsafe=30\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\nscalar=125\n";

enum Row { REVERSE, FAILSAFE, SAFETY, SAFEVAL, MIN, MAX, SCALE_NEG, SCALE_POS, SUBTRIM, SPEED };

std::string RowText(const std::string& screen, Row row) { return ScreenLine(screen, 2 + 2 * row); }

class LimitsTest : public ScreenTest {
protected:
    // The file has to be there before Boot, which OpenLimits queues.
    void SetUp() override {
        ScreenTest::SetUp();
        files.Write("models/model1.ini", kModel);
    }
    // The limits editor of channel 1, on "Reverse".
    void OpenLimits() {
        Do([] { MIXPAGE_Init(); });
        Boot();
        Press({BUT_ENTER, BUT_ENTER, BUT_DOWN, BUT_ENTER});
        Press(BUT_ENTER);
    }
    // Counts from "Reverse", so it is right only straight after OpenLimits; later moves in a test
    // are relative presses.
    void To(Row row) { Repeat(BUT_DOWN, row); }
};

TEST_F(LimitsTest, AMinimumLimitStopsTheOutputAtOnce) {
    OpenLimits();
    Do([] { EMU_SetAnalog(1, -10000); });
    Wait(100);
    // Full left stick at scalar 125: -10000 * 125 / 100 = -12500, still inside the default minimum
    // of -150.
    Note([] { return Channels[0]; });
    To(MIN);
    Repeat(BUT_RIGHT, 50);  // -150 -> -100
    // Longer than one 100 ms pass, so the new limit is stored and the output recomputed before the
    // note.
    Wait(110);
    Note([] { return Channels[0]; });
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], -12500);
    EXPECT_EQ(ids[1], -10000);
    // The minimum is stored as a positive magnitude, though the form shows it negative.
    EXPECT_EQ(Model.limits[0].min, 100);
    EXPECT_TRUE(ScreenHas(RowText(LastScreen(), MIN), "-100")) << LastScreen();
}

TEST_F(LimitsTest, FailSafeOffKeepsItsValue) {
    OpenLimits();
    To(FAILSAFE);
    Shot();
    Press(BUT_ENTER);
    Shot();
    // Packs two values in one number: 30 means no flag set and failsafe still 30; any flag left on
    // would add at least 1000.
    Note([] { return Model.limits[0].flags * 1000 + Model.limits[0].failsafe; });
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(RowText(screens[0], FAILSAFE), "30")) << screens[0];
    EXPECT_TRUE(ScreenHas(RowText(screens[1], FAILSAFE), "Off")) << screens[1];
    EXPECT_EQ(ids[0], 30);  // flag cleared, value kept
    EXPECT_TRUE(ScreenHas(RowText(screens[2], FAILSAFE), "30")) << screens[2];
    EXPECT_TRUE(Model.limits[0].flags & CH_FAILSAFE_EN);
}

TEST_F(LimitsTest, TheSafetyValueNeedsASafetySwitch) {
    OpenLimits();
    To(SAFEVAL);
    // Had this press counted, the value would show 1 in the first screen and 4 after the three
    // steps below.
    Press(BUT_RIGHT);  // disabled: nothing
    Press(BUT_UP);
    Press(BUT_RIGHT);  // Safety: AIL
    Shot();
    Press(BUT_DOWN);
    Repeat(BUT_RIGHT, 3);
    Shot();
    Press(BUT_UP);
    // Taking the switch away also drops the value entered: 3 goes back to 0 on the screen and in
    // the model.
    Press(BUT_LEFT);  // no switch again
    Shot();
    Wait(100);
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(RowText(screens[0], SAFETY), "AIL")) << screens[0];
    EXPECT_TRUE(ScreenHas(RowText(screens[0], SAFEVAL), "0")) << screens[0];
    EXPECT_TRUE(ScreenHas(RowText(screens[1], SAFEVAL), "3")) << screens[1];
    EXPECT_TRUE(ScreenHas(RowText(screens[2], SAFETY), "None")) << screens[2];
    EXPECT_TRUE(ScreenHas(RowText(screens[2], SAFEVAL), "0")) << screens[2];
    EXPECT_EQ(Model.limits[0].safetysw, 0);
    EXPECT_EQ(Model.limits[0].safetyval, 0);
}

TEST_F(LimitsTest, TheNegativeScaleFollowsThePositiveOneUntilSetApart) {
    OpenLimits();
    To(SCALE_NEG);
    Press(BUT_RIGHT);
    Wait(100);
    Note([] { return Model.limits[0].servoscale_neg; });
    // From 101 back to 100, the positive scale's value. That is stored as 0, which means "follow",
    // so the two steps on the positive scale below move both rows to 102 while the stored negative
    // scale stays 0.
    Press(BUT_LEFT);  // back to the positive scale's value: follows it
    Wait(100);
    Note([] { return Model.limits[0].servoscale_neg; });
    Press(BUT_DOWN);
    Repeat(BUT_RIGHT, 2);
    Shot();
    Wait(100);
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 101);
    EXPECT_EQ(ids[1], 0);
    EXPECT_TRUE(ScreenHas(RowText(LastScreen(), SCALE_NEG), "102")) << LastScreen();
    EXPECT_EQ(Model.limits[0].servoscale, 102);
    EXPECT_EQ(Model.limits[0].servoscale_neg, 0);
}

TEST_F(LimitsTest, RevertRestoresEveryField) {
    OpenLimits();
    Press(BUT_RIGHT);  // reversed
    Repeat(BUT_DOWN, 2);
    Press(BUT_RIGHT);  // safety AIL
    Press(BUT_ENTER);  // inverted
    Repeat(BUT_DOWN, 7);
    Repeat(BUT_RIGHT, 4);  // speed 4
    Wait(100);
    Note([] { return Model.limits[0].flags * 1000 + Model.limits[0].safetysw; });
    // From "Speed", row 9, nine presses reach "Reverse" and the tenth the button above it.
    Repeat(BUT_UP, 10);  // "Revert"
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], (CH_REVERSE | CH_FAILSAFE_EN) * 1000 + (1 | SRC_INVERT));
    // Revert goes back to the limit as loaded, not to a blank one, so the failsafe flag from the
    // model file stays set.
    EXPECT_EQ(Model.limits[0].flags, CH_FAILSAFE_EN);
    EXPECT_EQ(Model.limits[0].safetysw, 0);
    EXPECT_EQ(Model.limits[0].speed, 0);
    EXPECT_TRUE(ScreenHas(RowText(LastScreen(), REVERSE), "Normal")) << LastScreen();
    EXPECT_TRUE(ScreenHas(RowText(LastScreen(), SAFETY), "None")) << LastScreen();
}

// An edit made just before Exit, before the 100 ms pass stored it, still
// reaches the model.
TEST_F(LimitsTest, ExitRightAfterAnEditKeepsIt) {
    OpenLimits();
    // The first edit shows when the 100 ms pass runs; the second is made
    // just after one and left at once.
    struct Phase {
        int state = 0;
        uint32_t at = 0;
    };
    // Shared by the 600 queued steps below; a Phase captured by value would start each step at
    // state 0 again.
    auto phase = std::make_shared<Phase>();
    // EMU_SetButton takes an index one below the BUT_ constant.
    const int right = BUT_RIGHT - 1, left = BUT_LEFT - 1, exit = BUT_EXIT - 1;
    Do([right] { EMU_SetButton(right, true); }, 100);
    Do([right] { EMU_SetButton(right, false); }, 0);
    // The number of polls is bounded, so a phase that never comes ends in a state below 5 and
    // fails the check after Run.
    for (int i = 0; i < 600; i++) {
        Do(
            [this, phase, left, exit] {
                Phase& p = *phase;
                const uint32_t now = CLOCK_getms();
                switch (p.state) {
                    case 0:  // waiting for the pass that stores the first edit
                        // The flag turning up in the model marks the moment of a pass, and the
                        // later phases are timed from it.
                        if (Model.limits[0].flags & CH_REVERSE) p.state = 1, p.at = now;
                        break;
                    case 1:
                        // Counting from the pass just seen, Left goes down at 105 ms and up at
                        // 205, just after the pass at 200. Exit then goes down at 215 and up at
                        // 235, well ahead of the pass at 300.
                        if (now - p.at >= 105) p.state = 2, p.at = now, EMU_SetButton(left, true);
                        break;
                    case 2:
                        if (now - p.at >= 100) p.state = 3, p.at = now, EMU_SetButton(left, false);
                        break;
                    case 3:
                        if (now - p.at >= 10) {
                            p.state = 4, p.at = now;
                            // Taken before Exit is pressed: without proof that the edit is still
                            // pending, the last check could pass on the 100 ms pass alone.
                            ids.push_back(Model.limits[0].flags & CH_REVERSE);  // not stored yet
                            EMU_SetButton(exit, true);
                        }
                        break;
                    case 4:
                        if (now - p.at >= 20) {
                            // State 5 falls to the default case, so the polls left over do
                            // nothing.
                            p.state = 5;
                            EMU_SetButton(exit, false);
                            ids.push_back(PAGE_GetModal());
                            ids.push_back(Model.limits[0].flags & CH_REVERSE);
                        }
                        break;
                    default: break;
                }
            },
            1);
    }
    ASSERT_FALSE(Run());
    ASSERT_EQ(phase->state, 5);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], CH_REVERSE);  // the pass had not come yet
    EXPECT_EQ(ids[1], 0);           // back on the list
    EXPECT_EQ(ids[2], 0);
}

}  // namespace
}  // namespace pagetest
