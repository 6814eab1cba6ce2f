// What the model file's reader and writer share: the file's own name tables,
// the two ways names are compared, source and button names, and number lists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace model_file {

constexpr size_t NAME_BUF = 48;  // holds every source, telemetry, timer or item name

extern const char* const MODEL_TYPE_NAMES[3];
extern const char* const MIXER_MODE_NAMES[2];
extern const char* const MUX_TYPE_NAMES[7];
extern const char* const CURVE_TYPE_NAMES[15];
extern const char* const TEMPLATE_NAMES[7];
extern const char* const SWASH_TYPE_NAMES[5];
extern const char* const TIMER_TYPE_NAMES[5];
extern const char* const SAFETY_NAMES[4];
extern const char* const PPMIN_MODE_NAMES[4];
extern const char* const ELEM_NAMES[9];

// The comparison used for source, item, rate, option, element and page names:
// equal ignoring the case of letters, and "_" matches a blank.
bool map_equal(const char* a, const char* b);
// Index of `name` in `table` (case-insensitive, otherwise exact), or -1.
int name_index(const char* name, const char* const* table, int count);
template <size_t N>
int name_index(const char* name, const char* const (&table)[N]) {
    return name_index(name, table, static_cast<int>(N));
}

// A source value: a source name (as written), a stick name or an older alias,
// optionally after "!" (inverted). 0 when nothing matches.
uint8_t get_source(const char* name);
// The first source 1..56 whose abbreviated switch name is `name` (bit 7 set
// after a leading "!"), or 0.
uint8_t get_abbrev_switch(const char* name);
// Button number by name, or 0.
uint8_t get_button(const char* name);

// A comma-separated list of numbers: digits accumulate, a "-" anywhere in an
// element makes it negative, an empty element ("10,,20") reads 0, any other
// character ends the list. Reads at most
// `max` elements into `out` (elements not reached keep their values); returns
// how many were read and, in *rest, where the list stopped.
int parse_number_list(const char* text, int32_t* out, int max, const char** rest = nullptr);

// Clamps for list elements stored into 8-bit fields.
int8_t clamp_s8(int32_t v);

}  // namespace model_file
