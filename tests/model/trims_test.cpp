// Trims: steps by press and long press, the stop at centre and at the ends,
// the tones, switch-like trims and the button chain.
#include <gtest/gtest.h>

#include <vector>

#include "core/buttons.h"
#include "model/mixer.h"
#include "tests/model/model_fixture.h"

namespace {

// Button numbers count from 1, as 0 in a trim means no button. CHAN_ButtonMask turns them into
// masks, and the emulator's own index is one lower.
constexpr uint8_t POS = BUT_TRIM_RH_POS, NEG = BUT_TRIM_RH_NEG;

std::vector<unsigned> tones;
// Keeps the pitch only; the other two arguments are dropped.
void record_tone(unsigned frequency, unsigned, unsigned) { tones.push_back(frequency); }

// One button event on trim 1 and the value it leaves.
struct TrimEvent {
    const char* what;
    // Either a step size or one of the TRIM_ kinds, which make the trim act as a switch.
    uint8_t step;
    // Stored units, not per cent: what one unit is worth depends on the step.
    int8_t start;
    uint8_t button;
    uint8_t flags;
    int8_t expected;
};

class Trims : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        HEADLESS_Advance(1000);  // well past the start of the tone spacing
        tones.clear();
        MIXER_SetToneOutput(record_tone);
        // With no switch assigned, value slot 0 is the one in use, which is why the tests read and
        // write value[0].
        Model.trims[0] = Trim{1, POS, NEG, 1, 0, {0}};
    }
    static void event(uint8_t button, uint8_t flags) {
        // Goes straight to the trim handler, without the button chain, so a test can send a flag
        // combination without the timing that would lead to it.
        MIXER_UpdateTrim(CHAN_ButtonMask(button), flags, nullptr);
    }
    static void check(const TrimEvent& c);
};

void Trims::check(const TrimEvent& c) {
    // Step and value are written afresh, so no case depends on what the previous one left.
    Model.trims[0].step = c.step;
    Model.trims[0].value[0] = c.start;
    event(c.button, c.flags);
    EXPECT_EQ(Model.trims[0].value[0], c.expected) << c.what;
}

TEST_F(Trims, Steps) {
    const TrimEvent cases[] = {
        {"step 1 press", 1, 0, POS, BUTTON_PRESS, 1},
        {"step 1 press from -0.5 %", 1, -5, POS, BUTTON_PRESS, -4},
        {"step 1 long press", 1, 0, POS, BUTTON_LONGPRESS, 9},
        {"step 1 long press stops at centre", 1, 1, NEG, BUTTON_LONGPRESS, 0},
        {"crossing centre from below stops", 1, -3, POS, BUTTON_LONGPRESS, 0},
        {"stops at the top", 1, 100, POS, BUTTON_PRESS, 100},
        {"stops at the top on a long press", 1, 95, POS, BUTTON_LONGPRESS, 100},
        {"stops at the bottom", 1, -95, NEG, BUTTON_LONGPRESS, -100},
        {"release does nothing", 1, 7, POS, BUTTON_RELEASE, 7},
        {"release after a long press does nothing", 1, 7, POS, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS, 7},
        {"step 5", 5, 0, NEG, BUTTON_PRESS, -1},
        {"step 10", 10, 0, POS, BUTTON_LONGPRESS, 9},
        {"step 20 press", 20, 0, POS, BUTTON_PRESS, 2},
        {"step 20 long press", 20, 0, POS, BUTTON_LONGPRESS, 18},
        {"step 150 press", 150, 0, POS, BUTTON_PRESS, 60},
        {"step 150 long press is the same", 150, -10, NEG, BUTTON_LONGPRESS, -70},
        {"step 150 to the end", 150, 60, POS, BUTTON_PRESS, 100},
        {"step 0 still moves", 0, 0, POS, BUTTON_PRESS, 1},
    };
    // A long press moves nine press steps where the step is small: 0 to 9 at step 1, 0 to 18 at
    // step 20. A move that would cross centre ends on it, as 1 - 9 gives 0, and one past an end is
    // held there, as 60 + 60 gives 100.
    for (const TrimEvent& c : cases) check(c);
}

