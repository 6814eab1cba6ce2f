// The mixer list, the mixer editor and the curve editor in this process: the
// buttons drive the whole firmware, the test looks at the screen and at the
// model between the steps.
#include "model/curves.h"
#include "model/mixer.h"
#include "pages/mixer/mixer_page.h"
#include "protocol/protocol.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/mixer_test_support.h"
#include "tests/support/screen_cells.h"

namespace pagetest {
namespace {

constexpr const char* kEmpty = "name=Empty\ntype=heli\n[radio]\nprotocol=None\nnum_channels=8\n";

std::vector<Mixer> LinesOf(unsigned slot) { return pagetest::LinesOf(Model, slot); }

class MixerPagesTest : public ScreenTest {
protected:
    void UseModel(const std::string& ini) { files.Write("models/model1.ini", ini); }
    // The mixer list, on its first row's name.
    void OpenList() {
        Do([] { MIXPAGE_Init(); });
        Boot();
        Press({BUT_ENTER, BUT_ENTER, BUT_DOWN, BUT_ENTER});
    }
    // From the first row: the template button of row `row`, pressed.
    void OpenEditor(int row) {
        for (int i = 0; i < 2 * row + 1; i++) Press(BUT_DOWN);
        Press(BUT_ENTER);
    }
    // In the editor, from the template selector: down to form row `row`.
    void ToFormRow(int row) {
        for (int i = 0; i < row + 2; i++) Press(BUT_DOWN);
    }
};

TEST_F(MixerPagesTest, TheListHasEveryOutputChannelAndTheTenVirtualChannels) {
    UseModel("name=Six\n[radio]\nprotocol=None\nnum_channels=6\n");
    OpenList();
    Shot();
    Press(BUT_UP);  // wraps to the last row
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    const char* const first[] = {"Ch1", "Ch2",   "Ch3",   "Ch4",   "Ch5",
                                 "Ch6", "Virt1", "Virt2", "Virt3", "Virt4"};
    for (int r = 0; r < 10; r++)
        EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2 + 2 * r), first[r])) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 24), "Virt10")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "Ch5")) << screens[1];  // 16 rows, 12 shown
}

// A count beyond the 16 channels there are (a damaged or edited model)
// must not list channels that do not exist.
TEST_F(MixerPagesTest, AChannelCountAbove16ListsSixteenChannels) {
    OpenList();
    Do([] { Model.num_channels = 40; });
    Press(BUT_EXIT);
    Press(BUT_ENTER);  // the list again
    Press(BUT_UP);
    Shot();
    ASSERT_FALSE(Run());
    const std::string& s = LastScreen();
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 2), "Ch15")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 4), "Ch16")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 6), "Virt1")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 24), "Virt10")) << s;
}

TEST_F(MixerPagesTest, NamesShowReversalTheProtocolsOrderAndTheMainSource) {
    UseModel(std::string(kEmpty) +
             "[channel3]\nreverse=1\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
             "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\ncurvetype=fixed\n");
    OpenList();
    Shot();
    Do([] { Model.protocol = PROTOCOL_DEVO; });  // its map: ELE AIL THR RUD GEAR
    Press(BUT_EXIT);
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    const std::string row3 = ScreenLine(screens[0], 6);
    EXPECT_EQ(row3.rfind(Spaced("!Ch3"), 0), 0u) << screens[0];
    EXPECT_TRUE(ScreenHas(row3, "THR")) << row3;
    // A fixed curve takes no input: no source is shown (the last column is the scrollbar's).
    EXPECT_EQ(ScreenLine(screens[0], 8).substr(34, 31), std::string(31, ' ')) << screens[0];
    EXPECT_EQ(ScreenLine(screens[1], 6).rfind(Spaced("!3-THR"), 0), 0u) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "1-ELE")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 12), "Ch6")) << screens[1];
}

