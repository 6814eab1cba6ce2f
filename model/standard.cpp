// Standard mixer mode: fixed channel roles and one mixer line per switch
// position on each standard channel.
#include "model/standard.h"

#include "core/records.h"
#include "core/translate.h"
#include "model/channel_order.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/standard_map.h"
#include "model/timer.h"

StdChannelMap mapped_std_channels;

namespace {

constexpr uint8_t THR_INPUT = 3, AIL_INPUT = 1, ELE_INPUT = 2;
constexpr uint8_t VIRT1 = NUM_OUT_CHANNELS, VIRT2 = NUM_OUT_CHANNELS + 1, VIRT3 = NUM_OUT_CHANNELS + 2;
constexpr uint8_t LAST_SLOT = NUM_CHANNELS - 1;  // virtual channel 10: no standard use
constexpr unsigned MAX_SLOT_LINES = 4;

const uint8_t* map_or_default() {
    const uint8_t* map = std_current_map();
    return map ? map : EATRG;
}

// Position of `input` among the first three channels of the map, or `def`.
uint8_t position_of(const uint8_t* map, uint8_t input, uint8_t def) {
    for (uint8_t i = 0; i < 3; i++)
        if (map[i] == input) return i;
    return def;
}

// One line per position of `sw`; not a switch: one line for all positions.
int lines_for(uint8_t sw) {
    const int n = INPUT_NumSwitchPos(static_cast<unsigned>(INPUT_GetFirstSwitch(SRC_Number(sw))));
    return n < 1 ? 1 : n;
}

// Gives slot `slot` one line per position of `sw` (line 0 without a switch),
// keeping an existing hold line last, on "not the hold switch's first position".
void save_switch(uint8_t slot, uint8_t sw, uint8_t hold) {
    Mixer lines[MAX_SLOT_LINES + 1];
    unsigned count = MIXER_GetMixers(slot, lines, MAX_SLOT_LINES);
    if (count == 0) return;
    const int first = INPUT_GetFirstSwitch(SRC_Number(sw));
    const int n = lines_for(sw);

    bool has_hold = false;
    Mixer hold_line{};
    if (hold && count > 2 && lines[count - 1].sw != lines[1].sw) {
        hold_line = lines[count - 1];
        has_hold = true;
        count--;
    }
    lines[0].sw = 0;
    for (int k = 1; k < n; k++) {
        if (static_cast<unsigned>(k) >= count) lines[k] = lines[k - 1];
        lines[k].sw = static_cast<uint8_t>(first + k);
    }
    unsigned total = static_cast<unsigned>(n);
    if (has_hold) {
        hold_line.sw = SRC_Make(hold, true);
        lines[total++] = hold_line;
    }
    MIXER_SetMixers(lines, total);
}

// The roles and default switches of standard mode (the protocol decides
// where the throttle goes).
void preset_defaults() {
    const uint8_t* map = map_or_default();
    StdChannelMap& s = mapped_std_channels;
    s.aile = VIRT1;
    s.elev = VIRT2;
    s.throttle = position_of(map, THR_INPUT, 2);
    s.rudd = 3;
    s.pitch = VIRT3;
    s.gear = 4;
    s.aux2 = 6;
    s.actual_aile = position_of(map, AIL_INPUT, 1);
    s.actual_elev = position_of(map, ELE_INPUT, 0);
    s.fly_mode_sw = 20;  // FMODE0
    s.hold_sw = 15;      // GEAR0
    s.gyro_sw = 17;      // MIX0
    s.dr_ail_sw = 13;    // AIL DR0
    s.dr_ele_sw = 11;    // ELE DR0
    s.dr_rud_sw = 20;    // FMODE0
}

}  // namespace

const char* STDMIXER_ModeName(int mode) { return _tr(mode == MIXER_STANDARD ? "Standard" : "Advanced"); }

