// Source names, switches, the selection helpers and the change detector.
#include "model/sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/model/model_fixture.h"

namespace {

class Sources : public ModelTest {};

// Each row checks one source number against three namings: the name shown, which prefers the
// model's own name for a virtual channel, the stored name, which keeps VirtN, and the short name,
// which drops a switch's position digit.
TEST_F(Sources, Names) {
    // virtname counts from 0, so entry 1 belongs to Virt2, source VIRT1 + 1.
    std::strcpy(Model.virtname[1], "Pitch");
    // Nine letters and the terminator make the 10 bytes copied.
    std::memcpy(Model.virtname[2], "NineChars", 10);
    std::memset(Model.virtname[3], 'x', 10);  // no terminator: at most 9 are shown
    const struct {
        unsigned src;
        const char* shown;
        const char* stored;
        const char* abbrev;
    } cases[] = {
        {0, "None", "None", "None"},
        {INV(0), "!None", "!None", "!None"},
        {AIL, "AIL", "AIL", "AIL"},
        {INV(THR), "!THR", "!THR", "!THR"},
        {AUX7, "AUX7", "AUX7", "AUX7"},
        {RUD_DR0, "RUD DR0", "RUD DR0", "RUD DR"},
        {MIX1, "MIX1", "MIX1", "MIX"},
        {INV(FMODE2), "!FMODE2", "!FMODE2", "!FMODE"},
        {CH1, "Ch1", "Ch1", "Ch1"},
        {CH1 + 15, "Ch16", "Ch16", "Ch16"},
        {VIRT1, "Virt1", "Virt1", "Virt1"},
        {VIRT1 + 1, "Pitch", "Virt2", "Pitch"},
        {INV(VIRT1 + 1), "!Pitch", "!Virt2", "!Pitch"},
        {VIRT1 + 2, "NineChars", "Virt3", "NineChars"},
        {VIRT1 + 3, "xxxxxxxxx", "Virt4", "xxxxxxxxx"},
        {VIRT1 + 9, "Virt10", "Virt10", "Virt10"},
        {PPM1, "PPM1", "PPM1", "PPM1"},
        {PPM1 + 7, "PPM8", "PPM8", "PPM8"},
        {57, "None", "None", "None"},
        {127, "None", "None", "None"},
    };
    // The calls share this buffer, so each result is compared before the next call can overwrite
    // it.
    char buf[24];
    for (const auto& c : cases) {
        EXPECT_STREQ(INPUT_SourceName(buf, c.src), c.shown) << c.src;
        EXPECT_STREQ(INPUT_SourceNameReal(buf, c.src), c.stored) << c.src;
        EXPECT_STREQ(INPUT_SourceNameAbbrevSwitch(buf, c.src), c.abbrev) << c.src;
    }
    // Both rules at once: the model's name "Pitch" is ignored here, and GEAR1 below loses its
    // digit.
    EXPECT_STREQ(INPUT_SourceNameAbbrevSwitchReal(buf, VIRT1 + 1), "Virt2");
    EXPECT_STREQ(INPUT_SourceNameAbbrevSwitchReal(buf, GEAR1), "GEAR");
}

TEST_F(Sources, ButtonStickAndAliasNames) {
    const char* buttons[] = {"None",    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+",
                             "TRIMRH-", "TRIMRH+", "TRIM_L-", "TRIM_L+", "TRIM_R-", "TRIM_R+", "Left",
                             "Right",   "Down",    "Up",      "Enter",   "Exit"};
    for (unsigned i = 0; i < 19; i++) EXPECT_STREQ(INPUT_ButtonName(i), buttons[i]);
    // Numbers past the last button give an empty string, not a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(INPUT_ButtonName(19), "");
    EXPECT_STREQ(INPUT_ButtonName(255), "");
    EXPECT_STREQ(tx_stick_names[0], "RIGHT_H");
    EXPECT_STREQ(tx_stick_names[3], "LEFT_H");

    std::vector<std::pair<std::string, unsigned>> aliases;
    unsigned src = 0;
    // The call fills src along with the name, and a null name ends the walk.
    for (unsigned i = 0; const char* name = INPUT_MapSourceName(i, &src); i++)
        aliases.emplace_back(name, src);
    const std::vector<std::pair<std::string, unsigned>> expected = {
        {"DR", 14}, {"AIL DR", 14}, {"RUD DR", 10}, {"ELE DR", 12}, {"GEAR", 16}, {"DR0", 13}, {"DR1", 14}};
    // The order counts too. A switch name without a position stands for position 1, so "GEAR" is
    // GEAR1 (16), and plain "DR" means the aileron switch.
    EXPECT_EQ(aliases, expected);
}

TEST_F(Sources, Switches) {
    const struct {
        unsigned src;
        // Positions count from 0. A source that is no switch has position -1, count 0 and itself
        // as first; an inverted switch keeps its inversion in first.
        int pos;
        int count;
        int first;
    } cases[] = {
        {AIL, -1, 0, AIL},        {AUX7, -1, 0, AUX7},  {RUD_DR0, 0, 2, RUD_DR0},
        {RUD_DR1, 1, 2, RUD_DR0}, {GEAR1, 1, 2, GEAR0}, {MIX0, 0, 3, MIX0},
        {MIX1, 1, 3, MIX0},       {MIX2, 2, 3, MIX0},   {FMODE0, 0, 3, FMODE0},
        {FMODE2, 2, 3, FMODE0},   {CH1, -1, 0, CH1},    {INV(MIX1), 1, 3, INV(MIX0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(INPUT_SwitchPos(c.src), c.pos) << c.src;
        EXPECT_EQ(INPUT_NumSwitchPos(c.src), c.count) << c.src;
        EXPECT_EQ(INPUT_GetFirstSwitch(c.src), c.first) << c.src;
    }
    // an absent third position makes MIX a two-position switch
    Transmitter.ignore_src = 1u << MIX2;
    // ignore_src has one bit per source number. It is set after the table because the MIX rows
    // there expect three positions.
    EXPECT_EQ(INPUT_NumSwitchPos(MIX0), 2);
}

TEST_F(Sources, SelectSource) {
    const struct {
        uint8_t src;
        int dir;
        uint8_t result;
        bool changed;
    } cases[] = {
        {0, 1, 1, true},  {AIL, -1, 0, true},        {0, -1, 0, false}, {56, 1, 56, false}, {8, 1, 9, true},
        {9, 1, 10, true}, {INV(3), 1, INV(4), true}, {5, 0, 5, false},  {5, 2, 6, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool changed = !c.changed;
        EXPECT_EQ(INPUT_SelectSource(c.src, c.dir, &changed), c.result) << int(c.src) << " " << c.dir;
        EXPECT_EQ(changed, c.changed) << int(c.src) << " " << c.dir;
    }
    // absent inputs are stepped over, in the direction of the step
    Transmitter.ignore_src = (1u << 5) | (1u << 6);
    bool changed = false;
    // Sources 5 and 6 are masked out, so one step up from 4 lands on 7.
    EXPECT_EQ(INPUT_SelectSource(4, 1, &changed), 7);
    EXPECT_EQ(INPUT_SelectSource(7, -1, &changed), 4);
}

TEST_F(Sources, SelectAbbrevSourceOffersEachSwitchOnce) {
    std::vector<int> up;
    uint8_t s = AUX7;
    // Each result is the start of the next step, so the list is one continuous walk.
    for (int i = 0; i < 8; i++) up.push_back(s = INPUT_SelectAbbrevSource(s, 1));
    EXPECT_EQ(up, (std::vector<int>{RUD_DR0, ELE_DR0, AIL_DR0, GEAR0, MIX0, FMODE0, CH1, CH1 + 1}));
    std::vector<int> down;
    s = CH1;
    for (int i = 0; i < 7; i++) down.push_back(s = INPUT_SelectAbbrevSource(s, -1));
    // Going down from CH1 (23) also lands on FMODE0 (20), a switch's first position, and not on
    // its nearest one, FMODE2 (22).
    EXPECT_EQ(down, (std::vector<int>{FMODE0, MIX0, GEAR0, AIL_DR0, ELE_DR0, RUD_DR0, AUX7}));
    EXPECT_EQ(INPUT_SelectAbbrevSource(INV(MIX0), 1), INV(FMODE0));
    EXPECT_EQ(INPUT_SelectAbbrevSource(MIX0, 0), MIX0);
    EXPECT_EQ(INPUT_GetAbbrevSource(MIX0, MIX0, 1), MIX0);
    EXPECT_EQ(INPUT_GetAbbrevSource(1, 0, -1), 0);
}

TEST_F(Sources, SelectInputKeepsTheInversion) {
    bool changed = false;
    // The number comes from the second argument, the inversion from the first.
    EXPECT_EQ(INPUT_SelectInput(INV(AIL), THR, &changed), INV(THR));
    EXPECT_TRUE(changed);
    EXPECT_EQ(INPUT_SelectInput(THR, THR, &changed), THR);
    EXPECT_FALSE(changed);
}

// Held outside the fixture because the handler is a plain function with no context argument. It
// outlives a single test, so SetUp empties it.
std::vector<std::pair<int, int>> changes;
void record_change(int input, int value) { changes.emplace_back(input, value); }

class ChangeDetector : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        INPUT_SetChangeHandler(record_change);
        INPUT_CheckChanges();  // takes in the switches that are on at start
        changes.clear();
    }
    void TearDown() override {
        INPUT_SetChangeHandler(nullptr);
        ModelTest::TearDown();
    }
};

TEST_F(ChangeDetector, AStickMustMoveAboutFortyFivePercent) {
    EMU_SetAnalog(1, 4480);  // 35 steps of 128: not more than 35
    // This call must not move the reference value: measured from 4480, the next reading would be
    // only one step away and go unreported.
    INPUT_CheckChanges();
    EXPECT_TRUE(changes.empty());
    EMU_SetAnalog(1, 4608);  // 36 steps
    INPUT_CheckChanges();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 4608}}));
    INPUT_CheckChanges();
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ChangeDetector, SlowDriftIsReportedOnceFarEnough) {
    for (int v = 0; v <= 6000; v += 200) {
        EMU_SetAnalog(2, -v);
        INPUT_CheckChanges();
    }
    // 4400 is still short of the 4480 limit and 4600 is past it. The report makes 4600 the new
    // reference, and the remaining 1400 up to 6000 is too little for a second one.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 2);
    EXPECT_EQ(changes[0].second, -4600);
}

