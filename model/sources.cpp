/*
 * Names the input sources, steps through them for the selectors and reports the inputs a user
 * moves. The selectors take the inversion off a source, work on the bare number and put the
 * inversion back at the end. Inputs flagged in Transmitter.ignore_src are stepped over there,
 * though they can still be named. INPUT_CheckChanges compares readings with the state that
 * INPUT_Init clears, and passes on at most one change per call.
 */
#include "model/sources.h"

#include <cstdlib>

#include "core/records.h"
#include "core/tfp_format.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "gui/textsel.h"
#include "hal/inputs.h"
#include "model/mixer.h"

namespace {

constexpr int NAME_SIZE = 24;
constexpr int NUM_ANALOG = 8;
constexpr int FIRST_SWITCH = NUM_ANALOG + 1;  // 9

constexpr const char* input_names[NUM_ANALOG] = {"AIL", "ELE", "THR", "RUD", "AUX4", "AUX5", "AUX6", "AUX7"};

struct SwitchPos {
    const char* name;
    uint8_t pos;
};
// Inputs 9-22; the positions of one switch are consecutive, from 0.
constexpr SwitchPos switch_inputs[NUM_INPUTS - NUM_ANALOG] = {
    {"RUD DR", 0}, {"RUD DR", 1}, {"ELE DR", 0}, {"ELE DR", 1}, {"AIL DR", 0}, {"AIL DR", 1}, {"GEAR", 0},
    {"GEAR", 1},   {"MIX", 0},    {"MIX", 1},    {"MIX", 2},    {"FMODE", 0},  {"FMODE", 1},  {"FMODE", 2},
};

struct Alias {
    const char* name;
    uint8_t src;
};
// A bare switch name means its position 1: GEAR is 16, the second GEAR entry above. DR, DR0 and
// DR1 all name the AIL DR switch, at 13 for position 0 and 14 for position 1.
constexpr Alias aliases[] = {
    {"DR", 14}, {"AIL DR", 14}, {"RUD DR", 10}, {"ELE DR", 12}, {"GEAR", 16}, {"DR0", 13}, {"DR1", 14},
};

constexpr const char* button_names[] = {
    "None",    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+",
    "TRIMRH-", "TRIMRH+", "TRIM_L-", "TRIM_L+", "TRIM_R-", "TRIM_R+", "Left",
    "Right",   "Down",    "Up",      "Enter",   "Exit",
};

bool is_switch(unsigned src) { return src >= FIRST_SWITCH && src <= static_cast<unsigned>(NUM_INPUTS); }
const SwitchPos& switch_of(unsigned src) { return switch_inputs[src - FIRST_SWITCH]; }

bool absent(unsigned src) {
    // Bit n of the mask belongs to source n. The range test comes first and keeps the shift below
    // 32 for any source number.
    return src >= 1 && src <= static_cast<unsigned>(NUM_INPUTS) && (Transmitter.ignore_src & (1u << src));
}

// Virtual channel names are at most 9 characters; a full field has no terminator.
int virtname_len(const char* name) {
    int n = 0;
    while (n < 9 && name[n]) n++;
    return n;
}

// `buf` must hold NAME_SIZE characters. `real` ignores a virtual channel's own name, and `abbrev`
// leaves out the switch position: untranslated, inverted source 14 reads "!AIL DR1", or "!AIL DR"
// when abbreviated.
const char* source_name(char* buf, unsigned src, bool real, bool abbrev) {
    const char* inv = SRC_IsInverted(src) ? "!" : "";
    const unsigned idx = SRC_Number(src);
    if (idx >= 1 && idx <= NUM_ANALOG) {
        tfp_snprintf(buf, NAME_SIZE, "%s%s", inv, _tr(input_names[idx - 1]));
    } else if (is_switch(idx)) {
        const SwitchPos& sw = switch_of(idx);
        if (abbrev)
            tfp_snprintf(buf, NAME_SIZE, "%s%s", inv, _tr(sw.name));
        else
            tfp_snprintf(buf, NAME_SIZE, "%s%s%d", inv, _tr(sw.name), sw.pos);
    } else if (idx >= static_cast<unsigned>(SRC_FIRST_CHANNEL) &&
               idx < static_cast<unsigned>(SRC_FIRST_VIRT)) {
        tfp_snprintf(buf, NAME_SIZE, "%s%s%d", inv, _tr("Ch"), static_cast<int>(idx - SRC_FIRST_CHANNEL + 1));
    } else if (idx >= static_cast<unsigned>(SRC_FIRST_VIRT) && idx < static_cast<unsigned>(SRC_FIRST_PPM)) {
        const int v = static_cast<int>(idx - SRC_FIRST_VIRT);
        const char* name = Model.virtname[v];
        const int len = virtname_len(name);
        if (!real && len) {
            char own[10];
            // Copied so that %s finds a terminator even when all nine characters are in use.
            for (int k = 0; k < len; k++) own[k] = name[k];
            own[len] = 0;
            tfp_snprintf(buf, NAME_SIZE, "%s%s", inv, own);
        } else
            tfp_snprintf(buf, NAME_SIZE, "%s%s%d", inv, _tr("Virt"), v + 1);
    } else if (idx >= static_cast<unsigned>(SRC_FIRST_PPM) && idx <= static_cast<unsigned>(SRC_LAST)) {
        tfp_snprintf(buf, NAME_SIZE, "%s%s%d", inv, _tr("PPM"), static_cast<int>(idx - SRC_FIRST_PPM + 1));
    } else {
        // 0, and numbers no source has
        tfp_snprintf(buf, NAME_SIZE, "%s%s", inv, _tr("None"));
    }
    return buf;
}

// Steps over absent inputs in direction `dir` (a press counts as down).
uint8_t skip_absent(int v, int dir) {
    // With 9 and 10 absent, 9 going up becomes 11 and 10 going down becomes 8. Source 0 and the
    // sources above the inputs are never absent, so the walk ends there at the latest.
    const int d = dir > 0 ? 1 : -1;
    while (v > 0 && v <= NUM_SOURCES && absent(static_cast<unsigned>(v))) v += d;
    if (v < 0) v = 0;
    if (v > NUM_SOURCES) v = NUM_SOURCES;
    return static_cast<uint8_t>(v);
}

// Readings divided by 128, as last reported; 10000 is kept as 78, which fits the type.
int8_t last_analogs[NUM_ANALOG];
uint32_t last_switches;  // bit k: input 9 + k was on
InputChangeFn change_handler;

}  // namespace