TEST_F(Trims, ValueOnTheChannelScale) {
    const struct {
        uint8_t step;
        int8_t value;
        int32_t expected;
    } cases[] = {
        {1, 5, 50},     {1, -100, -1000},  {5, 3, 150},       {9, 10, 900},
        {10, 10, 1000}, {150, -60, -6000}, {193, 100, 10000},
    };
    for (const auto& c : cases) {
        Model.trims[0].step = c.step;
        Model.trims[0].value[0] = c.value;
        // 10000 is full scale. Up to step 10 the result is value x step x 10, so 3 at step 5 gives
        // 150. Larger steps and the switch kinds use value x 100, so -60 at step 150 gives -6000.
        EXPECT_EQ(MIXER_GetTrimValue(0), c.expected) << int(c.step);
    }
    // An index past the last trim reads as 0, but its pointer is null, so callers of MIXER_GetTrim
    // have to check it.
    EXPECT_EQ(MIXER_GetTrimValue(10), 0);
    EXPECT_EQ(MIXER_GetTrim(10), nullptr);
}

TEST_F(Trims, SwitchLikeTrims) {
    const TrimEvent cases[] = {
        {"on/off +", TRIM_ONOFF, 0, POS, BUTTON_PRESS, 100},
        {"on/off -", TRIM_ONOFF, 100, NEG, BUTTON_PRESS, -100},
        {"on/off release", TRIM_ONOFF, 100, NEG, BUTTON_RELEASE, 100},
        {"on/off long press", TRIM_ONOFF, 0, POS, BUTTON_LONGPRESS, 0},
        {"toggle from off", TRIM_TOGGLE, -100, POS, BUTTON_PRESS, 100},
        {"toggle from on", TRIM_TOGGLE, 100, NEG, BUTTON_PRESS, -100},
        {"toggle from centre", TRIM_TOGGLE, 0, POS, BUTTON_PRESS, -100},
        {"toggle release", TRIM_TOGGLE, 100, POS, BUTTON_RELEASE, 100},
        {"momentary press", TRIM_MOMENTARY, -100, NEG, BUTTON_PRESS, 100},
        {"momentary release", TRIM_MOMENTARY, 100, POS, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS, -100},
        {"three-position +", TRIM_SWITCH_TYPES, 0, POS, BUTTON_PRESS, 100},
        {"three-position -", TRIM_SWITCH_TYPES, 0, NEG, BUTTON_PRESS, -100},
        {"three-position release", TRIM_SWITCH_TYPES, -100, NEG, BUTTON_RELEASE, 0},
        {"unknown switch kind", 200, 17, POS, BUTTON_PRESS, 17},
    };
    // The toggle and momentary kinds do not care which of the two buttons is used. A toggle goes
    // on only from -100; from centre it goes to -100 first. An unknown kind leaves the value as it
    // was.
    for (const TrimEvent& c : cases) check(c);
    // Unlike the stepping trims, none of these events makes a sound.
    EXPECT_TRUE(tones.empty());
}

TEST_F(Trims, MomentaryTrimDrivesALine) {
    Model.trims[0] = Trim{CH1, POS, NEG, TRIM_MOMENTARY, 0, {-100}};
    load_lines({{0, AIL}});
    // The stick is centred, so the whole output comes from the trim: -100 x 100 = -10000. A cycle
    // is needed after each event, because the channel changes only when the mixer runs.
    cycles(1);
    EXPECT_EQ(Channels[0], -10000);
    event(POS, BUTTON_PRESS);
    cycles(1);
    EXPECT_EQ(Channels[0], 10000);
    event(POS, BUTTON_RELEASE);
    cycles(1);
    EXPECT_EQ(Channels[0], -10000);
}

TEST_F(Trims, Tones) {
    const struct {
        const char* what;
        uint8_t step;
        int8_t start;
        uint8_t button;
        uint8_t flags;
        // Measured from the tone of the preparing event in the loop. More than 150 ms must pass
        // before another tone sounds, except at centre.
        uint32_t wait;  // ms before the event
        // Small steps use fixed pitches. Big ones follow the distance from centre: 20 + 9 = 29
        // gives 1000 + 290, and -20 - 18 = -38 gives 1380.
        std::vector<unsigned> tones;
    } cases[] = {
        {"away from centre", 1, 3, POS, BUTTON_PRESS, 200, {1300}},
        {"toward centre", 1, 3, NEG, BUTTON_PRESS, 200, {1000}},
        {"at centre, always", 1, 1, NEG, BUTTON_PRESS, 0, {3951}},
        {"within 150 ms: silent", 1, 3, POS, BUTTON_PRESS, 150, {}},
        {"after 151 ms", 1, 3, POS, BUTTON_PRESS, 151, {1300}},
        {"big step: pitch by position", 1, 20, POS, BUTTON_LONGPRESS, 200, {1290}},
        {"big step down", 20, -20, NEG, BUTTON_LONGPRESS, 200, {1380}},
        {"at the end: not away", 1, 100, POS, BUTTON_PRESS, 200, {1000}},
    };
    for (const auto& c : cases) {
        Model.trims[0].step = c.step;
        Model.trims[0].value[0] = c.start;
        // a first event sets the tone time, then the case's own after its wait
        event(POS, BUTTON_RELEASE);
        // Far from centre and from the ends, so the press makes an ordinary tone and starts the
        // spacing.
        Model.trims[0].value[0] = 50;
        event(POS, BUTTON_PRESS);
        Model.trims[0].value[0] = c.start;
        // Drops the preparing tone, leaving only the case's own to compare.
        tones.clear();
        HEADLESS_Advance(c.wait);
        event(c.button, c.flags);
        EXPECT_EQ(tones, c.tones) << c.what;
        // Lets the spacing run out, so that the next case's preparing press is sure to sound.
        HEADLESS_Advance(1000);
    }
}