TEST_F(MixerPagesTest, MovingVirtualChannel1FirstGivesChannel1TheDefaultLimit) {
    UseModel(std::string(kEmpty) +
             "[channel1]\nreverse=1\nmax=90\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
             "[virtchan1]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Virt1\n");
    OpenList();
    for (int i = 0; i < 16; i++) Press(BUT_DOWN);  // Virt1's name
    LongPress(BUT_RIGHT);
    Shot();
    Repeat(BUT_ENTER, 16);  // "Up" until it is first
    Repeat(BUT_DOWN, 4);    // "Save"
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(screens[0], "Save")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "Ch1")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "RUD")) << screens[1];
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.templates[16], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.limits[0].flags, 0);
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_TRUE(Model.limits[1].flags & CH_REVERSE);
    EXPECT_EQ(Model.limits[1].max, 90);
    ASSERT_EQ(LinesOf(0).size(), 1u);
    EXPECT_EQ(LinesOf(0)[0].src, 4);
    ASSERT_EQ(LinesOf(1).size(), 1u);
    EXPECT_EQ(LinesOf(1)[0].src, 1);
    EXPECT_TRUE(LinesOf(16).empty());
}

TEST_F(MixerPagesTest, RenamingAVirtualChannelKeepsTheNameOnlyOnDone) {
    UseModel(std::string(kEmpty) + "[virtchan2]\nname=Keep\n");
    OpenList();
    Repeat(BUT_DOWN, 16);  // Virt1's name
    Press(BUT_ENTER);
    Press({BUT_DOWN, BUT_DOWN, BUT_LEFT});  // DEL
    Hold(BUT_ENTER);
    Wait(700);
    Release(BUT_ENTER);
    Press({BUT_UP, BUT_ENTER, BUT_UP, BUT_ENTER});  // "lo"
    Press({BUT_UP, BUT_ENTER});                     // DONE
    Shot();
    Press(BUT_DOWN);
    Press(BUT_DOWN);  // Virt2's name
    Press(BUT_ENTER);
    Press({BUT_DOWN, BUT_DOWN, BUT_LEFT, BUT_ENTER});  // one letter less
    Press(BUT_EXIT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_STREQ(Model.virtname[0], "lo");
    EXPECT_STREQ(Model.virtname[1], "Keep");
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 18), "lo")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 20), "Keep")) << screens[1];
}

TEST_F(MixerPagesTest, ASimpleLineWithoutSourceStoresOnlyTheTemplate) {
    UseModel(kEmpty);
    OpenList();
    OpenEditor(1);
    Press(BUT_RIGHT);  // Simple
    Shot();
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // Save
    ASSERT_FALSE(Run());
    const std::string& s = screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 2), "None")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 4), "EXPO 0")) << s;
    EXPECT_TRUE(ScreenHas(ScreenLine(s, 6), "100")) << s;
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_TRUE(LinesOf(1).empty());
}

struct RatesCase {
    bool switch1, switch2;
    std::vector<uint8_t> switches;  // of the lines saved
};

class ExpoRatesTest : public MixerPagesTest, public ::testing::WithParamInterface<RatesCase> {};

// The rates in use are saved; a low rate without a mid rate is kept too.
TEST_P(ExpoRatesTest, SavedLinesFollowTheSwitches) {
    const RatesCase& c = GetParam();
    UseModel(kEmpty);
    OpenList();
    OpenEditor(0);
    Press({BUT_RIGHT, BUT_RIGHT});  // Expo&DR
    ToFormRow(0);
    Press(BUT_RIGHT);  // Src AIL
    Repeat(BUT_DOWN, 3);
    if (c.switch1) Repeat(BUT_RIGHT, 13);  // Switch1: AIL DR0
    Repeat(BUT_DOWN, 4);
    if (c.switch2) Repeat(BUT_RIGHT, 11);  // Switch2: ELE DR0
    Repeat(BUT_UP, 8);                     // Save
    Press(BUT_ENTER);
    ASSERT_FALSE(Run());
    const auto lines = LinesOf(0);
    ASSERT_EQ(lines.size(), c.switches.size());
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].sw, c.switches[i]) << i;
        EXPECT_EQ(lines[i].src, 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Mixer, ExpoRatesTest,
                         ::testing::Values(RatesCase{false, false, {0}}, RatesCase{true, false, {0, 13}},
                                           RatesCase{true, true, {0, 13, 11}},
                                           RatesCase{false, true, {0, 11}}));