const char* const tx_stick_names[4] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

const char* INPUT_SourceName(char* buf, unsigned src) { return source_name(buf, src, false, false); }
const char* INPUT_SourceNameReal(char* buf, unsigned src) { return source_name(buf, src, true, false); }
const char* INPUT_SourceNameAbbrevSwitch(char* buf, unsigned src) {
    return source_name(buf, src, false, true);
}
const char* INPUT_SourceNameAbbrevSwitchReal(char* buf, unsigned src) {
    return source_name(buf, src, true, true);
}

const char* INPUT_ButtonName(unsigned button) {
    // Names are indexed by button number, with 0 for none.
    return button < sizeof(button_names) / sizeof(button_names[0]) ? button_names[button] : "";
}

const char* INPUT_MapSourceName(unsigned i, unsigned* src) {
    // Callers can count i up from 0 until nullptr comes back; `src` is left untouched then.
    if (i >= sizeof(aliases) / sizeof(aliases[0])) return nullptr;
    *src = aliases[i].src;
    return aliases[i].name;
}

int INPUT_SwitchPos(unsigned src) {
    src = SRC_Number(src);
    return is_switch(src) ? switch_of(src).pos : -1;
}

int INPUT_NumSwitchPos(unsigned src) {
    src = SRC_Number(src);
    if (!is_switch(src)) return 0;
    const SwitchPos& sw = switch_of(src);
    // Positions count from 0, so the highest one plus one is the number of positions. Starting
    // with the position of `src` itself, only later inputs need a look.
    int n = sw.pos + 1;
    for (unsigned i = src + 1; i <= static_cast<unsigned>(NUM_INPUTS); i++) {
        if (absent(i)) continue;
        const SwitchPos& other = switch_of(i);
        if (other.name != sw.name) continue;
        if (other.pos + 1 > n) n = other.pos + 1;
    }
    return n;
}

