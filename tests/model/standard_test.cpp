// Standard mixer mode and the channel order by protocol.
#include "model/standard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "model/channel_order.h"
#include "model/timer.h"
#include "tests/model/model_fixture.h"
#include "tests/support/local_model_hooks.h"

namespace {

// The protocols these tests select, with the channel maps the protocol table
// gives them; PPM and any other number have none.
enum : int { NO_MAP = 0, DEVO = 1, DSM2 = 2, PPM = 3, FRSKYX = 4 };
const uint8_t* channel_map_of(int protocol) {
    switch (protocol) {
        case DEVO: return EATRG;
        case DSM2: return TAERG;
        case FRSKYX: return AETRG;
        default: return nullptr;
    }
}
struct ProtocolMaps : txtest::LocalModelHooks {
    ProtocolMaps() { channel_map = channel_map_of; }
};

using SlotLines = std::vector<std::pair<int, int>>;  // (slot, switch) in list order

SlotLines lines_of_model() {
    SlotLines out;
    for (const Mixer& m : Model.mixers) {
        if (!m.src) break;
        out.emplace_back(m.dest, m.sw);
    }
    return out;
}

class ChannelOrder : public ModelTest {
protected:
    ProtocolMaps maps;
};

TEST_F(ChannelOrder, FromDevoToDsm2SwapsChannels1And3) {
    Model.protocol = DSM2;
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    Model.templates[2] = MIXERTEMPLATE_COMPLEX;
    Model.templates[4] = MIXERTEMPLATE_SIMPLE;
    load_lines({{0, ELE}, {2, THR}, {2, AUX4, MUX_ADD}, {4, GEAR1}});
    Model.limits[0].max = 90;
    Model.limits[2].flags = CH_REVERSE;
    Model.safety[CH1] = 1;
    Model.timers[0].src = CH1;
    Model.timers[0].resetsrc = INV(CH1);  // inverted references stay
    Model.timers[1].src = CH1 + 4;        // Ch5 keeps its place
    Model.trims[0].src = CH1 + 2;
    Model.trims[0].sw = CH1;
    Model.trims[1].src = 1;  // a stick, not a channel
    Model.layout.elem[0] = LayoutElement{1, 1, ELEM_TOGGLE, CH1, {}};
    Model.layout.elem[1] = LayoutElement{2, 1, ELEM_SMALLBOX, CH1 + 40, {}};
    Model.layout.elem[2] = LayoutElement{3, 1, ELEM_BAR, 3, {}};
    Model.layout.elem[3] = LayoutElement{4, 1, ELEM_VTRIM, 1, {}};  // a trim number
    Model.datalog.source[(61 + CH1) / 8] |= 1u << ((61 + CH1) % 8);

    RemapChannelsForProtocol(EATRG);

    // the lines to channel 1 now drive channel 3 and the other way round
    EXPECT_EQ(lines_of_model(), (SlotLines{{0, 0}, {0, 0}, {2, 0}, {4, 0}}));
    EXPECT_EQ(Model.mixers[0].src, THR);
    EXPECT_EQ(Model.mixers[1].src, AUX4);
    EXPECT_EQ(Model.mixers[2].src, ELE);
    EXPECT_EQ(Model.limits[2].max, 90);
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE);
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.safety[CH1], 0);
    EXPECT_EQ(Model.safety[CH1 + 2], 1);
    EXPECT_EQ(Model.timers[0].src, CH1 + 2);
    EXPECT_EQ(Model.timers[0].resetsrc, INV(CH1));
    EXPECT_EQ(Model.timers[1].src, CH1 + 4);
    EXPECT_EQ(Model.trims[0].src, CH1);
    EXPECT_EQ(Model.trims[0].sw, CH1 + 2);
    EXPECT_EQ(Model.trims[1].src, 1);
    EXPECT_EQ(Model.layout.elem[0].src, CH1 + 2u);
    EXPECT_EQ(Model.layout.elem[1].src, CH1 + 42u);
    EXPECT_EQ(Model.layout.elem[2].src, 1u);
    EXPECT_EQ(Model.layout.elem[3].src, 1u);
    EXPECT_FALSE(Model.datalog.source[(61 + CH1) / 8] & (1u << ((61 + CH1) % 8)));
    EXPECT_TRUE(Model.datalog.source[(63 + CH1) / 8] & (1u << ((63 + CH1) % 8)));
}