TEST_F(MixerPagesTest, ALinkedRateFollowsTheHighRateUntilUnlinked) {
    UseModel(kEmpty);
    OpenList();
    OpenEditor(0);
    Press({BUT_RIGHT, BUT_RIGHT});
    ToFormRow(0);
    Press(BUT_RIGHT);
    Press(BUT_DOWN);
    Press(BUT_RIGHT);  // high rate: Deadband
    Repeat(BUT_DOWN, 2);
    Press(BUT_RIGHT);  // Switch1: AIL
    Shot();
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // unlink the mid rate
    Repeat(BUT_UP, 3);
    Press(BUT_RIGHT);  // high rate: 3 Point; the mid rate stays
    Shot();
    Repeat(BUT_UP, 2);
    Press(BUT_ENTER);  // Save
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 10), "Linked")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 4), "3 Point")) << screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 10), "Deadband")) << screens[1];
    const auto lines = LinesOf(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].curve.type, CURVE_3POINT);
    EXPECT_EQ(lines[1].curve.type, CURVE_DEADBAND);
}

TEST_F(MixerPagesTest, TheComplexLineCountStaysAtLeastThePageShown) {
    UseModel(kEmpty);
    OpenList();
    OpenEditor(0);
    Repeat(BUT_RIGHT, 3);  // Complex
    ToFormRow(0);
    Repeat(BUT_RIGHT, 2);  // 3 lines
    Press(BUT_DOWN);
    Repeat(BUT_RIGHT, 2);  // page 3
    Press(BUT_UP);
    Repeat(BUT_LEFT, 2);  // cannot go below 3
    Shot();
    Press(BUT_DOWN);
    Press(BUT_LEFT);  // page 2
    Press(BUT_UP);
    Press(BUT_LEFT);  // now 2 lines
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "3")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 4), "3")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "2")) << screens[1];
}

TEST_F(MixerPagesTest, AFixedCurveDisablesTheSourceAndIsSavedWithSourceOne) {
    UseModel(kEmpty);
    OpenList();
    OpenEditor(0);
    Press(BUT_RIGHT);
    ToFormRow(1);
    Press(BUT_LEFT);      // Curve: expo -> ... one step down is ABSVAL
    Repeat(BUT_LEFT, 5);  // Fixed
    Shot();
    Press(BUT_UP);
    Press(BUT_RIGHT);  // a disabled source cannot be stepped
    Press(BUT_UP);
    Press(BUT_ENTER);
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "None")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 4), "Fixed")) << screens[0];
    const auto lines = LinesOf(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].src, 1);
    EXPECT_EQ(lines[0].curve.type, CURVE_FIXED);
}

TEST_F(MixerPagesTest, APlaneCannotChooseTheCyclicTemplates) {
    UseModel("name=Plane\ntype=plane\n[radio]\nprotocol=None\nnum_channels=8\n");
    OpenList();
    OpenEditor(0);
    Repeat(BUT_RIGHT, 6);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Complex")) << LastScreen();
}

TEST_F(MixerPagesTest, ExitDiscardsEveryChangeAndALongEnterCommitsWithoutLeaving) {
    UseModel(std::string(kEmpty) + "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    OpenList();
    OpenEditor(0);
    Press(BUT_RIGHT);  // Expo&DR
    ToFormRow(0);
    Press(BUT_RIGHT);  // ELE
    Press(BUT_EXIT);
    Note([] { return Model.templates[0] * 100 + LinesOf(0)[0].src; });
    Press(BUT_ENTER);  // the list kept the row
    Press(BUT_RIGHT);
    ToFormRow(0);
    Press(BUT_RIGHT);
    LongPress(BUT_ENTER);
    Note([] { return Model.templates[0] * 100 + LinesOf(0)[0].src; });
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], MIXERTEMPLATE_SIMPLE * 100 + 1);
    EXPECT_EQ(ids[1], MIXERTEMPLATE_EXPO_DR * 100 + 2);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 2), "ELE")) << LastScreen();  // still in the editor
    EXPECT_EQ(LinesOf(0)[0].flags & MIXER_USETRIM, MIXER_USETRIM);
}

