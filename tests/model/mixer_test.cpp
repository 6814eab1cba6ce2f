// The mixer cycle on small models with fixed inputs; every expected value is
// worked out by hand from the mixing rules.
#include "model/mixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/model/model_fixture.h"

namespace {

using Outputs = std::vector<std::pair<int, int32_t>>;  // (channel 1-16, value)

// One row of the table below: `setup` runs after the common inputs are set and before the lines
// are loaded, so it may change both inputs and model; `expected` lists only the channels that
// matter.
struct ModelCase {
    const char* what;
    std::vector<Line> lines;
    Outputs expected;
    std::function<void()> setup = nullptr;
    int cycles = 1;
};

// Fixed inputs of the table: AIL 50 %, ELE -25 %, THR bottom, RUD 75 %, AUX4 60 %.
void set_inputs() {
    // EMU_SetAnalog takes the hardware input, counted from 1. In stick mode 1 these are AIL, ELE,
    // THR, RUD and AUX4 in that order; other modes swap some of the first four.
    EMU_SetAnalog(1, 5000);
    EMU_SetAnalog(2, -2500);
    EMU_SetAnalog(3, -10000);
    EMU_SetAnalog(4, 7500);
    EMU_SetAnalog(5, 6000);
}

const std::vector<int8_t> EXPO50 = {50, 50};

// Each line reads slot (from 0), source, mux, scalar, offset, switch, curve, points, trim flag. It
// yields the value scaled in percent plus the offset in percent: 5000 at 50 with offset 10 is 2500
// + 1000 = 3500. The clamping row adds 25000 twice, is cut to 32767, and the default limit of 150
// % leaves 15000. In the last row the trim position 20 counts whole percents, adding 2000; it is
// not multiplied by the step.
const std::vector<ModelCase> model_cases = {
    {"simple", {{0, AIL}}, {{1, 5000}, {2, 0}}},
    {"scalar and offset", {{0, AIL, MUX_REPLACE, 50, 10}}, {{1, 3500}}},
    {"scalar 50 offset 10 at 100 %", {{0, INV(THR), MUX_REPLACE, 50, 10}}, {{1, 6000}}},
    // 5000 x -825 / 10000 = -412.5: truncated toward zero
    {"divisions truncate toward zero", {{0, AIL}, {0, ELE, MUX_MULTIPLY, 33}}, {{1, -412}}},
    // expo 50 on -2500: t = 625, t3 = 156, (50*156 + 50*2500 + 50) / 100 = 1328
    {"expo, dual rate off",
     {{1, ELE, MUX_REPLACE, 100, 0, 0, CURVE_EXPO, EXPO50},
      {1, ELE, MUX_REPLACE, 50, 0, ELE_DR1, CURVE_EXPO, EXPO50}},
     {{2, -1328}}},
    {"expo, dual rate on",
     {{1, ELE, MUX_REPLACE, 100, 0, 0, CURVE_EXPO, EXPO50},
      {1, ELE, MUX_REPLACE, 50, 0, ELE_DR1, CURVE_EXPO, EXPO50}},
     {{2, -664}},
     [] { EMU_SetSwitch(EmuSwitch::ELE_DR, 1); }},
    // 7500; + 20 % of 5000 = 8500; x 50 % = 4250; max with 6000; min with 2500
    {"replace, add, multiply, max, min",
     {{2, RUD},
      {2, AIL, MUX_ADD, 20},
      {2, 1, MUX_MULTIPLY, 50, 0, 0, CURVE_FIXED},
      {2, AUX4, MUX_MAX},
      {2, INV(ELE), MUX_MIN}},
     {{3, 2500}}},
    {"max below the slot leaves it", {{2, RUD}, {2, AIL, MUX_MAX}}, {{3, 7500}}},
    {"min above the slot leaves it", {{2, AIL}, {2, RUD, MUX_MIN}}, {{3, 5000}}},
    {"the later replace line wins", {{0, AIL}, {0, RUD}}, {{1, 7500}}},
    {"multiply 50 % by 50 %", {{0, AIL}, {0, 1, MUX_MULTIPLY, 50, 0, 0, CURVE_FIXED}}, {{1, 2500}}},
    {"switch off: inverted GEAR0 while GEAR is at 0", {{3, AIL, MUX_REPLACE, 100, 0, INV(GEAR0)}}, {{4, 0}}},
    {"switch on: inverted GEAR0 while GEAR is at 1",
     {{3, AIL, MUX_REPLACE, 100, 0, INV(GEAR0)}},
     {{4, 5000}},
     [] { EMU_SetSwitch(EmuSwitch::GEAR, 1); }},
    {"inverted none is always on", {{3, AIL, MUX_REPLACE, 100, 0, INV(0)}}, {{4, 5000}}},
    {"three-position switch",
     {{3, AIL, MUX_REPLACE, 100, 0, MIX2}},
     {{4, 5000}},
     [] { EMU_SetSwitch(EmuSwitch::MIX, 2); }},
    {"inverted source", {{4, INV(AIL)}}, {{5, -5000}}},
    {"a line reads an earlier channel in the same cycle",
     {{0, AIL}, {1, CH1, MUX_REPLACE, 50}},
     {{1, 5000}, {2, 2500}}},
    // lines run in slot order: channel 6 reads virtual channel 1 as it was
    // left by the previous cycle
    {"a virtual channel, first cycle", {{VSLOT(1), AIL, MUX_REPLACE, 50}, {5, VIRT1}}, {{6, 0}}},
    {"a virtual channel, second cycle",
     {{VSLOT(1), AIL, MUX_REPLACE, 50}, {5, VIRT1}},
     {{6, 2500}},
     nullptr,
     2},
    {"a channel source reads the slot, not the output",
     {{0, AIL}, {1, CH1}},
     {{1, -5000}, {2, 5000}},
     [] { Model.limits[0].flags = CH_REVERSE; }},
    {"3-point curve", {{7, AIL, MUX_REPLACE, 100, 0, 0, CURVE_3POINT, {0, 50, 100}}}, {{8, 7500}}},
    {"clamped to 32767 before the limit",
     {{6, INV(THR), MUX_REPLACE, 125, 125}, {6, INV(THR), MUX_ADD, 125, 125}},
     {{7, 15000}}},
    // trim 1 on the stick RIGHT_H, which carries AIL in mode 1: 5 steps of 0.1 %
    {"trim added",
     {{0, AIL, MUX_REPLACE, 100, 0, 0, CURVE_NONE, {}, true}},
     {{1, 5050}},
     [] { Model.trims[0] = Trim{1, 0, 0, 1, 0, {5}}; }},
    {"trim not applied without the flag",
     {{0, AIL}},
     {{1, 5000}},
     [] { Model.trims[0] = Trim{1, 0, 0, 1, 0, {5}}; }},
    {"trim subtracted for an inverted source",
     {{0, INV(AIL), MUX_REPLACE, 100, 0, 0, CURVE_NONE, {}, true}},
     {{1, -5050}},
     [] { Model.trims[0] = Trim{1, 0, 0, 1, 0, {5}}; }},
    // mode 2: THR is read from hardware input 2 (-2500) and the trim on
    // LEFT_V follows it
    {"stick mode 2 maps inputs and trims",
     {{2, THR, MUX_REPLACE, 100, 0, 0, CURVE_NONE, {}, true}},
     {{3, -2400}},
     [] {
         // LEFT_V carries THR in this mode, so ten steps of 0.1 % add 100 to the -2500 read from
         // input 2.
         Transmitter.mode = 2;
         Model.trims[0] = Trim{2, 0, 0, 1, 0, {10}};
     }},
    {"trim on a channel", {{0, AIL}}, {{1, 5200}}, [] { Model.trims[0] = Trim{CH1, 0, 0, 1, 0, {20}}; }},
    {"trim step above 9 is whole percent",
     {{0, AIL}},
     {{1, 7000}},
     [] { Model.trims[0] = Trim{CH1, 0, 0, 20, 0, {20}}; }},
};

class MixerCycle : public ModelTest {};

TEST_F(MixerCycle, SmallModels) {
    for (const ModelCase& c : model_cases) {
        // SetUp is called again because all cases share one test, and a limit, trim or switch from
        // one would leak into the next.
        SetUp();
        set_inputs();
        if (c.setup) c.setup();
        load_lines(c.lines);
        cycles(c.cycles);
        for (const auto& [ch, value] : c.expected)
            EXPECT_EQ(Channels[ch - 1], value) << c.what << ", Ch" << ch;
    }
}

TEST_F(MixerCycle, ResultIsClampedBeforeItIsStored) {
    set_inputs();
    load_lines({{6, INV(THR), MUX_REPLACE, 125, 125}, {6, INV(THR), MUX_ADD, 125, 125}});
    // Raised above the default 150 %, so that the limited output 25500 differs from both the
    // default cut at 15000 and the stored 32767.
    Model.limits[6].max = 255;
    cycles(1);
    EXPECT_EQ(raw[CH1 + 6], 32767);
    EXPECT_EQ(Channels[6], 25500);
    EXPECT_EQ(MIXER_GetChannel(6, 0), 32767);
    // a trim on the channel comes on top of the stored value, then the clamp
    Model.trims[0] = Trim{CH1 + 6, 0, 0, 100, 0, {100}};
    // GetChannel works from the stored slot at call time, so the trim acts without another cycle:
    // 32767 + 10000 is clamped back to 32767.
    EXPECT_EQ(MIXER_GetChannel(6, 0), 32767);
    EXPECT_EQ(MIXER_GetChannel(6, APPLY_LIMITS), 25500);
}

TEST_F(MixerCycle, SlotWithoutLinesKeepsItsValue) {
    set_inputs();
    load_lines({{0, AIL}});
    cycles(1);
    EXPECT_EQ(Channels[0], 5000);
    // With its line gone nothing writes slot 0 any more. The slot is not cleared at the start of a
    // cycle, so the output stays at 5000 whatever AIL does.
    std::memset(Model.mixers, 0, sizeof(Model.mixers));
    EMU_SetAnalog(1, -3000);
    cycles(3);
    EXPECT_EQ(Channels[0], 5000);
}

TEST_F(MixerCycle, VirtualSlotsGetNoLimits) {
    set_inputs();
    load_lines({{VSLOT(2), RUD, MUX_REPLACE, 125, 125}});
    cycles(1);
    // 75 % * 1.25 + 125 % = 218.75 %, well past the default 150 % that an output channel would be
    // held to. Virtual slots follow the outputs, so VSLOT(2) is index NUM_OUT_CHANNELS + 1.
    EXPECT_EQ(MIXER_GetChannel(NUM_OUT_CHANNELS + 1, APPLY_ALL), 21875);
    EXPECT_EQ(MIXER_GetChannel(NUM_CHANNELS, APPLY_ALL), 0);  // no such slot
}

TEST_F(MixerCycle, MixerInitZeroesTheArrays) {
    set_inputs();
    load_lines({{0, AIL}});
    cycles(1);
    MIXER_Init();
    for (int32_t v : raw) EXPECT_EQ(v, 0);
    for (int32_t v : Channels) EXPECT_EQ(v, 0);
}

// ---- limits, one step per case ------------------------------------------------

struct LimitCase {
    const char* what;
    int32_t input;  // AIL, mixed 1:1 into Ch1
    std::function<void(Limit&)> limit;
    int32_t expected;
    int cycles = 1;
    std::function<void()> setup = nullptr;
};

// Limits and scales are percents, so max 30 is 3000, but sub-trim counts tenths: 15 is 150. The
// order shown by the cases is safety, scale, reverse, sub-trim, then the limit. The speed steps
// match speed * 500 / 60 truncated: 8 for 1, 83 for 10, 500 for 60.
const std::vector<LimitCase> limit_cases = {
    {"defaults pass", 5000, [](Limit&) {}, 5000},
    {"max", 5000, [](Limit& l) { l.max = 30; }, 3000},
    {"min is a magnitude", -5000, [](Limit& l) { l.min = 20; }, -2000},
    {"reverse", 5000, [](Limit& l) { l.flags = CH_REVERSE; }, -5000},
    {"scale", 5000, [](Limit& l) { l.servoscale = 50; }, 2500},
    {"scale- 0 scales negatives with the scale", -5000, [](Limit& l) { l.servoscale = 50; }, -2500},
    {"scale- for negatives", -5000,
     [](Limit& l) {
         l.servoscale = 50;
         l.servoscale_neg = 80;
     },
     -4000},
    {"scale- leaves positives", 5000,
     [](Limit& l) {
         l.servoscale = 50;
         l.servoscale_neg = 80;
     },
     2500},
    {"scale truncates toward zero", -101, [](Limit& l) { l.servoscale = 33; }, -33},
    {"sub-trim 15 adds 1.5 %", 5000, [](Limit& l) { l.subtrim = 15; }, 5150},
    {"negative sub-trim", 5000, [](Limit& l) { l.subtrim = -100; }, 4000},
    {"safety off", 5000,
     [](Limit& l) {
         l.safetysw = GEAR1;
         l.safetyval = -80;
     },
     5000},
    {"safety on", 5000,
     [](Limit& l) {
         l.safetysw = GEAR1;
         l.safetyval = -80;
     },
     -8000, 1, [] { EMU_SetSwitch(EmuSwitch::GEAR, 1); }},
    {"safety with an inverted switch", 5000,
     [](Limit& l) {
         l.safetysw = INV(GEAR1);
         l.safetyval = 30;
     },
     3000},
    {"safety, then reverse", 5000,
     [](Limit& l) {
         l.safetysw = GEAR1;
         l.safetyval = -80;
         l.flags = CH_REVERSE;
     },
     8000, 1, [] { EMU_SetSwitch(EmuSwitch::GEAR, 1); }},
    {"safety, then scale", 5000,
     [](Limit& l) {
         // The safety value is scaled like any other: -8000 * 50 % = -4000.
         l.safetysw = GEAR1;
         l.safetyval = -80;
         l.servoscale = 50;
     },
     -4000, 1, [] { EMU_SetSwitch(EmuSwitch::GEAR, 1); }},
    {"speed 10: 83 per cycle", 10000, [](Limit& l) { l.speed = 10; }, 83},
    {"speed 10, two cycles", 10000, [](Limit& l) { l.speed = 10; }, 166, 2},
    {"speed 1", -10000, [](Limit& l) { l.speed = 1; }, -8},
    {"speed 60", 10000, [](Limit& l) { l.speed = 60; }, 500},
    {"speed reaches the target", 400, [](Limit& l) { l.speed = 60; }, 400},
    {"safety bypasses speed", 5000,
     [](Limit& l) {
         // Speed 1 alone would move the output by 8; the safety value is reached in the first
         // cycle.
         l.speed = 1;
         l.safetysw = GEAR1;
         l.safetyval = 50;
     },
     5000, 1, [] { EMU_SetSwitch(EmuSwitch::GEAR, 1); }},
    // scale 5000, reverse -5000, then sub-trim -4000
    {"order: scale, reverse, sub-trim", 10000,
     [](Limit& l) {
         l.servoscale = 50;
         l.flags = CH_REVERSE;
         l.subtrim = 100;
     },
     -4000},
    // the value is positive when scaled, so the positive scale applies
    {"order: scale before reverse", 5000,
     [](Limit& l) {
         // Reversing first would turn 5000 into -5000, which the 100 % negative scale would leave
         // at -5000.
         l.servoscale = 50;
         l.servoscale_neg = 100;
         l.flags = CH_REVERSE;
     },
     -2500},
    {"order: sub-trim before the limit", 10000,
     [](Limit& l) {
         // 10000 + 1000 = 11000 is cut to 10500. With the limit first, the sub-trim would end at
         // 11000, past the maximum.
         l.subtrim = 100;
         l.max = 105;
     },
     10500},
};

TEST_F(MixerCycle, LimitSteps) {
    for (const LimitCase& c : limit_cases) {
        // A fresh start matters above all for the speed cases, whose step is taken from the
        // previous output, here 0.
        SetUp();
        EMU_SetAnalog(1, c.input);
        if (c.setup) c.setup();
        c.limit(Model.limits[0]);
        load_lines({{0, AIL}});
        cycles(c.cycles);
        EXPECT_EQ(Channels[0], c.expected) << c.what;
    }
}

TEST_F(MixerCycle, LimitFlagsChooseTheSteps) {
    EMU_SetAnalog(1, 8000);
    Limit& l = Model.limits[0];
    l.flags = CH_REVERSE;
    l.servoscale = 50;
    l.subtrim = 10;
    l.max = l.min = 30;
    l.speed = 1;
    load_lines({{0, AIL}});
    cycles(1);
    // Each call starts again from the stored 8000 and runs only the steps whose flags are set;
    // flags 0 gives the slot itself.
    EXPECT_EQ(MIXER_GetChannel(0, 0), 8000);
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_REVERSE), -8000);
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SCALAR), 4000);
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SUBTRIM), 8100);
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_LIMITS), 3000);
    // 8000 scaled is 4000, reversed -4000, and the sub-trim of 100 makes it -3900.
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SCALAR | APPLY_REVERSE | APPLY_SUBTRIM), -3900);
    // speed against the previous output (-8 after the first cycle, from 0)
    EXPECT_EQ(Channels[0], -8);
    // Speed alone aims at the plain 8000, since reverse and limit are off, so it moves up by one
    // step of 8 from -8.
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SPEED), -8 + 8);
    // ApplyLimits without a previous array skips the speed step
    EXPECT_EQ(MIXER_ApplyLimits(0, &l, raw, nullptr, APPLY_ALL), -3000);
}