TEST_F(ChannelOrder, NothingMovesWithoutTwoDifferentMaps) {
    const struct {
        int protocol;
        const uint8_t* from;
    } cases[] = {
        {NO_MAP, EATRG},                 // to a protocol without a map
        {DSM2, nullptr},                 // from one without
        {PPM, TAERG},    {DEVO, EATRG},  // the same map
        {99, EATRG},                     // a number no protocol has: no map
    };
    for (const auto& c : cases) {
        SetUp();
        Model.protocol = c.protocol;
        Model.templates[0] = MIXERTEMPLATE_SIMPLE;
        load_lines({{0, ELE}});
        Model.limits[0].max = 90;
        const ModelConfig before = Model;
        RemapChannelsForProtocol(c.from);
        EXPECT_EQ(std::memcmp(&before, &Model, sizeof(Model)), 0) << c.protocol;
    }
}

TEST_F(ChannelOrder, AetrFromEatrSwapsChannels1And2) {
    Model.protocol = FRSKYX;
    Model.templates[0] = Model.templates[1] = MIXERTEMPLATE_SIMPLE;
    load_lines({{0, ELE}, {1, AIL}});
    RemapChannelsForProtocol(EATRG);
    EXPECT_EQ(Model.mixers[0].src, AIL);
    EXPECT_EQ(Model.mixers[0].dest, 0);
    EXPECT_EQ(Model.mixers[1].src, ELE);
    EXPECT_EQ(Model.mixers[1].dest, 1);
}

// A standard helicopter as the DEVO template lays it out: elevator on
// channel 1, aileron on 2 (both swash outputs), throttle on 3.
class Standard : public ModelTest {
protected:
    ProtocolMaps maps;

    void SetUp() override {
        ModelTest::SetUp();
        Model.protocol = DEVO;
        Model.mixer_mode = MIXER_STANDARD;
        Model.templates[0] = MIXERTEMPLATE_CYC2;
        Model.templates[1] = MIXERTEMPLATE_CYC1;
        Model.templates[5] = MIXERTEMPLATE_CYC3;
        for (int slot : {2, 18}) Model.templates[slot] = MIXERTEMPLATE_COMPLEX;
        for (int slot : {3, 16, 17}) Model.templates[slot] = MIXERTEMPLATE_EXPO_DR;
        for (int slot : {4, 6}) Model.templates[slot] = MIXERTEMPLATE_SIMPLE;
    }
};