TEST_F(ChangeDetector, FirstChangeWinsAndStickModeNamesTheFunction) {
    Transmitter.mode = 2;
    EMU_SetAnalog(2, 9000);
    EMU_SetAnalog(3, 9000);
    INPUT_CheckChanges();
    // hardware input 2 carries THR in mode 2; input 3 is reported next time
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 9000}}));
    // One call reports one change. The stick passed over keeps its old reference, so it is still
    // pending and comes out now, as ELE (2).
    INPUT_CheckChanges();
    EXPECT_EQ(changes.back(), (std::pair<int, int>{2, 9000}));
}

TEST_F(ChangeDetector, SwitchPositionComingOn) {
    EMU_SetSwitch(EmuSwitch::FMODE, 2);
    INPUT_CheckChanges();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{FMODE2, 10000}}));
    INPUT_CheckChanges();
    EXPECT_EQ(changes.size(), 1u);
    // two switches at once: the lower number first, the other is taken in too
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    EMU_SetSwitch(EmuSwitch::FMODE, 0);
    // GEAR1 (16) and FMODE0 (20) both come on. Unlike a second stick, the losing switch is not
    // reported later, so the count below stays at 2.
    INPUT_CheckChanges();
    EXPECT_EQ(changes.back(), (std::pair<int, int>{GEAR1, 10000}));
    INPUT_CheckChanges();
    EXPECT_EQ(changes.size(), 2u);
    // a stick change in the same call wins over a switch
    EMU_SetSwitch(EmuSwitch::GEAR, 0);
    EMU_SetAnalog(8, -9000);
    INPUT_CheckChanges();
    EXPECT_EQ(changes.back(), (std::pair<int, int>{AUX7, -9000}));
    // GEAR0 came on in the call the stick won, and was taken in silently, so nothing is left to
    // report.
    INPUT_CheckChanges();
    EXPECT_EQ(changes.size(), 3u);
}

}  // namespace
