// Reading model files, templates and layout files into Model.
#include <strings.h>

#include <cstring>

#include "config/ini_values.h"
#include "config/model_config.h"
#include "config/model_file.h"
#include "config/model_layout.h"
#include "config/model_names.h"
#include "core/ini.h"
#include "hal/clock.h"
#include "model/curves.h"
#include "model/datalog.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"

using namespace model_file;

namespace {

// Characters without the terminator; Model.name needs room for one more.
constexpr size_t MODEL_NAME_MAX = 22;
// Also without the terminator, so each virtname entry needs at least 10 bytes.
constexpr size_t VIRTNAME_MAX = 9;

// Outlives a single read: a file without an "automap" line leaves it as it was, so clear_auto_map
// has to run before the read whose answer matters.
uint8_t auto_map;

bool is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
bool starts(const char* s, const char* prefix) { return strncasecmp(s, prefix, strlen(prefix)) == 0; }
int32_t num(const char* value) { return ini_atoi(value); }

// Sets `bit` of `field` when `on`, else clears it.
template <typename T>
void set_bit(T& field, unsigned bit, bool on) {
    if (on)
        field = static_cast<T>(field | (1u << bit));
    else
        field = static_cast<T>(field & ~(1u << bit));
}

// Stores an enumerated name's index when known; unknown names are ignored.
template <typename T, size_t N>
int set_enum(T& field, const char* value, const char* const (&table)[N]) {
    const int i = name_index(value, table);
    if (i >= 0) field = static_cast<T>(i);
    // Accepted even when the name is unknown; the field then keeps the value it had before the
    // line.
    return 1;
}

// The number after a section's prefix: -1 when it is 0 or not a number (the
// section's keys are errors), 0 when above `max` (ignored), else the number.
int section_index(const char* section, const char* prefix, int max) {
    // "channel3" gives 3, "channel0" and "channelx" give -1.
    const int32_t n = ini_atoi(section + strlen(prefix));
    if (n <= 0) return -1;
    return n > max ? 0 : n;
}

// The line most recently started by a "src" key, or nullptr before any.
Mixer* last_mixer() {
    // New lines take the first entry without a source, so the last entry with one is the newest.
    // Searching from the back finds it without a separate index that would have to be reset for
    // each file.
    for (int i = NUM_MIXERS - 1; i >= 0; i--)
        if (Model.mixers[i].src) return &Model.mixers[i];
    return nullptr;
}

// Keys that stand before the first section header.
int top_level(const char* name, const char* value) {
    if (is(name, "name")) {
        const size_t n = strlen(value) < MODEL_NAME_MAX ? strlen(value) : MODEL_NAME_MAX;
        memcpy(Model.name, value, n);
        Model.name[n] = '\0';
        rstrip(Model.name);  // a cut name does not end in a blank, as no read value does
        return 1;
    }
    // The form "return a = b, 1" used from here on stores the value and then yields 1, accepted.
    if (is(name, "permanent_timer")) return Model.permanent_timer = num(value), 1;
    if (is(name, "mixermode")) return set_enum(Model.mixer_mode, value, MIXER_MODE_NAMES);
    if (is(name, "icon")) return CONFIG_ParseIconName(Model.icon, value);
    if (is(name, "type")) {
        const int t = name_index(value, MODEL_TYPE_NAMES);
        // Unlike the mixer mode, an unknown model type refuses the line.
        if (t < 0) return 0;
        Model.type = static_cast<ModelType>(t);
        return 1;
    }
    if (is(name, "automap")) return auto_map = num(value) ? 1 : 0, 1;
    // Accepted so that a file carrying this key still reads; nothing is stored.
    if (is(name, "template")) return 1;
    return 0;
}

int radio(const char* name, const char* value) {
    if (is(name, "protocol")) {
        for (int i = 0; i < PROTOCOL_COUNT; i++) {
            if (is(value, ProtocolNames[i])) {
                // Set before the load and kept afterwards. The "protocol_opts" section is matched
                // against the loaded protocol's options, so "radio" has to come first in the file,
                // as write_radio puts it. An unknown protocol name changes nothing and is still
                // accepted.
                Model.protocol = i;
                PROTOCOL_Load(1);  // so that the option names can be read
                break;
            }
        }
        return 1;
    }
    if (is(name, "num_channels")) {
        // Clamped, not refused: a refused line would leave 0 channels, and the
        // protocol's own maximum is applied when it starts.
        const int32_t n = num(value);
        // Without the clamp the 8-bit cast would wrap: 300 would become 44.
        Model.num_channels = static_cast<uint8_t>(n < 0 ? 0 : n > NUM_OUT_CHANNELS ? NUM_OUT_CHANNELS : n);
        return 1;
    }
    if (is(name, "fixed_id")) return Model.fixed_id = num(value), 1;
    if (is(name, "videosrc")) return Model.videosrc = get_source(value), 1;
    if (is(name, "videoch")) return Model.videoch = static_cast<uint8_t>(num(value)), 1;
    if (is(name, "videocontrast")) return Model.videocontrast = static_cast<int8_t>(num(value)), 1;
    if (is(name, "videobrightness")) return Model.videobrightness = static_cast<int8_t>(num(value)), 1;
    if (is(name, "ground_level")) return Model.ground_level = num(value), 1;
    if (is(name, "tx_power")) {
        // An unknown power name leaves Model.tx_power alone.
        for (int i = 0; i < TXPOWER_LAST; i++)
            if (is(value, RADIO_TX_POWER_VAL[i])) Model.tx_power = static_cast<TxPower>(i);
        return 1;
    }
    return 0;
}

// Finds the option by its name in the current protocol's table and stores under the same index.
// With no table at all the lines are accepted and dropped; with a table, an option it does not
// list is refused.
int protocol_opts(const char* name, const char* value) {
    const ProtoOptionTable table = PROTOCOL_GetOptions();
    if (!table) return 1;
    ProtoOptionInfo info;
    for (int i = 0; i < NUM_PROTO_OPTS && PROTOCOL_OptionInfo(table, i, &info); i++) {
        if (!map_equal(info.name, name)) continue;
        if (info.numeric) {
            // A value from the file is kept inside the option's declared range.
            Model.protocol_opts[i] = PROTOCOL_ClampOption(table, i, num(value));
        } else {
            // For an option with named values the stored number is the position of the name. An
            // unknown value keeps what was there.
            for (int v = 0; v < info.count; v++)
                if (map_equal(info.values[v], value)) Model.protocol_opts[i] = static_cast<int16_t>(v);
        }
        return 1;
    }
    return 0;
}

// Mixer sections carry no number. A "src" key claims the next free entry and the keys after it act
// on that entry, so "src" has to be the first key of its section, which is how write_mixer prints
// it.
int mixer(const char* name, const char* value) {
    if (is(name, "src")) {
        const uint8_t src = get_source(value);
        // Source 0 marks a free entry, so it cannot start a line.
        if (!src) return 1;
        for (Mixer& m : Model.mixers) {
            if (!m.src) {
                m.src = src;
                break;
            }
        }
        return 1;
    }
    Mixer* m = last_mixer();
    if (!m) return 1;  // no line to act on yet
    if (is(name, "dest")) {
        const uint8_t src = get_source(value);
        // Output and virtual channels share one run of slots from SRC_FIRST_CHANNEL up to
        // SRC_FIRST_PPM. An inverted name has bit 7 set and falls outside it.
        if (src < SRC_FIRST_CHANNEL || src >= SRC_FIRST_PPM) return 0;  // not a channel slot
        m->dest = static_cast<uint8_t>(src - SRC_FIRST_CHANNEL);
        return 1;
    }
    if (is(name, "switch")) return m->sw = get_source(value), 1;
    if (is(name, "scalar")) return m->scalar = static_cast<int8_t>(num(value)), 1;
    if (is(name, "offset")) return m->offset = static_cast<int8_t>(num(value)), 1;
    if (is(name, "usetrim")) return MIXER_SetUseTrim(*m, num(value) != 0), 1;
    if (is(name, "muxtype")) {
        const int t = name_index(value, MUX_TYPE_NAMES);
        // An unknown name gives -1, which must not reach the setter as a huge unsigned number.
        if (t >= 0) MIXER_SetMuxType(*m, static_cast<unsigned>(t));
        return 1;
    }
    if (is(name, "curvetype")) {
        const int t = name_index(value, CURVE_TYPE_NAMES);
        if (t >= 0) m->curve.type = static_cast<uint32_t>(t);
        return 1;
    }
    if (is(name, "points")) {
        int32_t p[MAX_POINTS];
        // Loads the current points first, so a list shorter than MAX_POINTS changes just its
        // leading ones.
        for (int i = 0; i < MAX_POINTS; i++) p[i] = m->curve.points[i];
        parse_number_list(value, p, MAX_POINTS);
        // Clamping keeps the sign: 200 becomes 127, where a bare cast would give -56.
        for (int i = 0; i < MAX_POINTS; i++) m->curve.points[i] = clamp_s8(p[i]);
        return 1;
    }
    if (is(name, "smooth")) return m->curve.smooth = num(value) ? 1 : 0, 1;
    return 0;
}

// idx counts from 0, so section "channel1" arrives here as 0.
int channel(int idx, const char* name, const char* value) {
    Limit& l = Model.limits[idx];
    if (is(name, "reverse")) return set_bit(l.flags, 0, num(value) != 0), 1;
    if (is(name, "failsafe")) {
        if (is(value, "off")) {
            // Clears the flag and leaves the stored position. A number, 0 included, sets both, so
            // "failsafe=0" means hold position 0 and not "off".
            l.flags &= static_cast<uint8_t>(~CH_FAILSAFE_EN);
        } else {
            l.failsafe = static_cast<int8_t>(num(value));
            l.flags |= CH_FAILSAFE_EN;
        }
        return 1;
    }
    if (is(name, "safetysw")) return l.safetysw = get_source(value), 1;
    if (is(name, "safetyval")) return l.safetyval = static_cast<int16_t>(num(value)), 1;
    if (is(name, "max")) return l.max = static_cast<uint8_t>(num(value)), 1;
    // "min=-100" is stored as 100, and write_channels puts the sign back.
    if (is(name, "min")) return l.min = static_cast<uint8_t>(-num(value)), 1;  // stored as a magnitude
    if (is(name, "speed")) return l.speed = static_cast<uint8_t>(num(value)), 1;
    if (is(name, "scalar")) return l.servoscale = static_cast<uint8_t>(num(value)), 1;
    // A key of its own, not a spelling of "scalar": names are compared over their full length.
    if (is(name, "scalar-")) return l.servoscale_neg = static_cast<uint8_t>(num(value)), 1;
    if (is(name, "subtrim")) return l.subtrim = static_cast<int16_t>(num(value)), 1;
    if (is(name, "template")) return set_enum(Model.templates[idx], value, TEMPLATE_NAMES);
    return 0;
}

int virtchan(int idx, const char* name, const char* value) {
    if (is(name, "name")) {
        const size_t n = strlen(value) < VIRTNAME_MAX ? strlen(value) : VIRTNAME_MAX;
        memcpy(Model.virtname[idx], value, n);
        Model.virtname[idx][n] = '\0';
        rstrip(Model.virtname[idx]);
        return 1;
    }
    // Templates of virtual channels follow those of the output channels in one array, so
    // "virtchan1" uses index NUM_OUT_CHANNELS.
    if (is(name, "template")) return set_enum(Model.templates[NUM_OUT_CHANNELS + idx], value, TEMPLATE_NAMES);
    return 0;
}

int ppm_in(const char* name, const char* value) {
    if (is(name, "mode")) {
        int mode = -1;
        for (int i = 0; i < 4; i++)
            if (map_equal(PPMIN_MODE_NAMES[i], value)) mode = i;
        // Mode and channel count share ppm_in_setup; the count is taken out and packed again so
        // that a change of mode keeps it.
        if (mode >= 0)
            Model.ppm_in_setup =
                PPMIN_Setup(static_cast<unsigned>(mode), PPMIN_NumChannels(Model.ppm_in_setup));
        return 1;
    }
    if (is(name, "num_channels")) {
        // Added to the mode bits as the file has it; masked so that a large
        // count cannot reach them.
        Model.ppm_in_setup |= PPMIN_Setup(PPM_IN_OFF, static_cast<unsigned>(num(value)));
        return 1;
    }
    if (is(name, "centerpw")) return Model.centerpw = static_cast<uint16_t>(num(value)), 1;
    if (is(name, "deltapw")) return Model.deltapw = static_cast<uint16_t>(num(value)), 1;
    if (is(name, "switch")) return Model.ppm_in_switch = get_source(value), 1;
    if (starts(name, "map")) {
        // "map1" is index 0. What the stored number means depends on the mode, so the "mode" line
        // has to come before the maps.
        const int32_t n = ini_atoi(name + 3);
        if (n < 1 || n > MAX_PPM_IN_CHANNELS) return 0;
        const uint8_t src = get_source(value);
        if (PPMIN_Mode(Model.ppm_in_setup) == PPM_IN_TRAIN1) {
            if (src >= SRC_FIRST_VIRT) return 0;  // only output channels can be replaced
            // In this mode the map holds a channel index from 0, with -1 for a source ahead of the
            // first channel. In the other modes it holds the source number itself.
            Model.ppm_map[n - 1] =
                static_cast<int8_t>(src < SRC_FIRST_CHANNEL ? -1 : src - SRC_FIRST_CHANNEL);
        } else {
            if (src > NUM_SOURCES) return 0;  // an inverted source has no meaning here
            Model.ppm_map[n - 1] = static_cast<int8_t>(src);
        }
        return 1;
    }
    return 0;
}

// Button and switch names that match nothing become 0, which write_trims leaves out.
int trim(int idx, const char* name, const char* value) {
    Trim& t = Model.trims[idx];
    if (is(name, "src")) return t.src = get_source(value), 1;
    if (is(name, "pos")) return t.pos = get_button(value), 1;
    if (is(name, "neg")) return t.neg = get_button(value), 1;
    if (is(name, "step")) return t.step = static_cast<uint8_t>(num(value)), 1;
    // The mixer stops at the last source when it looks for the switch's position.
    if (is(name, "switch")) return t.sw = get_abbrev_switch(value), 1;
    if (is(name, "value")) {
        int32_t v[NUM_TRIM_ELEMS];
        // As with curve points, values the line does not reach keep what they had.
        for (int i = 0; i < NUM_TRIM_ELEMS; i++) v[i] = t.value[i];
        parse_number_list(value, v, NUM_TRIM_ELEMS);
        for (int i = 0; i < NUM_TRIM_ELEMS; i++) t.value[i] = clamp_s8(v[i]);
        return 1;
    }
    return 0;
}

int swash(const char* name, const char* value) {
    if (is(name, "type")) return set_enum(Model.swash_type, value, SWASH_TYPE_NAMES);
    // The position in this list is the bit number in swash_invert; write_swash uses the same
    // order.
    const char* const inv[] = {"ele_inv", "ail_inv", "col_inv"};
    for (unsigned i = 0; i < 3; i++) {
        if (is(name, inv[i])) {
            // A line can set its bit but not clear it; "ele_inv=0" leaves the bit as it was.
            if (num(value)) Model.swash_invert |= static_cast<uint8_t>(1u << i);
            return 1;
        }
    }
    if (is(name, "ail_mix")) return Model.ail_mix = static_cast<uint8_t>(num(value)), 1;
    if (is(name, "ele_mix")) return Model.ele_mix = static_cast<uint8_t>(num(value)), 1;
    if (is(name, "col_mix")) return Model.col_mix = static_cast<uint8_t>(num(value)), 1;
    return 0;
}

// "time" is cut to 16 bits, while "val" is stored without that cast.
int timer(int idx, const char* name, const char* value) {
    Timer& t = Model.timers[idx];
    if (is(name, "type")) return set_enum(t.type, value, TIMER_TYPE_NAMES);
    if (is(name, "src")) return t.src = get_source(value), 1;
    if (is(name, "resetsrc")) return t.resetsrc = get_source(value), 1;
    if (is(name, "time")) return t.time = static_cast<uint16_t>(num(value)), 1;
    if (is(name, "val")) return t.val = num(value), 1;
    return 0;
}

int telemalarm(int idx, const char* name, const char* value) {
    if (is(name, "source")) {
        char buf[NAME_BUF];
        // Starts at 1 because 0 in telem_alarm means the alarm is unused. A name that is not found
        // refuses the line and keeps the old source.
        for (int i = 1; i <= TELEMETRY_GetNumTelemSrc(); i++) {
            if (is(TELEMETRY_ShortName(buf, static_cast<unsigned>(i)), value)) {
                Model.telem_alarm[idx] = static_cast<uint8_t>(i);
                return 1;
            }
        }
        return 0;
    }
    // Set: the alarm fires at or below the threshold (shown "<=").
    if (is(name, "above"))
        return set_bit(Model.telem_alarm_below, static_cast<unsigned>(idx), num(value) != 0), 1;
    if (is(name, "value")) return Model.telem_alarm_val[idx] = num(value), 1;
    return 0;
}

// "source" may appear many times, once for each logged item, and each line adds one bit to the
// set.
int datalog(const char* name, const char* value) {
    char buf[NAME_BUF];
    if (is(name, "switch")) return Model.datalog.enable = get_source(value), 1;
    if (is(name, "rate")) {
        for (unsigned i = 0; i < DATALOG_NUM_RATES; i++)
            if (map_equal(DATALOG_RateString(i), value)) Model.datalog.rate = static_cast<uint8_t>(i);
        return 1;
    }
    if (is(name, "source")) {
        for (unsigned i = 0; i < DATALOG_NUM_ITEMS; i++) {
            const char* item = DATALOG_Source(buf, i);
            // Items without a name are passed over, so an empty value selects nothing.
            if (item[0] && map_equal(item, value)) {
                // Eight items to a byte: item 10 is bit 2 of byte 1.
                Model.datalog.source[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
                break;
            }
        }
        return 1;
    }
    return 0;
}

// Here the key is the source and the value is the rule for it. "Auto" is kept at index 0, which is
// why a name that resolves to 0 must be refused: it would overwrite that entry.
int safety(const char* name, const char* value) {
    unsigned src = 0;
    if (!is(name, "Auto")) {
        src = get_source(name);
        if (src == 0 || src > NUM_SOURCES) return 0;  // unknown or inverted: not a safety entry
    }
    return set_enum(Model.safety[src], value, SAFETY_NAMES);
}

// Sections numbered from 1 after their prefix: the keys of entry N - 1.
struct Numbered {
    const char* prefix;
    int count;
    int (*keys)(int idx, const char* name, const char* value);
};
// The handler takes the first prefix that fits, so no entry may begin with another's prefix, nor
// may an unnumbered section name begin with one of these.
constexpr Numbered kNumbered[] = {
    {"channel", NUM_OUT_CHANNELS, channel},
    {"virtchan", NUM_VIRT_CHANNELS, virtchan},
    {"trim", NUM_TRIMS, trim},
    {"timer", NUM_TIMERS, timer},
    {"telemalarm", TELEM_NUM_ALARMS, telemalarm},
};

}  // namespace

namespace model_file {

// Called once per line; the section name alone picks the function that gets the key. The order of
// the tests matters where a prefix is compared, and a section known to none of them is refused.
int model_ini_handler(void* user, const char* section, const char* name, const char* value) {
    CLOCK_ResetWatchdog();  // a model file has several hundred lines
    if (section[0] == '\0') return top_level(name, value);
    for (const Numbered& n : kNumbered) {
        if (!starts(section, n.prefix)) continue;
        const int idx = section_index(section, n.prefix, n.count);
        if (idx < 0) return 0;
        // A number above the count is accepted and ignored, so a file with more channels or timers
        // than there is room for still reads.
        return idx ? n.keys(idx - 1, name, value) : 1;
    }
    if (is(section, "radio")) return radio(name, value);
    if (is(section, "protocol_opts")) return protocol_opts(name, value);
    if (starts(section, "mixer")) return mixer(name, value);
    if (is(section, "ppm-in")) return ppm_in(name, value);
    if (is(section, "swash")) return swash(name, value);
    if (is(section, "datalog")) return datalog(name, value);
    if (starts(section, "safety")) return safety(name, value);
    if (starts(section, "gui-")) return layout_ini_handler(user, section, name, value);
    return 0;
}

// Call before a read; auto_map_requested gives the answer after it.
void clear_auto_map() { auto_map = 0; }
bool auto_map_requested() { return auto_map != 0; }

}  // namespace model_file
