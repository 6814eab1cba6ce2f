// The mixer line list, limits and templates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/mixer.h"
#include "tests/model/model_fixture.h"

namespace {

class MixerList : public ModelTest {
protected:
    // `count` used lines on consecutive slots from `first`, each slot simple.
    static void fill(int count, int first = 0) {
        // The dest cycles through 20 slots, so fill(100) puts 5 lines on each of slots 0 to 19, in
        // the list order 0, 1, ... 19, 0, ... and not grouped by slot.
        for (int i = 0; i < count; i++) {
            Mixer& m = Model.mixers[i];
            m = make_line({static_cast<uint8_t>(first + i % 20), AIL});
            Model.templates[m.dest] = MIXERTEMPLATE_SIMPLE;
        }
    }
    static std::vector<int> dests() {
        std::vector<int> d;
        // Stops at the first line without a source, so a line behind a gap would not be reported.
        for (const Mixer& m : Model.mixers) {
            if (!m.src) break;
            d.push_back(m.dest);
        }
        return d;
    }
};

TEST_F(MixerList, FreshModelDefaults) {
    EXPECT_EQ(Model.mixers[0].src, 0);
    Limit l;
    MIXER_GetLimit(0, &l);
    EXPECT_EQ(l.max, 150);
    EXPECT_EQ(l.min, 150);
    EXPECT_EQ(l.servoscale, 100);
    EXPECT_EQ(l.servoscale_neg, 0);
    for (const Trim& t : Model.trims) {
        EXPECT_EQ(t.src, 0);
        EXPECT_EQ(t.step, 1);
    }
}

TEST_F(MixerList, SetDefaultLimitKeepsOtherFields) {
    Limit l{};
    l.flags = CH_REVERSE;
    l.subtrim = -33;
    l.max = 20;
    l.servoscale_neg = 70;
    MIXER_SetDefaultLimit(&l);
    EXPECT_EQ(l.max, 150);
    EXPECT_EQ(l.min, 150);
    EXPECT_EQ(l.servoscale, 100);
    EXPECT_EQ(l.servoscale_neg, 0);
    EXPECT_EQ(l.flags, CH_REVERSE);
    EXPECT_EQ(l.subtrim, -33);
}

TEST_F(MixerList, LimitsBeyondChannel16) {
    Limit l;
    // The 0x55 bytes show that the call really clears the whole struct for a channel out of range
    // and does not leave it untouched.
    std::memset(&l, 0x55, sizeof(l));
    MIXER_GetLimit(16, &l);
    const Limit zero{};
    EXPECT_EQ(std::memcmp(&l, &zero, sizeof(l)), 0);
    // Channels count from 0, so 16 is the first invalid one and 15 the last valid. The whole model
    // is compared, since a stray write would land outside the limits array.
    const ModelConfig before = Model;
    Limit in{};
    in.max = 1;
    MIXER_SetLimit(16, &in);
    MIXER_SetLimit(200, &in);
    EXPECT_EQ(std::memcmp(&before, &Model, sizeof(Model)), 0);
    MIXER_SetLimit(15, &in);
    EXPECT_EQ(Model.limits[15].max, 1);
}

TEST_F(MixerList, InitMixerKeepsFlagsAndSmooth) {
    // The fields start away from their defaults, so one that is left alone shows up. The new
    // source is the slot number plus 1: slot 5 gets source 6.
    Mixer m = make_line({9, RUD, MUX_ADD, 40, 7, GEAR1, CURVE_3POINT, {1, 2, 3}, true, true});
    MIXER_InitMixer(&m, 5);
    EXPECT_EQ(m.src, 6);
    EXPECT_EQ(m.dest, 5);
    EXPECT_EQ(m.sw, 0);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.curve.type, CURVE_EXPO);
    EXPECT_EQ(m.curve.smooth, 1u);
    for (int8_t p : m.curve.points) EXPECT_EQ(p, 0);
    EXPECT_EQ(m.flags, MUX_ADD | MIXER_USETRIM);
}