TEST_F(Standard, PresetSetsRolesAndRebuildsOneLinePerSwitchPosition) {
    load_lines({
        {2, THR, MUX_REPLACE, 90},
        {3, RUD},
        {4, 1, MUX_REPLACE, 40, 0, 0, CURVE_FIXED},
        {VSLOT(1), AIL},
        {VSLOT(2), ELE},
        {VSLOT(2), ELE, MUX_REPLACE, 75, 0, ELE_DR1},
        {VSLOT(2), ELE, MUX_REPLACE, 50, 0, ELE_DR1},
        {VSLOT(3), THR},
        {VSLOT(3), THR, MUX_REPLACE, 100, 0, FMODE1},
        {VSLOT(3), THR, MUX_REPLACE, 100, 0, FMODE2},
        {VSLOT(3), THR, MUX_REPLACE, -100, 0, INV(GEAR0)},
    });
    Model.limits[2].safetysw = INV(GEAR1);
    STDMIXER_Preset();

    const StdChannelMap& s = mapped_std_channels;
    EXPECT_EQ(s.aile, 16);
    EXPECT_EQ(s.elev, 17);
    EXPECT_EQ(s.throttle, 2);
    EXPECT_EQ(s.rudd, 3);
    EXPECT_EQ(s.pitch, 18);
    EXPECT_EQ(s.gear, 4);
    EXPECT_EQ(s.aux2, 6);
    EXPECT_EQ(s.actual_aile, 1);
    EXPECT_EQ(s.actual_elev, 0);
    EXPECT_EQ(s.hold_sw, GEAR1);       // the throttle's safety switch, not inverted
    EXPECT_EQ(s.fly_mode_sw, FMODE1);  // read back from the pitch lines
    EXPECT_EQ(s.gyro_sw, MIX0);
    EXPECT_EQ(s.dr_ail_sw, AIL_DR0);
    EXPECT_EQ(s.dr_ele_sw, ELE_DR1);
    EXPECT_EQ(s.dr_rud_sw, FMODE0);

    EXPECT_EQ(lines_of_model(), (SlotLines{
                                    {2, 0},
                                    {2, FMODE1},
                                    {2, FMODE2},  // throttle: flight mode
                                    {3, 0},
                                    {3, FMODE1},
                                    {3, FMODE2},  // rudder: FMODE as dual rate
                                    {4, 0},
                                    {4, MIX1},
                                    {4, MIX2},  // gyro
                                    {16, 0},
                                    {16, AIL_DR1},  // aileron dual rate
                                    {17, 0},
                                    {17, ELE_DR1},  // elevator: third line dropped
                                    {18, 0},
                                    {18, FMODE1},
                                    {18, FMODE2},      // pitch per flight mode,
                                    {18, INV(GEAR0)},  // then the hold line
                                }));
    // new lines are copies of the line before them
    Mixer thr[4];
    ASSERT_EQ(MIXER_GetMixers(2, thr, 4), 3u);
    EXPECT_EQ(thr[2].scalar, 90);
    Mixer pitch[4];
    ASSERT_EQ(MIXER_GetMixers(18, pitch, 4), 4u);
    EXPECT_EQ(pitch[3].scalar, -100);
    Mixer elev[4];
    ASSERT_EQ(MIXER_GetMixers(17, elev, 4), 2u);
    EXPECT_EQ(elev[1].scalar, 75);
}

TEST_F(Standard, ChangedSwitchAssignments) {
    load_lines({{3, RUD},
                {3, RUD, MUX_REPLACE, 50, 0, FMODE1},
                {3, RUD, MUX_REPLACE, 25, 0, FMODE2},
                {VSLOT(1), AIL}});
    STDMIXER_Preset();
    mapped_std_channels.dr_rud_sw = RUD_DR1;  // any position names the switch
    mapped_std_channels.dr_ail_sw = MIX2;
    STDMIXER_SaveSwitches();
    EXPECT_EQ(lines_of_model(), (SlotLines{{3, 0}, {3, RUD_DR1}, {16, 0}, {16, MIX1}, {16, MIX2}}));
    // not a switch: one line for every position
    mapped_std_channels.dr_rud_sw = AIL;
    STDMIXER_SaveSwitches();
    EXPECT_EQ(lines_of_model(), (SlotLines{{3, 0}, {16, 0}, {16, MIX1}, {16, MIX2}}));
}