TEST_F(MixerPagesTest, ReorderingComplexLinesAddsANewAilLine) {
    UseModel(std::string(kEmpty) +
             "[channel1]\ntemplate=complex\n[mixer]\nsrc=ELE\ndest=Ch1\n[mixer]\nsrc=THR\ndest=Ch1\nmuxtype="
             "add\n");
    OpenList();
    OpenEditor(0);
    ToFormRow(1);  // Page
    LongPress(BUT_ENTER);
    Shot();
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // "Dn": Mixer 2 first
    Repeat(BUT_DOWN, 3);
    Press(BUT_ENTER);  // "+": a new line before Mixer 1
    Shot();
    Repeat(BUT_DOWN, 2);
    Press(BUT_ENTER);  // Save
    Press(BUT_DOWN);
    Press(BUT_ENTER);  // the editor's Save
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(screens[0], "Mixer 2")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[1], "New")) << screens[1];
    const auto lines = LinesOf(0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].src, 3);
    EXPECT_EQ(lines[0].flags & MIXER_MUX_MASK, MUX_ADD);
    EXPECT_EQ(lines[1].src, 1);
    EXPECT_EQ(lines[1].scalar, 0);
    EXPECT_EQ(lines[2].src, 2);
}

TEST_F(MixerPagesTest, TheTrimFlagIsOfferedOnlyForSourcesWithATrim) {
    UseModel(std::string(kEmpty) + "[trim1]\nsrc=RIGHT_H\npos=TRIMRH+\nneg=TRIMRH-\n" +
             "[channel1]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\n[mixer]\nsrc=THR\ndest=Ch1\nmuxtype="
             "add\n");
    OpenList();
    OpenEditor(0);
    ToFormRow(8);
    Shot();
    Press(BUT_ENTER);
    Shot();
    Repeat(BUT_UP, 7);
    Press(BUT_RIGHT);  // the THR line: no trim
    Shot();
    Repeat(BUT_UP, 2);
    Press(BUT_ENTER);
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    // Lines read from a file take the trim unless told otherwise.
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 18), "Trim")) << screens[0];
    EXPECT_FALSE(ScreenHas(ScreenLine(screens[0], 18), "No Trim")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 18), "No Trim")) << screens[1];
    EXPECT_EQ(ScreenLine(screens[2], 18).substr(0, 44), std::string(44, ' ')) << screens[2];
    const auto lines = LinesOf(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].flags & MIXER_USETRIM, 0);
    EXPECT_EQ(lines[1].flags & MIXER_USETRIM, MIXER_USETRIM);
}

