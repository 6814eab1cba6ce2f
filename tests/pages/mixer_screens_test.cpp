// The mixer screens through txemu-headless: a model built from an empty one
// with the buttons alone, then its channels for given inputs and the model
// file written at power-off.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/curves.h"
#include "model/mixer.h"
#include "tests/pages/mixer_test_support.h"

namespace pagetest {
namespace {

// It has no mixer sections, so the mixer lines read back at the end come from the button presses.
constexpr const char* kEmptyModel = "name=Empty\ntype=heli\n[radio]\nprotocol=None\nnum_channels=8\n";

// Points not given stay 0 through the value initialisation. The list must not be longer than the
// curve's point array, as the loop does not check.
Curve MakeCurve(CurveType type, std::initializer_list<int> points) {
    Curve c{};
    c.type = type;
    int i = 0;
    for (int p : points) c.points[i++] = static_cast<int8_t>(p);
    return c;
}

// The long wait lets the firmware start up before the first key. One more Down from here reaches
// Ch1.
void OpenMixerList(Script& s) { s("wait 4500")("press Enter")("press Enter")("press Down")("press Enter"); }

// One script does all the editing, so the steps depend on each other: every channel's keys start
// from the row where the previous channel's keys left the list. The results are then checked three
// ways: the five screens, the two channel dumps and the model file read back.
TEST(MixerScreens, AModelBuiltWithTheButtonsDrivesItsChannelsAndIsSaved) {
    FileSystemCopy files;
    UseModelAndMode1(files, kEmptyModel);
    Script s;
    OpenMixerList(s);
    // Ch1: simple, AIL at 50 %.
    s("press Down")("press Enter")("press Right")("press Down", 2)("press Right")("press Down", 2)(
        "press Left", 50)("wait 200")("screen")("press Up", 3)("press Enter");
    // Ch2: expo&DR on ELE, high rate expo 40 (curve editor), AIL DR 1 picked
    // by moving the switch, its rate unlinked and at 50 %; committed with a
    // long Enter, then Exit.
    s("press Down", 2)("press Enter")("press Right", 2)("press Down", 2)("press Right", 2)("press Down")(
        "press Enter")("press Down")("press Right", 40)("press Up", 2)("press Enter")("press Down", 5)(
        "switch AIL DR 1")("wait 300")("press Down")("press Enter")("press Down", 2)("press Left", 50)(
        "wait 200")("screen")("hold Enter")("wait 800")("release Enter")("wait 100")("press Exit");
    // Ch3: complex, THR replaced, then RUD added through a 3-point curve
    // edited point by point.
    s("press Down", 2)("press Enter")("press Right", 3)("press Down", 6)("press Right", 3)("press Up", 4)(
        "press Right")("press Down")("press Right")("press Down", 2)("press Right", 2)("press Down")(
        "press Right", 3)("press Down")("press Right", 2)("press Enter")("press Down")("press Left", 20)(
        "press Up")("press Right")("press Down")("press Right", 10)("press Up")("press Right")("press Down")(
        "press Right", 30)("wait 200")("screen")("press Up", 3)("press Enter")("press Down")("press Enter");
    // Ch4: simple RUD, then reversed with a sub-trim of -1.5 %.
    s("press Down", 2)("press Enter")("press Right")("press Down", 2)(
        "press Right", 4)("press Up")("press Enter")("press Up")("press Enter")("press Right")(
        "press Down", 8)("press Left", 15)("wait 200")("screen")("press Exit")("wait 200")("screen");
    // Editing Ch2 left AIL DR at 1, so it is put back to 0 first. The two dumps have the same
    // stick inputs and differ in this switch alone, which should change nothing but Ch2.
    s("switch AIL DR 0")("input AIL 6000")("input ELE 8000")("input THR 4000")("input RUD -3000")("wait 100")(
        "channels")("switch AIL DR 1")("wait 100")("channels")("power off");

    const RunResult r = RunHeadless(files, s.text);
    ASSERT_EQ(r.status, 0) << r.out;
    // Four editor screens and the final list. The checks below index into them, so a short run has
    // to stop here.
    ASSERT_EQ(r.screens.size(), 5u) << r.out;
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 6), "Scale")) << r.screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 6), "50")) << r.screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 8), "AIL DR1")) << r.screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 10), "EXPO 40")) << r.screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[2], 0), "3 Point")) << r.screens[2];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[2], 6), "30")) << r.screens[2];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[3], 2), "Reversed")) << r.screens[3];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[3], 18), "-1.5")) << r.screens[3];
    // The list: templates, main sources and the reversed channel.
    const std::string& list = r.screens[4];
    EXPECT_TRUE(ScreenHas(ScreenLine(list, 2), "Simple")) << list;
    EXPECT_TRUE(ScreenHas(ScreenLine(list, 4), "Expo&DR")) << list;
    EXPECT_TRUE(ScreenHas(ScreenLine(list, 6), "Complex")) << list;
    EXPECT_TRUE(ScreenHas(ScreenLine(list, 6), "THR")) << list;
    // The cut to 20 columns makes the mark count in the channel name at the left, not somewhere
    // else on the row.
    EXPECT_TRUE(ScreenHas(ScreenLine(list, 8).substr(0, 20), "!Ch4")) << list;

    // The expected outputs go through CURVE_Evaluate with the same curves, so what is tested is
    // how the mixer combines them, not the curve arithmetic.
    const Curve expo40 = MakeCurve(CURVE_EXPO, {40, 40});
    const Curve three = MakeCurve(CURVE_3POINT, {-20, 10, 30});
    const auto ch = ChannelLines(r);
    ASSERT_EQ(ch.size(), 2u) << r.out;
    // The index is both the dump and the AIL DR position it was taken at.
    for (int rate = 0; rate < 2; rate++) {
        SCOPED_TRACE(rate);
        // AIL 6000 at 50 %.
        EXPECT_EQ(ch[rate][0], 3000);
        // The base line passes the full expo value; at AIL DR 1 the second line takes over and
        // halves it.
        EXPECT_EQ(ch[rate][1], CURVE_Evaluate(8000, &expo40) * (rate ? 50 : 100) / 100);
        // THR replaces whatever was there with 4000, then the RUD curve's value is added to it.
        EXPECT_EQ(ch[rate][2], 4000 + CURVE_Evaluate(-3000, &three));
        // RUD -3000 is reversed to 3000 and the sub-trim of -1.5 %, or -150 where 100 % is 10000,
        // comes after that. Applied before the reversal it would give 3150.
        EXPECT_EQ(ch[rate][3], 3000 - 150);
    }

    // This is a reference to the global Model, so it holds what was last read into it.
    const ModelConfig& m = ReadBackModel(files);
    EXPECT_EQ(m.templates[0], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(m.templates[1], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(m.templates[2], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(m.templates[3], MIXERTEMPLATE_SIMPLE);
    const auto ch1 = LinesOf(m, 0);
    ASSERT_EQ(ch1.size(), 1u);
    EXPECT_EQ(ch1[0].src, 1);
    EXPECT_EQ(ch1[0].scalar, 50);
    const auto ch2 = LinesOf(m, 1);
    ASSERT_EQ(ch2.size(), 2u);
    EXPECT_EQ(ch2[0].src, 2);
    // No switch: this is the base line. The line after it belongs to the one rate that was given a
    // switch.
    EXPECT_EQ(ch2[0].sw, 0);
    EXPECT_EQ(ch2[0].curve.points[0], 40);
    EXPECT_EQ(ch2[1].src, 2);
    EXPECT_EQ(ch2[1].sw, 14);  // AIL DR1
    EXPECT_EQ(ch2[1].scalar, 50);
    EXPECT_EQ(ch2[1].curve.type, CURVE_EXPO);
    EXPECT_EQ(ch2[1].curve.points[0], 40);  // unlinked, the copy stays
    const auto ch3 = LinesOf(m, 2);
    ASSERT_EQ(ch3.size(), 2u);
    EXPECT_EQ(ch3[0].src, 3);
    // The flags hold more than the mux type, so the mask is needed before comparing.
    EXPECT_EQ(ch3[0].flags & MIXER_MUX_MASK, MUX_REPLACE);
    EXPECT_EQ(ch3[1].src, 4);
    EXPECT_EQ(ch3[1].flags & MIXER_MUX_MASK, MUX_ADD);
    EXPECT_EQ(ch3[1].curve.type, CURVE_3POINT);
    EXPECT_EQ(std::vector<int>(ch3[1].curve.points, ch3[1].curve.points + 3),
              (std::vector<int>{-20, 10, 30}));
    EXPECT_TRUE(m.limits[3].flags & CH_REVERSE);
    // Sub-trim is kept in tenths of a percent: 15 presses of Left give -15, shown as -1.5.
    EXPECT_EQ(m.limits[3].subtrim, -15);
    // The neighbouring channel shows that the reversal went to Ch4 alone.
    EXPECT_FALSE(m.limits[2].flags & CH_REVERSE);
}

}  // namespace
}  // namespace pagetest