// ---- swash ------------------------------------------------------------------

struct SwashCase {
    SwashType type;
    // Bit 0 inverts the elevator; 0x07 inverts all three inputs.
    uint8_t invert;
    uint8_t mix;
    // Outputs 1 to 3, with A, E, C for the mixed aileron, elevator and collective. 120: C - E, C +
    // E/2 + A, C + E/2 - A, so 1000, 2000, 5000 give 3000, 7000, 5000. 120X: C - A, C + A/2 + E, C
    // + A/2 - E. 140 is like 120 but with the full E; 90 is C - E, C + A, C - A.
    int32_t out[3];
};

TEST_F(MixerCycle, SwashOutputs) {
    // virtual channels 1-3 carry aileron 10 %, elevator 20 %, collective 50 %
    const SwashCase cases[] = {
        {SWASH_TYPE_NONE, 0, 100, {1000, 2000, 5000}},
        {SWASH_TYPE_120, 0, 100, {3000, 7000, 5000}},
        {SWASH_TYPE_120X, 0, 100, {4000, 7500, 3500}},
        {SWASH_TYPE_140, 0, 100, {3000, 8000, 6000}},
        {SWASH_TYPE_90, 0, 100, {3000, 6000, 4000}},
        // mixes 60 %: A 600, E -1200 (inverted), C 3000
        {SWASH_TYPE_120, 0x01, 60, {4200, 3000, 1800}},
        // all inverted: A -600, E -1200, C -3000
        {SWASH_TYPE_90, 0x07, 60, {-1800, -3600, -2400}},
    };
    for (const SwashCase& c : cases) {
        SetUp();
        EMU_SetAnalog(1, 1000);
        EMU_SetAnalog(2, 2000);
        EMU_SetAnalog(3, 5000);
        Model.swash_type = c.type;
        Model.swash_invert = c.invert;
        Model.ail_mix = Model.ele_mix = Model.col_mix = c.mix;
        Model.templates[0] = MIXERTEMPLATE_CYC1;
        Model.templates[1] = MIXERTEMPLATE_CYC2;
        Model.templates[2] = MIXERTEMPLATE_CYC3;
        // The RUD line on slot 0 is there to be dropped.
        load_lines({{VSLOT(1), AIL}, {VSLOT(2), ELE}, {VSLOT(3), THR}, {0, RUD}});
        // One cycle is enough although the virtual slots come after channels 1 to 3: the swash
        // outputs are computed once the lines have run.
        cycles(1);
        for (int n = 0; n < 3; n++)
            EXPECT_EQ(Channels[n], c.out[n]) << "type " << c.type << " output " << n + 1;
        // a cyclic channel has no lines of its own
        Mixer lines[4];
        EXPECT_EQ(MIXER_GetMixers(0, lines, 4), 0u);
    }
}

