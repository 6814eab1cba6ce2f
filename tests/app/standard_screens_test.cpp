// The standard-mode screens of a helicopter: set up with the buttons alone
// through txemu-headless (channels and the saved model checked), and the
// screens' rules in this process.
#include <algorithm>

#include "model/curves.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "pages/standard/std_common.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/mixer_test_support.h"

namespace pagetest {
namespace {

const std::string kLinear = "curvetype=9point\npoints=-100,-75,-50,-25,0,25,50,75,100\n";

std::string Line(const std::string& src, const std::string& dest, const std::string& sw,
                 const std::string& extra) {
    return "[mixer]\nsrc=" + src + "\ndest=" + dest + "\n" + (sw.empty() ? "" : "switch=" + sw + "\n") +
           extra;
}

std::string FlightModes(const std::string& src, const std::string& dest, const std::string& extra) {
    return Line(src, dest, "", extra) + Line(src, dest, "FMODE1", extra) + Line(src, dest, "FMODE2", extra);
}

// A standard-mode heli: one line per flight mode on every function, gyro
// gains per MIX position, a pitch hold line on GEAR, 9-point straight curves.
std::string HeliBody(int throttle_lines = 3) {
    std::string throttle = Line("THR", "Ch3", "", kLinear);
    if (throttle_lines > 1) throttle += Line("THR", "Ch3", "FMODE1", kLinear);
    if (throttle_lines > 2) throttle += Line("THR", "Ch3", "FMODE2", kLinear);
    return "type=heli\nmixermode=Standard\n"
           "[channel1]\ntemplate=cyclic2\n[channel2]\ntemplate=cyclic1\n"
           "[channel3]\nsafetysw=GEAR1\nsafetyval=-100\ntemplate=complex\n" +
           throttle + "[channel4]\ntemplate=expo_dr\n" + FlightModes("RUD", "Ch4", "") +
           "[channel5]\ntemplate=complex\n" + Line("MIX0", "Ch5", "", "scalar=30\ncurvetype=fixed\n") +
           Line("MIX0", "Ch5", "MIX1", "scalar=50\ncurvetype=fixed\n") +
           Line("MIX0", "Ch5", "MIX2", "scalar=70\ncurvetype=fixed\n") +
           "[channel6]\ntemplate=cyclic3\n"
           "[virtchan1]\ntemplate=expo_dr\n" +
           FlightModes("AIL", "Virt1", "") + "[virtchan2]\ntemplate=expo_dr\n" +
           FlightModes("ELE", "Virt2", "") + "[virtchan3]\ntemplate=complex\n" +
           FlightModes("THR", "Virt3", kLinear) + Line("THR", "Virt3", "!GEAR0", kLinear) +
           "[swash]\ntype=120\n";
}

std::string HeliModel(const std::string& body) {
    return "name=Heli\n" + body + "[radio]\nprotocol=None\nnum_channels=8\n";
}

// The screen line that shows `label` (rows at odd positions show on the
// even row above).
std::string LineWith(const std::string& screen, const std::string& label) {
    for (int y = 0; y < 26; y++)
        if (ScreenHas(ScreenLine(screen, y), label)) return ScreenLine(screen, y);
    return "";
}

std::vector<int> Points(const Mixer& m) { return std::vector<int>(m.curve.points, m.curve.points + 9); }

// Model menu rows in standard mode.
enum MenuRow { SETUP, REVERSE, DREXP, SUBTRIM, TRAVEL, THRO, PITCH, HOLD, GYRO, SWASH, FAILSAFE, SWITCHES };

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

// ---- in this process ------------------------------------------------------------------

class StandardTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        files.Write("models/model1.ini", HeliModel(HeliBody()));
    }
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
    Repeat(BUT_DOWN, SUBTRIM - REVERSE);
    Press(BUT_ENTER);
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
    Note([] { return Model.limits[0].max * 1000 + Model.limits[0].servoscale_neg; });
    Repeat(BUT_RIGHT, 40);
    Note([] { return Model.limits[0].max; });
    Press(BUT_UP);         // "down"
    Repeat(BUT_LEFT, 60);  // -100 -> -160: the same as up
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 150 * 1000 + 100);  // up 120: max stays 150, down keeps 100
    EXPECT_EQ(ids[1], 160);
    EXPECT_EQ(Model.limits[0].servoscale, 160);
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
    EXPECT_EQ(Model.ele_mix, 60);
    EXPECT_EQ(Model.swash_invert, 1);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "1Servo")) << screens[1];
    for (const char* mix : {"ELE Mix", "AIL Mix", "PIT Mix"})
        EXPECT_TRUE(ScreenHas(LineWith(screens[1], mix), "None")) << screens[1];
}

TEST_F(StandardTest, HoldWithoutAValueHoldsAtMinus110) {
    std::string body = HeliBody();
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
    EXPECT_EQ(Model.limits[2].safetyval, -110);
}

TEST_F(StandardTest, ACurvePageNeedsOneLinePerFlightMode) {
    Open(SETUP);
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
    EXPECT_EQ(ids[0], -73);
    Mixer* l[4];
    ASSERT_EQ(STDMIX_Lines(2, l, 4), 3);
    EXPECT_EQ(Points(*l[0]), (std::vector<int>{-100, -75, -50, -25, 0, 25, 50, 75, 100}));
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 8), "(0")) << LastScreen();  // disabled
}

// A curve of another kind is shown at the nine inputs and becomes a 9-point
// curve of the same shape when edited; points off the straight line stay.
TEST_F(StandardTest, AFivePointCurveIsEditedAsNinePointsOfTheSameShape) {
    std::string body = HeliBody();
    const std::string first = "[mixer]\nsrc=THR\ndest=Ch3\n" + kLinear;
    body.replace(body.find(first), first.size(),
                 "[mixer]\nsrc=THR\ndest=Ch3\ncurvetype=5point\npoints=-100,-20,30,65,100\n");
    files.Write("models/model1.ini", HeliModel(body));
    Open(THRO);
    Shot();
    Repeat(BUT_DOWN, 2);  // H
    Repeat(BUT_LEFT, 10);
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 12), "-60")) << screens[0];  // point 2
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 14), "47")) << screens[0];   // point 6
    Mixer* l[4];
    ASSERT_EQ(STDMIX_Lines(2, l, 4), 3);
    EXPECT_EQ(l[0]->curve.type, CURVE_9POINT);
    EXPECT_EQ(Points(*l[0]), (std::vector<int>{-100, -60, -20, 5, 30, 45, 60, 75, 90}));
}

TEST_F(StandardTest, DualRateAndExpoEditTheLineOfEachPosition) {
    Open(DREXP);
    Press(BUT_DOWN);  // rate of "Normal"
    Repeat(BUT_LEFT, 25);
    Press(BUT_DOWN);  // its expo
    Repeat(BUT_RIGHT, 30);
    Shot();
    Do([this] {
        auto* graph = FindObject<GuiXYGraph>(GuiType::XYGraph);
        ASSERT_TRUE(graph);
        Curve c{};
        c.type = CURVE_EXPO;
        c.points[0] = c.points[1] = 30;
        for (int x = -10000; x <= 10000; x += 500)
            EXPECT_EQ(graph->CallBack(static_cast<int16_t>(x), graph->cb_data),
                      CURVE_Evaluate(x, &c) * 75 / 100);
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
    EXPECT_EQ(l[1]->scalar, 100);
}

}  // namespace
}  // namespace pagetest