TEST_F(MixerList, ReplacingTooManyLinesChangesNothing) {
    fill(100, 0);
    std::vector<Mixer> lines(10, make_line({20, AIL}));
    Model.templates[20] = MIXERTEMPLATE_SIMPLE;
    const ModelConfig before = Model;
    // 110 lines would not fit. The call must refuse before it changes anything, as a half-done
    // replacement would lose lines.
    EXPECT_EQ(MIXER_SetMixers(lines.data(), 10), 0);
    EXPECT_EQ(std::memcmp(&before, &Model, sizeof(Model)), 0);
    // replacing a slot's own lines frees them first: 100 - 5 + 9 fits
    std::vector<Mixer> own(9, make_line({0, ELE}));
    EXPECT_EQ(MIXER_SetMixers(own.data(), 9), 1);
    EXPECT_EQ(dests().size(), 104u);
    // The list now holds 104 lines and is full, so even one line for another slot is refused.
    EXPECT_EQ(MIXER_SetMixers(lines.data(), 1), 0);
}

TEST_F(MixerList, SlotsWithoutALineTemplateLoseTheirLines) {
    const struct {
        uint8_t tmpl;
        bool kept;
    } cases[] = {
        {MIXERTEMPLATE_NONE, false},   {MIXERTEMPLATE_SIMPLE, true}, {MIXERTEMPLATE_EXPO_DR, true},
        {MIXERTEMPLATE_COMPLEX, true}, {MIXERTEMPLATE_CYC1, false},  {MIXERTEMPLATE_CYC3, false},
    };
    for (const auto& c : cases) {
        // Called again by hand so that each case starts from a fresh model. SetMixers(nullptr, 0)
        // below brings no lines; it only tidies the list, dropping lines whose slot has no line
        // template.
        SetUp();
        Model.mixers[0] = make_line({3, AIL});
        Model.mixers[1] = make_line({4, ELE});
        Model.templates[3] = c.tmpl;
        Model.templates[4] = MIXERTEMPLATE_SIMPLE;
        ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
        EXPECT_EQ(dests(), c.kept ? std::vector<int>({3, 4}) : std::vector<int>({4})) << int(c.tmpl);
    }
}

TEST_F(MixerList, ListIsCompactedAndOrderedBySlot) {
    Model.templates[2] = Model.templates[5] = Model.templates[VSLOT(1)] = MIXERTEMPLATE_COMPLEX;
    Model.mixers[0] = make_line({VSLOT(1), AIL});
    Model.mixers[1] = make_line({5, ELE});
    Model.mixers[2] = make_line({2, THR});
    Model.mixers[4] = make_line({5, RUD});  // after a gap
    Model.mixers[5] = make_line({2, AUX4});
    Model.mixers[6] = make_line({30, AUX5});  // no such slot
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    // Slots ascend, and within a slot the earlier list order is kept: THR at index 2 comes before
    // AUX4 at 5, ELE at 1 before RUD at 4. The order matters because the lines of a slot are
    // applied in turn.
    EXPECT_EQ(dests(), (std::vector<int>{2, 2, 5, 5, VSLOT(1)}));
    EXPECT_EQ(Model.mixers[0].src, THR);
    EXPECT_EQ(Model.mixers[1].src, AUX4);
    EXPECT_EQ(Model.mixers[2].src, ELE);
    EXPECT_EQ(Model.mixers[3].src, RUD);
    // the tail is zero bytes
    const Mixer zero{};
    for (int i = 5; i < NUM_MIXERS; i++)
        EXPECT_EQ(std::memcmp(&Model.mixers[i], &zero, sizeof(Mixer)), 0) << i;
}