// ---- delay and beep lines ------------------------------------------------------

TEST_F(MixerCycle, DelayLineLimitsTheRateOfChange) {
    EMU_SetAnalog(1, -10000);
    // full travel in 10 s: 10 per 5 ms cycle
    load_lines({{0, AIL}, {0, 1, MUX_DELAY, 100, 0, 0, CURVE_FIXED}});
    // The output starts from 0 and moves 10 per cycle, so -10000 takes 1000 cycles and the way
    // back to 10000 another 2000.
    cycles(1);
    EXPECT_EQ(Channels[0], -10);
    cycles(999);
    EXPECT_EQ(Channels[0], -10000);
    EMU_SetAnalog(1, 10000);
    cycles(1000);
    EXPECT_EQ(Channels[0], 0);
    cycles(999);
    EXPECT_EQ(Channels[0], 9990);
    cycles(1);
    EXPECT_EQ(Channels[0], 10000);
}

TEST_F(MixerCycle, DelayLineTable) {
    const struct {
        const char* what;
        // The percent sets the travel time, 100 for 10 s. At 50 the full 20000 takes 5 s or 1000
        // cycles, 20 each; at 1 it takes 20 cycles, 1000 each.
        int8_t scalar;
        int32_t expected;  // after one cycle from 0 toward 100 %
    } cases[] = {
        {"50 %: 20 per cycle", 50, 20},
        {"-100 %: the magnitude counts", -100, 10},
        {"1 %: 1000 per cycle", 1, 1000},
        {"0: no delay", 0, 10000},
    };
    for (const auto& c : cases) {
        SetUp();
        EMU_SetAnalog(1, 10000);
        load_lines({{0, AIL}, {0, 1, MUX_DELAY, c.scalar, 0, 0, CURVE_FIXED}});
        cycles(1);
        EXPECT_EQ(Channels[0], c.expected) << c.what;
    }
}