int INPUT_GetFirstSwitch(unsigned src) {
    const int pos = INPUT_SwitchPos(src);
    // Source 19 is MIX position 2 and gives 17. Position 0 and sources that are not switches give
    // themselves.
    return pos > 0 ? static_cast<int>(src) - pos : static_cast<int>(src);
}

uint8_t INPUT_SelectSource(uint8_t src, int dir, bool* changed) {
    const bool inv = SRC_IsInverted(src);
    const int old = SRC_Number(src);
    const int v = GUI_TextSelectHelper(old, 0, NUM_SOURCES, dir, 1, 1, nullptr);
    const uint8_t result = skip_absent(v, dir);
    // Compared after absent inputs are skipped and without the inversion, so it tells whether the
    // source number really moved.
    if (changed) *changed = result != old;
    return SRC_Make(result, inv);
}

// Which way it stepped follows from the values themselves (the helper never wraps).
uint8_t INPUT_GetAbbrevSource(uint8_t origval, uint8_t newval, [[maybe_unused]] int dir) {
    // Makes a switch act as one entry in the list. Both values must be bare numbers without the
    // inversion bit.
    if (newval == origval || newval == 0) return newval;
    const int pos = INPUT_SwitchPos(newval);
    if (pos < 1) return newval;
    const int first = INPUT_GetFirstSwitch(newval);
    // Going down from 20 to 19 lands on 17, the first MIX position. Going up from 17 to 18 leaves
    // the switch: 17 plus 3 positions is 20.
    const int v = newval < origval ? first : first + INPUT_NumSwitchPos(static_cast<unsigned>(first));
    return skip_absent(v, newval < origval ? -1 : 1);
}

uint8_t INPUT_SelectAbbrevSource(uint8_t src, int dir) {
    const bool inv = SRC_IsInverted(src);
    const uint8_t old = SRC_Number(src);
    const int v = GUI_TextSelectHelper(old, 0, NUM_SOURCES, dir, 1, 1, nullptr);
    // Absent inputs are skipped first, so the switch logic gets a position that exists.
    const uint8_t stepped = skip_absent(v, dir);
    return SRC_Make(INPUT_GetAbbrevSource(old, stepped, dir), inv);
}

uint8_t INPUT_SelectInput(uint8_t src, uint8_t input, bool* changed) {
    if (changed) *changed = SRC_Number(src) != input;
    // The new input takes over the inversion of the old source.
    return SRC_Make(input, SRC_IsInverted(src));
}

void INPUT_Init() {
    // The baseline becomes centred sticks and switches off; the change handler stays set.
    for (int8_t& a : last_analogs) a = 0;
    last_switches = 0;
}

// With nullptr, changes go to GUI_HandleInput.
void INPUT_SetChangeHandler(InputChangeFn fn) { change_handler = fn; }

void INPUT_CheckChanges() {
    int found = 0;
    int32_t value = 0;
    for (int i = 1; i <= NUM_ANALOG; i++) {
        const int32_t reading = CHAN_ReadInput(i);
        const int8_t v = static_cast<int8_t>(reading >> 7);
        // The baseline moves only when a change is reported, so slow movement adds up until it
        // passes 35 steps of 128. Another stick moved in the same call keeps its old baseline and
        // can be reported by the next one.
        if (!found && std::abs(v - last_analogs[i - 1]) > 35) {
            found = MIXER_MapChannel(i);
            value = reading;
            last_analogs[i - 1] = v;
        }
    }
    for (int i = FIRST_SWITCH; i <= NUM_INPUTS; i++) {
        const uint32_t bit = 1u << (i - FIRST_SWITCH);
        const bool on = CHAN_ReadInput(i) > 0;
        // Only turning on is reported, with a fixed value of 10000. Unlike the sticks, the stored
        // switch state is refreshed on every call, whether or not the change was reported.
        if (on && !(last_switches & bit) && !found) {
            found = i;
            value = 10000;
        }
        if (on)
            last_switches |= bit;
        else
            last_switches &= ~bit;
    }
    // Sticks are tested before switches and lower numbers first, which decides what is reported
    // when several inputs move at once.
    if (found) (change_handler ? change_handler : GUI_HandleInput)(found, value);
}