TEST_F(Trims, SwitchChoosesTheValueSlot) {
    Model.trims[0] = Trim{1, POS, NEG, 1, MIX0, {1, 2, 3, 4, 5, 6}};
    Model.trims[1] = Trim{2, 0, 0, 1, INV(GEAR0), {10, 20, 30, 40, 50, 60}};
    Model.trims[2] = Trim{3, 0, 0, 1, static_cast<uint8_t>(PPM1 + 4), {7, 8, 9, 10, 11, 12}};
    // Position 2 is two sources after MIX0, which selects slot 2, holding 3.
    EMU_SetSwitch(EmuSwitch::MIX, 2);
    cycles(1);
    EXPECT_EQ(*MIXER_GetTrim(0), 3);
    // inverted: the first position that is off
    EXPECT_EQ(*MIXER_GetTrim(1), 20);
    // a switch near the last source: the scan stops there
    EXPECT_EQ(*MIXER_GetTrim(2), 7);
    // Three sources after the trim's own, hence slot 3. It is written after the cycle and still
    // counts, so the slot is looked up when asked for.
    raw[PPM1 + 7] = 5000;
    EXPECT_EQ(*MIXER_GetTrim(2), 10);
    // a press steps the active slot only
    event(POS, BUTTON_PRESS);
    EXPECT_EQ(Model.trims[0].value[2], 4);
    EXPECT_EQ(Model.trims[0].value[0], 1);
}

TEST_F(Trims, SourceHasTrimFollowsTheStickMode) {
    Model.trims[0] = Trim{2, POS, NEG, 1, 0, {0}};  // LEFT_V
    EXPECT_TRUE(MIXER_SourceHasTrim(2));
    EXPECT_FALSE(MIXER_SourceHasTrim(3));
    // Trim source 2 stands for a stick position, not an input: the same trim now belongs to input
    // 3.
    Transmitter.mode = 2;
    EXPECT_TRUE(MIXER_SourceHasTrim(3));
    EXPECT_FALSE(MIXER_SourceHasTrim(2));
    EXPECT_FALSE(MIXER_SourceHasTrim(0));  // unused trims act on nothing
}

// Through the button chain: holding a trim button steps once, then by the
// long-press step every 100 ms, and stops for good at centre.
TEST_F(Trims, HeldButtonThroughTheChain) {
    // Without this the button handler has nobody to pass trim presses to.
    MIXER_RegisterTrimButtons();
    // Polls every 10 ms, then once more after letting go, so the release is handled and the next
    // hold begins as a new press.
    auto hold = [](uint8_t button, uint32_t ms) {
        EMU_SetButton(button - 1, true);
        for (uint32_t t = 0; t < ms; t += 10) {
            BUTTON_Handler();
            HEADLESS_Advance(10);
        }
        EMU_SetButton(button - 1, false);
        BUTTON_Handler();
        HEADLESS_Advance(10);
    };
    // Too short for a long press, so only the press step counts.
    hold(POS, 200);
    EXPECT_EQ(Model.trims[0].value[0], 1);
    // 1 + 9 per repeat up to the end, then no further repeats
    hold(POS, 3000);
    EXPECT_EQ(Model.trims[0].value[0], 100);
    // 100 - 1 = 99, then 90 ... 9, then 0 at centre: the long press ends there
    hold(NEG, 5000);
    EXPECT_EQ(Model.trims[0].value[0], 0);
    // The stop at centre ends only that hold; a new press steps on to the other side.
    hold(NEG, 100);
    EXPECT_EQ(Model.trims[0].value[0], -1);
}

}  // namespace