TEST_F(MixerCycle, DelayBelowOnePercentIsNoDelay) {
    // the delay line's own value is AUX4 (0.5 %), too small for a travel time
    EMU_SetAnalog(1, 10000);
    EMU_SetAnalog(5, 50);
    load_lines({{0, AIL}, {0, AUX4, MUX_DELAY}});
    cycles(1);
    EXPECT_EQ(Channels[0], 10000);
}

// Shared by the tests that install record_tone; each clears it first, as it outlives a test.
std::vector<unsigned> tones;
// Takes the place of the tone output and records the frequency; volume and length must be the same
// for every beep, so they are checked here.
void record_tone(unsigned frequency, unsigned volume, unsigned msec) {
    tones.push_back(frequency);
    EXPECT_EQ(volume, 100u);
    EXPECT_EQ(msec, 100u);
}

TEST_F(MixerCycle, BeepLineSoundsWhenTheSlotPassesItsLevel) {
    tones.clear();
    MIXER_SetToneOutput(record_tone);
    // the beep line's level is 0 (fixed curve scaled to 0); the slot follows AIL
    load_lines({{0, AIL}, {0, 1, MUX_BEEP, 0, 0, 0, CURVE_FIXED}});
    const struct {
        int32_t ail;
        size_t tones;
    } steps[] = {
        {-5000, 0},              // from 0 away: no crossing
        {5000, 1},               // crossed 0
        {5000, 1},  {-5000, 2},  // crossed back
        {-5000, 2}, {50, 3},     // crossed again
        {5, 3},                  // still armed: never more than 1 % away since
        {-50, 3},                // a crossing, but not re-armed
        {0, 3},     {200, 3},    // more than 1 % away: re-armed
        {5, 4},                  // within 0.1 % of the level
    };
    for (const auto& s : steps) {
        // No SetUp between the steps: each depends on the slot value and the armed state left by
        // the one before. After a tone the beep stays quiet until the slot has been more than 100
        // from the level, which is why -50 is silent and 200 lets the 5 sound.
        EMU_SetAnalog(1, s.ail);
        cycles(1);
        EXPECT_EQ(tones.size(), s.tones) << "at " << s.ail;
        EXPECT_EQ(Channels[0], s.ail) << "a beep line never changes the slot";
    }
    for (unsigned f : tones) EXPECT_EQ(f, 3951u);
}