TEST_F(Standard, PresetDoesNothingInAdvancedMode) {
    Model.mixer_mode = MIXER_ADVANCED;
    load_lines({{2, THR}});
    const ModelConfig before = Model;
    STDMIXER_Preset();
    EXPECT_EQ(std::memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_EQ(mapped_std_channels.aile, 0);
}

TEST_F(Standard, ChannelOrderForTwoProtocols) {
    load_lines({{2, THR}, {2, AUX5, MUX_ADD}, {VSLOT(10), AIL}, {4, GEAR1}});
    Model.templates[25] = MIXERTEMPLATE_SIMPLE;
    Model.limits[2].safetysw = INV(GEAR0);
    Model.limits[2].safetyval = -100;
    Model.limits[0].safetysw = AIL_DR1;  // only the last one of channels 1-3 counts
    Model.limits[0].safetyval = 50;
    Model.timers[0].src = CH1 + 2;
    Model.timers[0].type = TIMER_COUNTDOWN;
    Model.timers[0].time = 90;
    Model.timers[1].src = 0;  // a timer without a source keeps it

    STDMIXER_SetChannelOrderByProtocol();  // DEVO: throttle stays on channel 3
    const StdChannelMap& s = mapped_std_channels;
    EXPECT_EQ(s.throttle, 2);
    EXPECT_EQ(s.actual_aile, 1);
    EXPECT_EQ(s.actual_elev, 0);
    EXPECT_EQ(s.aile, 16);
    EXPECT_EQ(s.elev, 17);
    EXPECT_EQ(Model.limits[2].safetysw, INV(GEAR0));
    // a line on virtual channel 10 is deleted
    EXPECT_EQ(lines_of_model(), (SlotLines{{2, 0}, {2, 0}, {4, 0}}));

    Model.protocol = DSM2;  // throttle first
    STDMIXER_SetChannelOrderByProtocol();
    EXPECT_EQ(s.throttle, 0);
    EXPECT_EQ(s.actual_aile, 1);
    EXPECT_EQ(s.actual_elev, 2);
    EXPECT_EQ(s.aile, 16);
    EXPECT_EQ(s.elev, 17);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
    EXPECT_EQ(Model.templates[25], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.limits[0].safetysw, INV(GEAR0));
    EXPECT_EQ(Model.limits[0].safetyval, -100);
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_EQ(Model.limits[2].safetyval, 0);
    // the throttle line follows; other lines of the old throttle channel go
    // with its new cyclic template
    EXPECT_EQ(lines_of_model(), (SlotLines{{0, 0}, {4, 0}}));
    EXPECT_EQ(Model.mixers[0].src, THR);
    EXPECT_EQ(Model.timers[0].src, CH1);
    EXPECT_EQ(Model.timers[1].src, 0);
    EXPECT_EQ(TIMER_GetValue(0), 90000);
}

// The shape standard mode needs, with three-position switches everywhere.
const std::vector<Line> kValid = {
    {2, THR},
    {2, THR, MUX_REPLACE, 100, 0, FMODE1},
    {2, THR, MUX_REPLACE, 100, 0, FMODE2},
    {3, RUD},
    {3, RUD, MUX_REPLACE, 100, 0, FMODE1},
    {3, RUD, MUX_REPLACE, 100, 0, FMODE2},
    {4, 1, MUX_REPLACE, 100, 0, 0, CURVE_FIXED},
    {4, 1, MUX_REPLACE, 50, 0, MIX1, CURVE_FIXED},
    {4, 1, MUX_REPLACE, 20, 0, MIX2, CURVE_FIXED},
    {VSLOT(1), AIL},
    {VSLOT(1), AIL, MUX_REPLACE, 100, 0, MIX1},
    {VSLOT(1), AIL, MUX_REPLACE, 100, 0, MIX2},
    {VSLOT(2), ELE},
    {VSLOT(2), ELE, MUX_REPLACE, 100, 0, MIX1},
    {VSLOT(2), ELE, MUX_REPLACE, 100, 0, MIX2},
    {VSLOT(3), THR},
    {VSLOT(3), THR, MUX_REPLACE, 100, 0, FMODE1},
    {VSLOT(3), THR, MUX_REPLACE, 100, 0, FMODE2},
};

TEST_F(Standard, Validation) {
    const std::vector<Line>& valid = kValid;
    auto check = [&](std::vector<Line> lines, bool expected, const char* what) {
        SetUp();
        Model.templates[25] = MIXERTEMPLATE_SIMPLE;
        load_lines(lines);
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), expected ? 1 : 0) << what;
    };
    check(valid, true, "valid");
    std::vector<Line> with_hold = valid;
    with_hold.push_back({VSLOT(3), THR, MUX_REPLACE, -100, 0, INV(GEAR0)});
    check(with_hold, true, "pitch with a hold line");
    std::vector<Line> extra_add = valid;
    extra_add.push_back({2, AUX4, MUX_ADD});  // only replace lines are counted
    check(extra_add, true, "an add line");
    std::vector<Line> on_virt10 = valid;
    on_virt10.push_back({VSLOT(10), AIL});
    check(on_virt10, false, "a line on virtual channel 10");
    std::vector<Line> short_throttle(valid.begin() + 1, valid.end());
    check(short_throttle, false, "two throttle lines");
    SetUp();
    Model.templates[5] = MIXERTEMPLATE_NONE;  // two cyclic outputs only
    load_lines(valid);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 0);
}