TEST_F(MixerList, SetMixersReplacesOneSlot) {
    Model.templates[1] = Model.templates[3] = MIXERTEMPLATE_SIMPLE;
    Model.mixers[0] = make_line({1, AIL});
    Model.mixers[1] = make_line({1, ELE});
    Model.mixers[2] = make_line({3, THR});
    // The dest of the lines names the slot being replaced, so both old lines of slot 1 go and slot
    // 3 keeps its own.
    const Mixer lines[] = {
        make_line({1, RUD}), make_line({1, 0}),             // unused: skipped
        make_line({1, 0, MUX_ADD, 50, 0, 0, CURVE_FIXED}),  // a fixed value needs no source
    };
    ASSERT_EQ(MIXER_SetMixers(lines, 3), 1);
    EXPECT_EQ(dests(), (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(Model.mixers[0].src, RUD);
    // The fixed line came with source 0 but is stored with source 1, since a line with source 0
    // counts as unused.
    EXPECT_EQ(Model.mixers[1].src, 1);
    EXPECT_EQ(Model.mixers[1].curve.type, CURVE_FIXED);
    // not a complex slot: the trim is always applied
    EXPECT_TRUE(Model.mixers[0].flags & MIXER_USETRIM);
    EXPECT_EQ(Model.mixers[2].src, THR);
    Mixer got[4];
    EXPECT_EQ(MIXER_GetMixers(1, got, 4), 2u);
    EXPECT_EQ(got[1].scalar, 50);
    // The count returned is what was copied, capped by the buffer size, not the number of lines on
    // the slot.
    EXPECT_EQ(MIXER_GetMixers(1, got, 1), 1u);
    EXPECT_EQ(MIXER_GetMixers(7, got, 4), 0u);
}

TEST_F(MixerList, ComplexSlotKeepsTheTrimFlagAsGiven) {
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    const Mixer lines[] = {make_line({0, AIL}),
                           make_line({0, ELE, MUX_ADD, 100, 0, 0, CURVE_NONE, {}, true})};
    ASSERT_EQ(MIXER_SetMixers(lines, 2), 1);
    EXPECT_FALSE(Model.mixers[0].flags & MIXER_USETRIM);
    EXPECT_TRUE(Model.mixers[1].flags & MIXER_USETRIM);
}

TEST_F(MixerList, SetMixersAcceptsLinesFromTheListItself) {
    Model.templates[0] = Model.templates[1] = MIXERTEMPLATE_SIMPLE;
    Model.mixers[0] = make_line({0, AIL});
    Model.mixers[1] = make_line({1, ELE});
    Model.mixers[2] = make_line({1, RUD});
    // The argument points into the very list being rewritten, so the line has to be saved before
    // slot 1 is cleared. Only ELE is passed, so RUD goes.
    ASSERT_EQ(MIXER_SetMixers(&Model.mixers[1], 1), 1);
    EXPECT_EQ(dests(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Model.mixers[1].src, ELE);
}

TEST_F(MixerList, Templates) {
    // 25 is the last slot; 26 is ignored on write and reads as 0.
    MIXER_SetTemplate(25, MIXERTEMPLATE_CYC2);
    EXPECT_EQ(MIXER_GetTemplate(25), static_cast<unsigned>(MIXERTEMPLATE_CYC2));
    MIXER_SetTemplate(26, MIXERTEMPLATE_SIMPLE);  // no such slot
    EXPECT_EQ(MIXER_GetTemplate(26), 0u);
    const char* names[] = {"None",    "Simple",  "Expo&DR", "Complex",
                           "Cyclic1", "Cyclic2", "Cyclic3", "Unknown"};
    for (unsigned t = 0; t < 8; t++) EXPECT_STREQ(MIXER_TemplateName(t), names[t]);
    const char* swash[] = {"None", "120", "120X", "140", "90", ""};
    for (unsigned t = 0; t < 6; t++) EXPECT_STREQ(MIXER_SwashType(t), swash[t]);
    // Both calls return the model's own arrays, not copies.
    EXPECT_EQ(MIXER_GetAllMixers(), Model.mixers);
    EXPECT_EQ(MIXER_GetAllTrims(), Model.trims);
}

}  // namespace