TEST_F(MixerCycle, DelayAndBeepDoNothingWithoutOrig) {
    tones.clear();
    MIXER_SetToneOutput(record_tone);
    raw[CH1] = 1234;
    Mixer delay = make_line({0, 1, MUX_DELAY, 100, 0, 0, CURVE_FIXED});
    // Applied directly, with null as the last argument. With no earlier values to compare with, a
    // rate of change or a crossing cannot be worked out, so the slot must stay as it is.
    MIXER_ApplyMixer(&delay, raw, nullptr);
    EXPECT_EQ(raw[CH1], 1234);
    Mixer beep = make_line({0, 1, MUX_BEEP, 0, 0, 0, CURVE_FIXED});
    raw[CH1] = 0;
    MIXER_ApplyMixer(&beep, raw, nullptr);
    EXPECT_EQ(raw[CH1], 0);
    EXPECT_TRUE(tones.empty());
}

// ---- PPM input ----------------------------------------------------------------

class MixerPpm : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Every input gets its own value, so a result of 3000 points to PPM input 3.
        for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++) ppmChannels[k] = 1000 * (k + 1);
        ppmSync = 1;
    }
    void TearDown() override {
        // A global that would otherwise leave the trainer signal present for later tests.
        ppmSync = 0;
        ModelTest::TearDown();
    }
};

