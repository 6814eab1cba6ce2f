/*
 * Converts between the text of model files and the small numbers kept in Model. The tables give
 * each enumerated value its word, and the lookups go the other way by comparing the text with the
 * name of every candidate until one fits. Two comparisons are in use: map_equal, which lets "_"
 * stand for a blank, and strcasecmp, which does not. The functions keep no state; names are built
 * in a local buffer of NAME_BUF bytes that is reused for each candidate.
 */
#include "config/model_names.h"

#include <strings.h>

#include "core/records.h"
#include "model/sources.h"

namespace model_file {

// In this table and those below, an entry's position is the number stored in Model, so inserting
// or reordering entries changes what existing values mean.
const char* const MODEL_TYPE_NAMES[3] = {"heli", "plane", "multi"};
const char* const MIXER_MODE_NAMES[2] = {"Advanced", "Standard"};
const char* const MUX_TYPE_NAMES[7] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
const char* const CURVE_TYPE_NAMES[15] = {
    "none",     "fixed",  "min/max", "zero/max", "greater-than-0", "less-than-0", "absval",  "expo",
    "deadband", "3point", "5point",  "7point",   "9point",         "11point",     "13point",
};
const char* const TEMPLATE_NAMES[7] = {"none",    "simple",  "expo_dr", "complex",
                                       "cyclic1", "cyclic2", "cyclic3"};
const char* const SWASH_TYPE_NAMES[5] = {"None", "120", "120X", "140", "90"};
const char* const TIMER_TYPE_NAMES[5] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop", "permanent"};
const char* const SAFETY_NAMES[4] = {"none", "min", "zero", "max"};
const char* const PPMIN_MODE_NAMES[4] = {"none", "channel", "stick", "extend"};
// The layout reader tries each index below ELEM_LAST, so every element type needs an entry here.
const char* const ELEM_NAMES[9] = {"Small-box", "Big-box", "Toggle",  "Bargraph", "V-trim",
                                   "H-trim",    "Model",   "Battery", "TxPower"};

// Stops at the first pair that does not match; a shorter string fails at its terminator, so
// neither is read past its end.
bool map_equal(const char* a, const char* b) {
    for (;; a++, b++) {
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x == y) {
            if (!x) return true;
            continue;
        }
        if ((x >= 'a' && x - 32 == y) || (y >= 'a' && y - 32 == x)) continue;
        if ((x == '_' && y == ' ') || (x == ' ' && y == '_')) continue;
        return false;
    }
}

int name_index(const char* name, const char* const* table, int count) {
    for (int i = 0; i < count; i++)
        if (strcasecmp(name, table[i]) == 0) return i;
    return -1;
}

// Current source names go first, then stick names, then aliases, so a current name wins over an
// alias spelled the same. Stick index 0 is source 1.
uint8_t get_source(const char* name) {
    const bool inverted = name[0] == '!';
    if (inverted) name++;
    char buf[NAME_BUF];
    for (unsigned i = 0; i <= NUM_SOURCES; i++)
        if (map_equal(INPUT_SourceNameReal(buf, i), name)) return SRC_Make(i, inverted);
    for (unsigned i = 0; i < NUM_STICKS; i++)
        if (map_equal(tx_stick_names[i], name)) return SRC_Make(i + 1, inverted);
    unsigned src = 0;
    // The alias list has no count; a null name ends it.
    for (unsigned i = 0;; i++) {
        const char* alias = INPUT_MapSourceName(i, &src);
        if (!alias) break;
        if (map_equal(alias, name)) return SRC_Make(src, inverted);
    }
    return SRC_Make(0, inverted);
}

// Starts at source 1 and returns a plain 0 on failure, even after "!", so callers can test for 0.
uint8_t get_abbrev_switch(const char* name) {
    // The writer prints an inverted switch with "!", as it does every source.
    const bool inverted = name[0] == '!';
    if (inverted) name++;
    char buf[NAME_BUF];
    for (unsigned i = 1; i <= NUM_SOURCES; i++)
        if (map_equal(INPUT_SourceNameAbbrevSwitchReal(buf, i), name)) return SRC_Make(i, inverted);
    return 0;
}

// Button numbers start at 1 and an empty name ends the list, which leaves 0 free to mean no
// button.
uint8_t get_button(const char* name) {
    for (unsigned i = 1;; i++) {
        const char* b = INPUT_ButtonName(i);
        if (!b[0]) return 0;
        if (strcasecmp(name, b) == 0) return static_cast<uint8_t>(i);
    }
}

// "10,,-20,x" gives 10, 0 and -20, returns 3 and leaves *rest at "x". A blank ends the list too:
// "1, 2" yields just the 1.
int parse_number_list(const char* text, int32_t* out, int max, const char** rest) {
    int count = 0;
    const char* p = text;
    while (count < max) {
        int64_t value = 0;
        bool negative = false;
        const char* start = p;
        while (*p && *p != ',') {
            if (*p >= '0' && *p <= '9') {
                // Saturate: a long run of digits must not overflow.
                if (value < INT32_MAX) value = value * 10 + (*p - '0');
                // The 64-bit value has room for one digit too many before it is cut back; once at
                // the limit, further digits are skipped.
                if (value > INT32_MAX) value = INT32_MAX;
            } else if (*p == '-') {
                negative = true;
            } else {
                break;  // any other character ends the whole list
            }
            p++;
        }
        // An empty element between two commas reads 0; anything else that is no
        // number (the end of the text included) ends the list.
        if (p == start && *p != ',') break;
        out[count++] = static_cast<int32_t>(negative ? -value : value);
        if (*p != ',') break;
        // Stepping over the comma makes *rest point at the name that follows the numbers.
        p++;
    }
    if (rest) *rest = p;
    return count;
}

// The range is symmetric, so -128 becomes -127.
int8_t clamp_s8(int32_t v) { return static_cast<int8_t>(v < -127 ? -127 : v > 127 ? 127 : v); }

}  // namespace model_file
