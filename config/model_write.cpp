// Writing Model in the model file's form. Everything at its default is left
// out; the reader restores it from the model defaults.
#include <cstring>

#include "config/model_config.h"
#include "config/model_file.h"
#include "config/model_layout.h"
#include "config/model_names.h"
#include "core/tfp_format.h"
#include "model/curves.h"
#include "model/datalog.h"
#include "model/mixer.h"
#include "model/model_defaults.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"

using namespace model_file;

namespace {

// The buffer every name is printed into.
struct Names {
    // One buffer for all names: a name has to be printed before the next one is built, so a single
    // print call can use it for one name at most.
    char a[NAME_BUF];
};

const char* source(char* buf, unsigned src) { return INPUT_SourceNameReal(buf, src); }

template <size_t N>
const char* enum_name(const char* const (&table)[N], unsigned i) {
    // A number outside the table is written as the first entry, so the file gets a word that the
    // reader knows.
    return i < N ? table[i] : table[0];
}

// Compares the whole struct with a freshly defaulted one, so a field added to Limit is covered
// without a change here. d is zeroed first, which gives fields the default function may not set a
// fixed value.
bool is_default_limit(const Limit& l) {
    Limit d{};
    MIXER_SetDefaultLimit(&d);
    return memcmp(&l, &d, sizeof(d)) == 0;
}

// "src" has to be the first key, since the reader starts a new mixer on it and applies the rest to
// that one.
void write_mixer(FILE* fh, const Mixer& m, Names& n) {
    tfp_fprintf(fh, "[%s]\n", "mixer");
    tfp_fprintf(fh, "%s=%s\n", "src", source(n.a, m.src));
    // dest counts slots from 0 and the file names the source: slot 0 is written as
    // SRC_FIRST_CHANNEL. The reader subtracts the same amount.
    tfp_fprintf(fh, "%s=%s\n", "dest", source(n.a, m.dest + SRC_FIRST_CHANNEL));
    if (m.sw) tfp_fprintf(fh, "%s=%s\n", "switch", source(n.a, m.sw));
    if (m.scalar != MODEL_DEFAULT_SCALAR) tfp_fprintf(fh, "%s=%d\n", "scalar", m.scalar);
    if (m.offset) tfp_fprintf(fh, "%s=%d\n", "offset", m.offset);
    // Using trim is the default, so just the "off" case is printed.
    if (!MIXER_UsesTrim(m)) tfp_fprintf(fh, "%s=%d\n", "usetrim", 0);
    const unsigned mux = MIXER_MuxType(m);
    if (mux != MUX_REPLACE) tfp_fprintf(fh, "%s=%s\n", "muxtype", enum_name(MUX_TYPE_NAMES, mux));
    // Without a curve, type, points and smoothing are all left out.
    if (m.curve.type != CURVE_NONE) {
        tfp_fprintf(fh, "%s=%s\n", "curvetype", enum_name(CURVE_TYPE_NAMES, m.curve.type));
        const unsigned points = CURVE_NumPoints(&m.curve);
        // A curve type with no points gets no "points" line, as an empty list would say nothing.
        if (points) {
            tfp_fprintf(fh, "%s=", "points");
            for (unsigned i = 0; i < points && i < MAX_POINTS; i++)
                tfp_fprintf(fh, i ? ",%d" : "%d", m.curve.points[i]);
            tfp_fprintf(fh, "\n");
        }
        if (m.curve.smooth) tfp_fprintf(fh, "%s=1\n", "smooth");
    }
}

// The mixer sections of one channel slot; how many there were.
int write_slot_mixers(FILE* fh, unsigned slot, Names& n) {
    int count = 0;
    for (const Mixer& m : Model.mixers) {
        // Entries are filled from the front, so the first one without a source ends the list.
        if (!m.src) break;
        // Mixers come out grouped by slot, keeping their order within a slot. Reading the file
        // back therefore may arrange the table differently, but not the sequence for any one
        // channel.
        if (m.dest != slot) continue;
        write_mixer(fh, m, n);
        count++;
    }
    return count;
}

void write_radio(FILE* fh, Names& n) {
    // A number outside the protocol table would index past ProtocolNames; it is written as
    // protocol 0.
    const int p = Model.protocol >= 0 && Model.protocol < PROTOCOL_COUNT ? Model.protocol : 0;
    tfp_fprintf(fh, "[%s]\n", "radio");
    tfp_fprintf(fh, "%s=%s\n", "protocol", ProtocolNames[p]);
    if (Model.num_channels) tfp_fprintf(fh, "%s=%d\n", "num_channels", Model.num_channels);
    if (Model.fixed_id) tfp_fprintf(fh, "%s=%d\n", "fixed_id", Model.fixed_id);
    if (Model.videosrc) tfp_fprintf(fh, "%s=%s\n", "videosrc", source(n.a, Model.videosrc));
    if (Model.videoch) tfp_fprintf(fh, "%s=%d\n", "videoch", Model.videoch);
    if (Model.videocontrast) tfp_fprintf(fh, "%s=%d\n", "videocontrast", Model.videocontrast);
    if (Model.videobrightness) tfp_fprintf(fh, "%s=%d\n", "videobrightness", Model.videobrightness);
    if (Model.ground_level) tfp_fprintf(fh, "%s=%d\n", "ground_level", Model.ground_level);
    const unsigned power = Model.tx_power < TXPOWER_LAST ? Model.tx_power : TXPOWER_150mW;
    tfp_fprintf(fh, "%s=%s\n\n", "tx_power", RADIO_TX_POWER_VAL[power]);

    const ProtoOptionTable table = PROTOCOL_GetOptions();
    ProtoOptionInfo info;
    // Probes option 0 first, so that no empty "protocol_opts" section is written.
    if (!table || !PROTOCOL_OptionInfo(table, 0, &info)) return;
    tfp_fprintf(fh, "[%s]\n", "protocol_opts");
    // Runs until the table has no more options or NUM_PROTO_OPTS is reached. The options are
    // written even at their defaults, and the section follows "radio" because the reader needs the
    // protocol loaded to recognise their names.
    for (int i = 0; i < NUM_PROTO_OPTS && PROTOCOL_OptionInfo(table, i, &info); i++) {
        const int v = Model.protocol_opts[i];
        if (info.numeric)
            tfp_fprintf(fh, "%s=%d\n", info.name, v);
        else
            tfp_fprintf(fh, "%s=%s\n", info.name, info.values[v >= 0 && v < info.count ? v : 0]);
    }
    tfp_fprintf(fh, "\n");
}

// Writes each output channel's section followed by its mixers, then the virtual channels in the
// same way.
void write_channels(FILE* fh, Names& n) {
    for (unsigned c = 0; c < NUM_OUT_CHANNELS; c++) {
        const Limit& l = Model.limits[c];
        const unsigned tmpl = Model.templates[c];
        // A channel with nothing of its own to say gets no section, but its mixers still have to
        // be written.
        if (is_default_limit(l) && tmpl == MIXERTEMPLATE_NONE) {
            if (write_slot_mixers(fh, c, n)) tfp_fprintf(fh, "\n");
            continue;
        }
        tfp_fprintf(fh, "[%s%d]\n", "channel", c + 1);
        if (l.flags & CH_REVERSE) tfp_fprintf(fh, "%s=1\n", "reverse");
        if (l.safetysw) tfp_fprintf(fh, "%s=%s\n", "safetysw", source(n.a, l.safetysw));
        if (l.safetyval) tfp_fprintf(fh, "%s=%d\n", "safetyval", l.safetyval);
        if (l.max != MODEL_DEFAULT_LIMIT) tfp_fprintf(fh, "%s=%d\n", "max", l.max);
        if (l.speed) tfp_fprintf(fh, "%s=%d\n", "speed", l.speed);
        if (l.servoscale != MODEL_DEFAULT_SERVOSCALE) tfp_fprintf(fh, "%s=%d\n", "scalar", l.servoscale);
        if (l.servoscale_neg) tfp_fprintf(fh, "%s=%d\n", "scalar-", l.servoscale_neg);
        if (l.subtrim) tfp_fprintf(fh, "%s=%d\n", "subtrim", l.subtrim);
        // The flag decides and not the value, so a failsafe of 0 is printed too.
        if (l.flags & CH_FAILSAFE_EN) tfp_fprintf(fh, "%s=%d\n", "failsafe", l.failsafe);
        // The magnitude gets its sign back: 100 is written as "min=-100".
        if (l.min != MODEL_DEFAULT_LIMIT) tfp_fprintf(fh, "%s=%d\n", "min", -static_cast<int>(l.min));
        if (tmpl != MIXERTEMPLATE_NONE)
            tfp_fprintf(fh, "%s=%s\n", "template", enum_name(TEMPLATE_NAMES, tmpl));
        write_slot_mixers(fh, c, n);
        tfp_fprintf(fh, "\n");
    }
    for (unsigned v = 0; v < NUM_VIRT_CHANNELS; v++) {
        // Virtual channels continue the slot numbers of the output channels, for templates and
        // mixers alike.
        const unsigned slot = NUM_OUT_CHANNELS + v;
        const unsigned tmpl = Model.templates[slot];
        if (tmpl != MIXERTEMPLATE_NONE || Model.virtname[v][0]) {
            tfp_fprintf(fh, "[%s%d]\n", "virtchan", v + 1);
            if (Model.virtname[v][0]) {
                // One byte longer than the field and zeroed, so the copy ends in a terminator even
                // if the field is full.
                char name[sizeof(Model.virtname[v]) + 1] = {};
                memcpy(name, Model.virtname[v], sizeof(Model.virtname[v]));
                tfp_fprintf(fh, "%s=%s\n", "name", name);
            }
            if (tmpl != MIXERTEMPLATE_NONE)
                tfp_fprintf(fh, "%s=%s\n", "template", enum_name(TEMPLATE_NAMES, tmpl));
        }
        // Outside the condition above, since a virtual channel can have mixers without a name or
        // template.
        if (write_slot_mixers(fh, slot, n)) tfp_fprintf(fh, "\n");
    }
}

void write_ppm_in(FILE* fh, Names& n) {
    const unsigned mode = PPMIN_Mode(Model.ppm_in_setup);
    // With the input off the section is left out altogether, its pulse widths and map included.
    if (mode == PPM_IN_OFF) return;
    tfp_fprintf(fh, "[%s]\n", "ppm-in");
    // Goes ahead of the map lines, because the reader interprets each of those by the mode already
    // set.
    tfp_fprintf(fh, "%s=%s\n", "mode", PPMIN_MODE_NAMES[mode]);
    tfp_fprintf(fh, "%s=%d\n", "num_channels", PPMIN_NumChannels(Model.ppm_in_setup));
    if (mode != PPM_IN_SOURCE) tfp_fprintf(fh, "%s=%s\n", "switch", source(n.a, Model.ppm_in_switch));
    if (Model.centerpw) tfp_fprintf(fh, "%s=%d\n", "centerpw", Model.centerpw);
    if (Model.deltapw) tfp_fprintf(fh, "%s=%d\n", "deltapw", Model.deltapw);
    if (mode != PPM_IN_SOURCE) {
        for (int i = 0; i < MAX_PPM_IN_CHANNELS; i++) {
            const int entry = Model.ppm_map[i];
            // Only what the reader takes in this mode: a map read before its
            // mode line may hold something else.
            const int src = mode == PPM_IN_TRAIN1 ? entry + SRC_FIRST_CHANNEL : entry;
            // The test on entry is needed besides the one on src: in PPM_IN_TRAIN1 an unmapped -1
            // plus SRC_FIRST_CHANNEL would look like the source just before the first channel.
            if (entry < 0 || src >= (mode == PPM_IN_TRAIN1 ? SRC_FIRST_VIRT : NUM_SOURCES + 1)) continue;
            tfp_fprintf(fh, "%s%d=%s\n", "map", i + 1, source(n.a, static_cast<unsigned>(src)));
        }
    }
    tfp_fprintf(fh, "\n");
}

void write_trims(FILE* fh, Names& n) {
    for (int i = 0; i < NUM_TRIMS; i++) {
        const Trim& t = Model.trims[i];
        // Skipping keeps the numbers of the rest: if the first trim is unused, the second is still
        // "trim2".
        if (!t.src) continue;
        tfp_fprintf(fh, "[%s%d]\n", "trim", i + 1);
        // Sticks are written by stick name, which get_source maps back: source 1 is
        // tx_stick_names[0].
        tfp_fprintf(fh, "%s=%s\n", "src",
                    t.src >= 1 && t.src <= NUM_STICKS ? tx_stick_names[t.src - 1] : source(n.a, t.src));
        if (t.pos) tfp_fprintf(fh, "%s=%s\n", "pos", INPUT_ButtonName(t.pos));
        if (t.neg) tfp_fprintf(fh, "%s=%s\n", "neg", INPUT_ButtonName(t.neg));
        if (t.step != MODEL_DEFAULT_TRIM_STEP) tfp_fprintf(fh, "%s=%d\n", "step", t.step);
        // The abbreviated name is the one get_abbrev_switch looks for; the full source name would
        // not be searched there.
        if (t.sw) tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameAbbrevSwitchReal(n.a, t.sw));
        const int8_t* v = t.value;
        // All six values are printed as soon as one is not 0, so that each keeps its place in the
        // list.
        if (v[0] || v[1] || v[2] || v[3] || v[4] || v[5])
            tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%d\n", "value", v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

void write_swash(FILE* fh) {
    // Without a swash type, inversions and mix values are dropped even if they differ from their
    // defaults.
    if (Model.swash_type == SWASH_TYPE_NONE) return;
    tfp_fprintf(fh, "[%s]\n", "swash");
    tfp_fprintf(fh, "%s=%s\n", "type", enum_name(SWASH_TYPE_NAMES, Model.swash_type));
    const char* const inv[] = {"ele_inv", "ail_inv", "col_inv"};
    for (unsigned i = 0; i < 3; i++)
        if (Model.swash_invert & (1u << i)) tfp_fprintf(fh, "%s=1\n", inv[i]);
    if (Model.ail_mix != MODEL_DEFAULT_SWASH_MIX) tfp_fprintf(fh, "%s=%d\n", "ail_mix", Model.ail_mix);
    if (Model.ele_mix != MODEL_DEFAULT_SWASH_MIX) tfp_fprintf(fh, "%s=%d\n", "ele_mix", Model.ele_mix);
    if (Model.col_mix != MODEL_DEFAULT_SWASH_MIX) tfp_fprintf(fh, "%s=%d\n", "col_mix", Model.col_mix);
}

void write_timers(FILE* fh, Names& n) {
    for (int i = 0; i < NUM_TIMERS; i++) {
        const Timer& t = Model.timers[i];
        // A stopwatch without a source counts as unused, and a reset source alone does not get it
        // written.
        if (!t.src && t.type == TIMER_STOPWATCH) continue;
        tfp_fprintf(fh, "[%s%d]\n", "timer", i + 1);
        if (t.type != TIMER_STOPWATCH)
            tfp_fprintf(fh, "%s=%s\n", "type", enum_name(TIMER_TYPE_NAMES, static_cast<unsigned>(t.type)));
        if (t.src) tfp_fprintf(fh, "%s=%s\n", "src", source(n.a, t.src));
        if (t.resetsrc) tfp_fprintf(fh, "%s=%s\n", "resetsrc", source(n.a, t.resetsrc));
        // "time" is written for the two countdown types and "val" for the permanent timer; for
        // other types these fields are not saved.
        if ((t.type == TIMER_COUNTDOWN || t.type == TIMER_COUNTDOWN_PROP) && t.time)
            tfp_fprintf(fh, "%s=%d\n", "time", t.time);
        if (t.type == TIMER_PERMANENT && t.val) tfp_fprintf(fh, "%s=%d\n", "val", t.val);
    }
}

void write_alarms(FILE* fh, Names& n) {
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        // Source 0 marks an unused alarm, and the section number keeps the position of those that
        // follow.
        if (!Model.telem_alarm[i]) continue;
        tfp_fprintf(fh, "[%s%d]\n", "telemalarm", i + 1);
        tfp_fprintf(fh, "%s=%s\n", "source", TELEMETRY_ShortName(n.a, Model.telem_alarm[i]));
        // The key carries the bit of telem_alarm_below unchanged, just as the reader stores it.
        if (Model.telem_alarm_below & (1u << i)) tfp_fprintf(fh, "%s=1\n", "above");
        tfp_fprintf(fh, "%s=%d\n", "value", Model.telem_alarm_val[i]);
    }
}

// Written even with nothing selected. Each chosen item gets a "source" line of its own, and the
// reader collects them into the bit set again.
void write_datalog(FILE* fh, Names& n) {
    tfp_fprintf(fh, "[%s]\n", "datalog");
    tfp_fprintf(fh, "%s=%s\n", "switch", source(n.a, Model.datalog.enable));
    tfp_fprintf(fh, "%s=%s\n", "rate", DATALOG_RateString(Model.datalog.rate));
    for (unsigned i = 0; i < DATALOG_NUM_ITEMS; i++)
        if (Model.datalog.source[i / 8] & (1u << (i % 8)))
            tfp_fprintf(fh, "%s=%s\n", "source", DATALOG_Source(n.a, i));
}

void write_safety(FILE* fh, Names& n) {
    tfp_fprintf(fh, "[%s]\n", "safety");
    // Runs up to and including NUM_SOURCES, so Model.safety needs one entry more than that; index
    // 0 is the "Auto" entry.
    for (unsigned i = 0; i <= NUM_SOURCES; i++) {
        const unsigned s = Model.safety[i];
        // 0 is "none" and needs no line; 4 and up have no name in SAFETY_NAMES.
        if (!s || s >= 4) continue;
        tfp_fprintf(fh, "%s=%s\n", i ? source(n.a, i) : "Auto", SAFETY_NAMES[s]);
    }
}

}  // namespace