// Switching an advanced model to standard mode starts from nothing known:
// the roles may be zero (no standard model loaded since start) or another
// model's.
TEST_F(Standard, ValidationTakesTheRolesAndReadsTheSwitchesBack) {
    Model.mixer_mode = MIXER_ADVANCED;
    load_lines(kValid);
    const SlotLines before = lines_of_model();
    ASSERT_EQ(mapped_std_channels.pitch, 0);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
    const StdChannelMap& s = mapped_std_channels;
    EXPECT_EQ(s.pitch, 18);
    EXPECT_EQ(s.throttle, 2);
    EXPECT_EQ(s.gear, 4);
    EXPECT_EQ(s.dr_ail_sw, MIX1);
    EXPECT_EQ(s.fly_mode_sw, FMODE1);
    // what the model page does next keeps the lines on their switches (the
    // pitch's last line becomes its hold line on GEAR)
    STDMIXER_SetChannelOrderByProtocol();
    STDMIXER_SaveSwitches();
    SlotLines expected = before;
    expected.emplace_back(18, INV(GEAR0));
    EXPECT_EQ(lines_of_model(), expected);

    // another model's switch assignment left over is not used
    mapped_std_channels = StdChannelMap{16, 17, 2, 3, 18, 4, 6, 1, 0, 20, 15, 17, 13, 11, 9};
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
    EXPECT_EQ(mapped_std_channels.dr_rud_sw, FMODE1);
}

// The lines standard mode builds for a switch assignment are valid again:
// two-position dual-rate switches give fewer than nine cyclic lines.
TEST_F(Standard, TheLinesStandardModeBuildsStayValid) {
    const struct {
        uint8_t ail, ele, rud, fly;
    } cases[] = {
        {AIL_DR0, ELE_DR0, FMODE0, FMODE0},  // the defaults: 2 + 2 + 3
        {AIL_DR0, ELE_DR0, RUD_DR0, FMODE0},
        {MIX0, ELE_DR0, FMODE0, FMODE0},
        {AIL_DR0, ELE_DR0, FMODE0, GEAR0},  // two flight modes
    };
    for (const auto& c : cases) {
        SetUp();
        load_lines(kValid);
        STDMIXER_Preset();
        StdChannelMap& s = mapped_std_channels;
        s.dr_ail_sw = c.ail;
        s.dr_ele_sw = c.ele;
        s.dr_rud_sw = c.rud;
        s.fly_mode_sw = c.fly;
        STDMIXER_SaveSwitches();
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1)
            << int(c.ail) << " " << int(c.rud) << " " << int(c.fly);
        // and back in advanced mode, switching to standard again is allowed
        Model.mixer_mode = MIXER_ADVANCED;
        std::memset(&mapped_std_channels, 0, sizeof(mapped_std_channels));
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1)
            << int(c.ail) << " " << int(c.rud) << " " << int(c.fly);
    }

    // lines that match neither shape: aileron on a three-position switch
    // with only two lines
    SetUp();
    std::vector<Line> short_aile = kValid;
    short_aile.erase(short_aile.begin() + 11);  // Virt1 on MIX2
    load_lines(short_aile);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 0);
}

TEST_F(Standard, ModeNames) {
    EXPECT_STREQ(STDMIXER_ModeName(0), "Advanced");
    EXPECT_STREQ(STDMIXER_ModeName(1), "Standard");
}

}  // namespace