// The complex form's output bar stands beside the graph, in character cells:
// lit from the bottom as far as the channel's output goes, and the graph
// keeps all its cells.
TEST_F(MixerPagesTest, TheOutputBarStandsBesideTheGraph) {
    UseModel(std::string(kEmpty) + "[channel1]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    OpenList();
    OpenEditor(0);
    Shot();  // aileron centred: half the bar
    Do([] { EMU_SetAnalog(1, 10000); });
    Wait(300);
    Shot();
    Do([] { EMU_SetAnalog(1, -10000); });
    Wait(300);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    using txtest::GraphicCells;
    const int lit[] = {6, 12, 0};  // rows of the 12 from the bottom
    for (int i = 0; i < 3; i++) {
        const std::string& s = screens[i];
        EXPECT_EQ(GraphicCells(s, 46, 6, 18, 12), 18 * 12) << s;  // the graph, whole
        EXPECT_EQ(GraphicCells(s, 64, 18 - lit[i], 2, lit[i]), 2 * lit[i]) << s;
        EXPECT_EQ(GraphicCells(s, 64, 6, 2, 12 - lit[i]), 0) << s;
        EXPECT_EQ(GraphicCells(s, 46, 18, 20, 8), 0) << s;  // nothing below the graph
    }
}

// The graph plots the line's response and marks the input; the complex
// bar shows what the channel would output with the edited lines.
TEST_F(MixerPagesTest, TheGraphsFollowTheWorkingLines) {
    UseModel(std::string(kEmpty) +
             "[channel1]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch1\n"
             "[channel2]\ntemplate=complex\n[mixer]\nsrc=!AIL\ndest=Ch2\nscalar=50\noffset=10\n"
             "curvetype=expo\npoints=30,-20\n[mixer]\nsrc=Ch1\ndest=Ch2\nmuxtype=add\n");
    OpenList();
    Do([] {
        EMU_SetAnalog(1, 4000);
        EMU_SetAnalog(3, -6000);
    });
    Wait(100);
    OpenEditor(1);
    Wait(300);
    Do([this] {
        auto* graph = FindObject<GuiXYGraph>(GuiType::XYGraph);
        auto* bar = FindObject<GuiBarGraph>(GuiType::BarGraph);
        ASSERT_TRUE(graph && bar);
        Curve c{};
        c.type = CURVE_EXPO;
        c.points[0] = 30;
        c.points[1] = -20;
        for (int x = -10000; x <= 10000; x += 500) {
            int32_t y = CURVE_Evaluate(-x, &c) * 50 / 100 + 1000;
            y = std::clamp(y, -12500, 12500);
            EXPECT_EQ(graph->CallBack(static_cast<int16_t>(x), graph->cb_data), y) << x;
        }
        int16_t px, py;
        ASSERT_TRUE(graph->point_cb(&px, &py, 0, graph->cb_data));
        EXPECT_EQ(px, raw[1]);
        EXPECT_EQ(py, graph->CallBack(px, graph->cb_data));
        EXPECT_FALSE(graph->point_cb(&px, &py, 1, graph->cb_data));
        // Line 1 then adds Ch1 (THR through the model's simple line).
        const int32_t expected = CURVE_Evaluate(-raw[1], &c) * 50 / 100 + 1000 + raw[3];
        EXPECT_EQ(bar->CallBack(bar->cb_data), std::clamp(expected, -10000, 10000));
        ids.push_back(1);
    });
    // A moved stick shows on the next 100 ms pass.
    Do([] { EMU_SetAnalog(1, -2000); });
    Wait(200);
    Do([this] {
        auto* graph = FindObject<GuiXYGraph>(GuiType::XYGraph);
        int16_t px, py;
        ASSERT_TRUE(graph && graph->point_cb(&px, &py, 0, graph->cb_data));
        ids.push_back(px);
    });
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], -2000);
}

TEST_F(MixerPagesTest, TheCurveEditorsGraphIsTheCurveItEdits) {
    UseModel(std::string(kEmpty) +
             "[channel1]\ntemplate=simple\n[mixer]\nsrc=!ELE\ndest=Ch1\ncurvetype=5point\npoints=-100,-20,0,"
             "40,90\n");
    OpenList();
    OpenEditor(0);
    ToFormRow(1);
    Press(BUT_ENTER);  // the curve editor, on point 1
    Press(BUT_RIGHT);  // point 2
    Press(BUT_DOWN);
    Repeat(BUT_LEFT, 30);  // -20 -> -50
    Shot();
    Do([this] {
        auto* graph = FindObject<GuiXYGraph>(GuiType::XYGraph);
        ASSERT_TRUE(graph);
        Curve c{};
        c.type = CURVE_5POINT;
        const int8_t points[] = {-100, -50, 0, 40, 90};
        for (int i = 0; i < 5; i++) c.points[i] = points[i];
        // The source is inverted: the graph is the curve mirrored.
        for (int x = -10000; x <= 10000; x += 250)
            EXPECT_EQ(graph->CallBack(static_cast<int16_t>(x), graph->cb_data), CURVE_Evaluate(-x, &c)) << x;
        for (int i = 0; i < 5; i++) {
            int16_t px, py;
            ASSERT_TRUE(graph->point_cb(&px, &py, static_cast<uint8_t>(i), graph->cb_data));
            EXPECT_EQ(px, -(-10000 + 5000 * i));
            EXPECT_EQ(py, points[i] * 100);
        }
        int16_t px, py;
        EXPECT_FALSE(graph->point_cb(&px, &py, 5, graph->cb_data));
        ids.push_back(1);
    });
    Press(BUT_EXIT);  // back without the change
    ToFormRow(1);
    Press(BUT_ENTER);
    Press(BUT_RIGHT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 6), "-50")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 6), "-20")) << screens[1];
}

}  // namespace
}  // namespace pagetest