namespace model_file {

// The order of the parts is part of the format. The keys printed here directly must precede the
// first section header, because the reader takes lines without a section as top-level ones, and
// "radio" must precede what depends on the protocol.
void write_model(FILE* fh, void*) {
    Names n;
    // The extra zero byte ends the string even when Model.name fills its array.
    char name[sizeof(Model.name) + 1] = {};
    memcpy(name, Model.name, sizeof(Model.name));
    tfp_fprintf(fh, "%s=%s\n", "name", name);
    if (Model.permanent_timer) tfp_fprintf(fh, "%s=%d\n", "permanent_timer", Model.permanent_timer);
    tfp_fprintf(fh, "%s=%s\n", "mixermode",
                enum_name(MIXER_MODE_NAMES, static_cast<unsigned>(Model.mixer_mode)));
    if (Model.icon[0]) {
        char icon[sizeof(Model.icon) + 1] = {};
        memcpy(icon, Model.icon, sizeof(Model.icon));
        const size_t dir = sizeof(MODEL_ICON_DIR) - 1;
        // The icon directory is cut off when the path starts with it, so the file holds the bare
        // name; another path is written whole.
        tfp_fprintf(fh, "%s=%s\n", "icon", strncmp(icon, MODEL_ICON_DIR, dir) == 0 ? icon + dir : icon);
    }
    // The helicopter type is the default and is left out.
    if (Model.type != MODELTYPE_HELI) tfp_fprintf(fh, "%s=%s\n", "type", CONFIG_ModelTypeName(Model.type));
    write_radio(fh, n);
    write_channels(fh, n);
    write_ppm_in(fh, n);
    write_trims(fh, n);
    write_swash(fh);
    write_timers(fh, n);
    write_alarms(fh, n);
    write_datalog(fh, n);
    write_safety(fh, n);
    write_layout(fh);
}

}  // namespace model_file