TEST_F(MixerPpm, StickModeReplacesMappedInputsWhileTheTrainerSwitchIsOn) {
    EMU_SetAnalog(1, 5000);
    // The setup byte holds the mode in its top two bits and the input count in the low six.
    Model.ppm_in_setup = (PPM_IN_TRAIN2 << 6) | 4;
    Model.ppm_in_switch = GEAR1;
    Model.ppm_map[2] = AIL;  // PPM input 3 replaces AIL
    load_lines({{0, AIL}});
    cycles(1);
    EXPECT_EQ(Channels[0], 5000);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    cycles(1);  // AIL comes before the switch: it sees the switch next cycle
    EXPECT_EQ(Channels[0], 5000);
    cycles(1);
    EXPECT_EQ(Channels[0], 3000);
    // capture lost: the last value is held
    ppmSync = 0;
    // The new 7000 must not get through, and the output does not fall back to the stick's 5000
    // either, because the switch is still on.
    ppmChannels[2] = 7000;
    cycles(1);
    EXPECT_EQ(Channels[0], 3000);
}

TEST_F(MixerPpm, InvertedTrainerSwitchUsesItsLowBits) {
    EMU_SetAnalog(1, 5000);
    Model.ppm_in_setup = (PPM_IN_TRAIN2 << 6) | 4;
    Model.ppm_in_switch = INV(GEAR1);  // on while GEAR is not at 1
    Model.ppm_map[0] = AIL;
    load_lines({{0, AIL}});
    cycles(2);
    EXPECT_EQ(Channels[0], 1000);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    cycles(2);
    EXPECT_EQ(Channels[0], 5000);
}