void STDMIXER_Preset() {
    if (Model.mixer_mode != MIXER_STANDARD) return;
    preset_defaults();
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

void STDMIXER_InitSwitches() {
    StdChannelMap& s = mapped_std_channels;
    if (s.throttle < NUM_OUT_CHANNELS && Model.limits[s.throttle].safetysw)
        s.hold_sw = SRC_Number(Model.limits[s.throttle].safetysw);
    bool gyro = false, rudd = false, aile = false, elev = false, pitch = false;
    for (const Mixer& m : Model.mixers) {
        if (m.src == 0) break;
        if (MIXER_MuxType(m) != MUX_REPLACE || m.sw == 0) continue;
        const uint8_t sw = SRC_Number(m.sw);
        if ((m.dest == s.gear || m.dest == s.aux2) && !gyro) {
            s.gyro_sw = sw;
            gyro = true;
        } else if (m.dest == s.rudd && !rudd) {
            s.dr_rud_sw = sw;
            rudd = true;
        } else if (m.dest == s.aile && !aile) {
            s.dr_ail_sw = sw;
            aile = true;
        } else if (m.dest == s.elev && !elev) {
            s.dr_ele_sw = sw;
            elev = true;
        } else if (m.dest == VIRT3 && !pitch) {
            s.fly_mode_sw = sw;
            pitch = true;
        }
    }
}

void STDMIXER_SaveSwitches() {
    const StdChannelMap& s = mapped_std_channels;
    save_switch(s.gear, s.gyro_sw, 0);
    save_switch(s.aux2, s.gyro_sw, 0);
    save_switch(s.aile, s.dr_ail_sw, 0);
    save_switch(s.elev, s.dr_ele_sw, 0);
    save_switch(s.rudd, s.dr_rud_sw, 0);
    save_switch(s.throttle, s.fly_mode_sw, 0);
    save_switch(s.pitch, s.fly_mode_sw, static_cast<uint8_t>(INPUT_GetFirstSwitch(SRC_Number(s.hold_sw))));
}

void STDMIXER_SetChannelOrderByProtocol() {
    StdChannelMap& s = mapped_std_channels;
    uint8_t safetysw = 0;
    int16_t safetyval = 0;
    for (int c = 0; c < 3; c++) {
        if (Model.limits[c].safetysw) {
            safetysw = Model.limits[c].safetysw;
            safetyval = Model.limits[c].safetyval;
        }
    }
    const uint8_t* map = map_or_default();
    s.throttle = position_of(map, THR_INPUT, 2);
    s.aile = s.actual_aile = position_of(map, AIL_INPUT, 1);
    s.elev = s.actual_elev = position_of(map, ELE_INPUT, 0);

    Model.limits[s.throttle].safetysw = safetysw;
    Model.limits[s.throttle].safetyval = safetyval;
    Model.limits[s.aile].safetysw = 0;
    Model.limits[s.aile].safetyval = 0;
    Model.limits[s.elev].safetysw = 0;
    Model.limits[s.elev].safetyval = 0;

    Model.templates[s.throttle] = MIXERTEMPLATE_COMPLEX;
    Model.templates[s.aile] = MIXERTEMPLATE_CYC1;
    Model.templates[s.elev] = MIXERTEMPLATE_CYC2;
    Model.templates[LAST_SLOT] = MIXERTEMPLATE_NONE;

    for (Mixer& m : Model.mixers) {
        if (m.src == 0) break;
        if (m.dest == LAST_SLOT)
            m.src = 0;  // dropped by the compaction below
        else if (MIXER_MuxType(m) == MUX_REPLACE && m.src == THR_INPUT && m.dest < NUM_OUT_CHANNELS)
            m.dest = s.throttle;
    }
    MIXER_SetMixers(nullptr, 0);

    s.aile = VIRT1;
    s.elev = VIRT2;
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_TIMERS); i++) {
        if (!Model.timers[i].src) continue;
        Model.timers[i].src = static_cast<uint8_t>(s.throttle + SRC_FIRST_CHANNEL);
        TIMER_Reset(i);
    }
}

int STDMIXER_ValidateTraditionModel() {
    // A model in advanced mode has had no preset: the roles would be zero (or
    // another model's), and the switch assignment saved next must be this
    // model's own.
    preset_defaults();
    STDMIXER_InitSwitches();
    const StdChannelMap& s = mapped_std_channels;
    int pitch = 0, throttle = 0, gyro = 0, cyclic = 0;
    for (const Mixer& m : Model.mixers) {
        if (m.src == 0) break;
        if (m.dest == LAST_SLOT) return 0;
        if (MIXER_MuxType(m) != MUX_REPLACE) continue;
        if (m.dest == s.pitch)
            pitch++;
        else if (m.dest == s.throttle)
            throttle++;
        else if (m.dest == s.gear || m.dest == s.aux2)
            gyro++;
        else if (m.dest == s.aile || m.dest == s.elev || m.dest == s.rudd)
            cyclic++;
    }
    int cyclic_templates = 0;
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        const uint8_t t = Model.templates[c];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3) cyclic_templates++;
    }
    if (cyclic_templates != 3) return 0;
    // Three-position switches everywhere: three lines per function.
    if (throttle == 3 && (pitch == 3 || pitch == 4) && gyro >= 3 && cyclic == 9) return 1;
    // What STDMIXER_SaveSwitches builds for the switches read back, so that
    // a model with two-position dual-rate switches stays valid once saved.
    const int fly = lines_for(s.fly_mode_sw);
    return throttle == fly && (pitch == fly || pitch == fly + 1) && gyro >= lines_for(s.gyro_sw) &&
           cyclic == lines_for(s.dr_ail_sw) + lines_for(s.dr_ele_sw) + lines_for(s.dr_rud_sw);
}
