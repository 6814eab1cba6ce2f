// The standard-mode screens of a helicopter set up with the buttons alone
// through txemu-headless: the channels it flies with and the model it saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/curves.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "tests/pages/mixer_test_support.h"
#include "tests/pages/standard_heli.h"

namespace pagetest {
namespace {

TEST(StandardScreens, AHeliSetUpWithTheButtonsFliesAndIsSaved) {
    FileSystemCopy files;
    UseModelAndMode1(files, "name=Empty\ntype=heli\n[radio]\nprotocol=None\nnum_channels=8\n");
    fs::remove_all(files.dir() / "template");
    files.Write("template/heli9.ini", "template=Heli nine\n" + HeliBody());
    Script s;
    s("wait 4500")("press Enter", 3)("press Right", 2)("press Enter")("wait 100")("press Enter")("wait 300")(
        "press Exit");  // the template is loaded: standard mode
    // Throttle curves: M user-set at 10 in Normal; L at -80 in Idle Up 1.
    s("press Down", THRO)("press Enter")("press Down", 3)("press Enter")("press Right", 10)(
        "press Up", 3)("press Right")("press Down")("press Right", 20)("wait 200")("screen")("press Exit");
    // Pitch curves: hold off and on again (a copy of the normal line), its L at -90.
    s("press Down")("press Enter")("press Right", 3)("press Down")("press Left")("wait 200")("screen")(
        "press Right")("press Down")("press Right", 10)("press Exit");
    // Throttle hold: off, on again, held at -110.
    s("press Down")("press Enter")("press Left")("press Right")("press Down")("press Left", 10)("press Exit");
    // Gyro: 50 % in MIX0, moved to channel 7.
    s("press Down")("press Enter")("press Down")(
        "press Left", 15)("press Up")("press Right")("wait 200")("screen")("press Exit");
    // Swash: 140, elevator mix -100.
    s("press Down")("press Enter")("press Right", 2)("press Down")("hold Left")("wait 6000")("release Left")(
        "wait 200")("screen")("press Exit");
    s("switch GEAR 0")("switch FMODE 0")("switch MIX 0")("input THR -5000")("input AIL 0")("input ELE 0")(
        "wait 100")("channels")("switch FMODE 1")("wait 100")("channels")("switch GEAR 1")("wait 100")(
        "channels")("switch GEAR 0")("switch FMODE 0")("switch MIX 1")("input ELE 4000")("wait 100")(
        "channels")("power off");

    const RunResult r = RunHeadless(files, s.text);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 4u) << r.out;
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 0), "Idle Up 1")) << r.screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 0), "Thr hold")) << r.screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 0), "Off")) << r.screens[1];
    EXPECT_FALSE(ScreenHas(r.screens[1], "-100")) << r.screens[1];  // no points while hold is off
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[2], 4), "AUX2/Ch7")) << r.screens[2];
    EXPECT_TRUE(ScreenHas(LineWith(r.screens[3], "ELE Mix"), "-100")) << r.screens[3];

    // Channels: 1 and 2 and 6 the 140 swash outputs (pitch at 60 %, the
    // elevator inverted at 100 %), 3 the throttle curve of the flight mode or
    // the hold value, 7 the gyro gain.
    const auto ch = ChannelLines(r);
    ASSERT_EQ(ch.size(), 4u) << r.out;
    const int pitch = -5000 * 60 / 100;  // pitch curve at -50 %
    EXPECT_EQ((std::vector<int>{ch[0][0], ch[0][1], ch[0][2], ch[0][5]}),
              (std::vector<int>{pitch, pitch, -4500, pitch}));
    EXPECT_EQ(ch[1][2], -3500);
    EXPECT_EQ(ch[2][2], -11000);
    EXPECT_EQ(ch[2][0], -4300 * 60 / 100);  // the hold pitch curve: L -90, filled in
    const int e = -4000;                    // elevator inverted
    EXPECT_EQ(ch[3][1], pitch - e);
    EXPECT_EQ(ch[3][0], pitch + e);
    EXPECT_EQ(ch[3][5], pitch + e);
    EXPECT_EQ(ch[3][6], 5000);

    const ModelConfig& m = ReadBackModel(files);
    EXPECT_EQ(m.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(m.swash_type, SWASH_TYPE_140);
    EXPECT_EQ(m.ele_mix, 100);
    EXPECT_EQ(m.swash_invert, 1);
    EXPECT_EQ(m.limits[2].safetysw, 15 | SRC_INVERT);  // !GEAR0
    EXPECT_EQ(m.limits[2].safetyval, -110);
    const auto thr = LinesOf(m, 2);
    ASSERT_EQ(thr.size(), 3u);
    EXPECT_EQ(Points(thr[0]), (std::vector<int>{-100, -73, -45, -18, 10, 32, 55, 77, 100}));
    EXPECT_EQ(Points(thr[1]), (std::vector<int>{-80, -58, -35, -13, 10, 32, 55, 77, 100}));
    EXPECT_EQ(thr[1].sw, 21);  // FMODE1
    const auto pit = LinesOf(m, 18);
    ASSERT_EQ(pit.size(), 4u);
    EXPECT_EQ(pit[3].sw, 15 | SRC_INVERT);
    EXPECT_EQ(Points(pit[3]), (std::vector<int>{-90, -67, -43, -19, 5, 28, 52, 76, 100}));
    const auto gyro = LinesOf(m, 6);
    ASSERT_EQ(gyro.size(), 3u);
    EXPECT_EQ(gyro[0].scalar, 0);
    EXPECT_EQ(gyro[1].scalar, 50);
    EXPECT_TRUE(LinesOf(m, 4).empty());
    EXPECT_EQ(m.templates[6], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(m.templates[4], MIXERTEMPLATE_NONE);
}

}  // namespace
}  // namespace pagetest