TEST_F(MixerPpm, ChannelModeReplacesTheOutputWithoutLimits) {
    EMU_SetAnalog(1, 5000);
    // 200 % is past the default limit and the channel is reversed, so 20000 at the output shows
    // that neither step is applied.
    ppmChannels[1] = 20000;
    Model.ppm_in_setup = (PPM_IN_TRAIN1 << 6) | 8;
    Model.ppm_in_switch = GEAR1;
    // In this mode the map holds slots counted from 0; in stick mode above it held a source
    // number.
    Model.ppm_map[1] = 0;   // PPM input 2 drives Ch1
    Model.ppm_map[3] = 20;  // a virtual slot: no output to replace
    Model.limits[0].flags = CH_REVERSE;
    load_lines({{0, AIL}, {VSLOT(5), AIL}});
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    cycles(1);
    EXPECT_EQ(Channels[0], 20000);
    EXPECT_EQ(MIXER_GetChannel(20, APPLY_ALL), 5000);
    ppmSync = 0;
    ppmChannels[1] = 1;
    cycles(1);
    EXPECT_EQ(Channels[0], 20000);  // held
}

TEST_F(MixerPpm, ExtendModeReadsAtMostEightInputs) {
    Model.ppm_in_setup = (PPM_IN_SOURCE << 6) | 63;  // the model may say 63
    load_lines({{0, PPM1}, {1, static_cast<uint8_t>(PPM1 + 7)}});
    cycles(1);
    EXPECT_EQ(Channels[0], 1000);
    EXPECT_EQ(Channels[1], 8000);
    for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++) EXPECT_EQ(raw[PPM1 + k], 1000 * (k + 1));
}

TEST_F(MixerPpm, ExtendModeReadsOnlyTheCount) {
    Model.ppm_in_setup = (PPM_IN_SOURCE << 6) | 2;
    cycles(1);
    EXPECT_EQ(raw[PPM1 + 1], 2000);
    // PPM input 3 holds 3000, but the count of 2 leaves its source at 0.
    EXPECT_EQ(raw[PPM1 + 2], 0);
}

// ---- sources --------------------------------------------------------------------

TEST_F(MixerCycle, SourceValues) {
    set_inputs();
    load_lines({{0, AIL}, {VSLOT(1), RUD}});
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[0].safetysw = GEAR1;
    Model.limits[0].safetyval = 20;
    cycles(1);
    EXPECT_EQ(MIXER_GetSourceVal(AIL, APPLY_ALL), 5000);
    EXPECT_EQ(MIXER_GetSourceVal(CH1, APPLY_ALL), -5000);
    // With only the safety flag the reverse is left out, and with GEAR at 0 the safety value is
    // not used either.
    EXPECT_EQ(MIXER_GetSourceVal(CH1, APPLY_SAFETY), 5000);
    EXPECT_EQ(MIXER_GetSourceVal(VIRT1, APPLY_ALL), 7500);
    EXPECT_EQ(MIXER_GetSourceVal(INV(AIL), APPLY_ALL), 5000);  // no inversion here
    EXPECT_EQ(MIXER_GetSourceVal(100, APPLY_ALL), 0);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    cycles(1);
    EXPECT_EQ(MIXER_GetSourceVal(CH1, APPLY_SAFETY), 2000);
}

TEST_F(MixerCycle, SourceAsBoolean) {
    // A source is on above -9000, so only the lowest 5 % of the travel is off; exactly -9000 is
    // still off. Source 0 is off, and its inverse on.
    const struct {
        int32_t ail;
        uint8_t src;
        int on;
    } cases[] = {
        {-9500, AIL, 0},     {-8500, AIL, 1},      {-9000, AIL, 0}, {-8999, AIL, 1},
        {9500, INV(AIL), 0}, {-9500, INV(AIL), 1}, {0, 0, 0},       {0, INV(0), 1},
    };
    for (const auto& c : cases) {
        EMU_SetAnalog(1, c.ail);
        cycles(1);
        EXPECT_EQ(MIXER_SourceAsBoolean(c.src), c.on) << c.ail << " src " << int(c.src);
    }
    // switches: exactly one position is on
    cycles(1);
    EXPECT_TRUE(MIXER_SourceAsBoolean(GEAR0));
    EXPECT_FALSE(MIXER_SourceAsBoolean(GEAR1));
    EXPECT_TRUE(MIXER_SourceAsBoolean(INV(GEAR1)));
}

TEST_F(MixerCycle, CachedInputs) {
    int32_t cache[NUM_INPUTS] = {};
    EMU_SetAnalog(1, 50);
    EMU_SetAnalog(2, 150);
    cycles(1);
    // Returns 1 when some input has moved far enough from its cached value, and stores only such
    // inputs. As cache[0] keeps the old 0, slow drift adds up until it is reported.
    EXPECT_EQ(MIXER_GetCachedInputs(cache, 100), 1);
    EXPECT_EQ(cache[0], 0);  // moved by 50 only
    EXPECT_EQ(cache[1], 150);
    EXPECT_EQ(cache[8], 10000);   // RUD DR0 is on
    EXPECT_EQ(cache[9], -10000);  // RUD DR1 is off
    EXPECT_EQ(MIXER_GetCachedInputs(cache, 100), 0);
    EXPECT_EQ(MIXER_GetInputs(), raw);
}

TEST_F(MixerCycle, StickModes) {
    const struct {
        int mode;
        int map[5];  // MIXER_MapChannel of 1..5
    } cases[] = {
        {1, {1, 2, 3, 4, 5}}, {2, {1, 3, 2, 4, 5}}, {3, {4, 2, 3, 1, 5}},
        {4, {4, 3, 2, 1, 5}}, {7, {1, 2, 3, 4, 5}},
    };
    // Mode 2 swaps 2 and 3, mode 3 swaps 1 and 4, mode 4 does both. An unknown mode such as 7 maps
    // like mode 1, and input 5 stays put in every case.
    for (const auto& c : cases) {
        Transmitter.mode = c.mode;
        for (int n = 1; n <= 5; n++)
            EXPECT_EQ(MIXER_MapChannel(n), c.map[n - 1]) << "mode " << c.mode << " n " << n;
    }
}

}  // namespace
