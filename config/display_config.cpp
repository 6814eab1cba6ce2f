/*
 * Turns the theme INI file into the global Display record. CONFIG_ReadDisplay clears the record,
 * presets the default font and hands theme_ini_handler to the INI reader, which calls it with
 * section, key and value. The handler picks the target by section: plain records go through the
 * table-driven assign_int, while label and graph sections have helpers of their own. Values are
 * written straight into Display, so the file is applied over the presets and a later line wins
 * over an earlier one for the same field.
 */
#include "config/display_config.h"

#include <strings.h>

#include <cstddef>
#include <cstring>

#include "config/ini_values.h"
#include "core/ini.h"

// The position carries meaning: label_section uses the index of the matching name directly as the
// index into Display.labels. Reordering the names without the enum would send settings to the
// wrong label.
const char* const LABEL_DESC_NAMES[NUM_LABEL_DESCS] = {
    "default",     "modelname",  "title",     "bigbox",       "smallbox", "battery",   "batt_alarm",
    "tiny",        "micro",      "bold",      "narrow",       "small",    "bigboxneg", "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section",  "textsel",   "button",
};

namespace {

constexpr char THEME_FILE[] = "media/config.ini";
// handle_label casts the index of the matching name to LabelType, so the order must follow that
// enum.
constexpr const char* BOX_TYPES[] = {"none",      "center",    "fill",    "outline",
                                     "underline", "squarebox", "inverted"};

// How assign_int stores a value.
enum Kind : uint8_t { KIND_U8 = 0, KIND_U16 = 1, KIND_COLOR = 2, KIND_U32 = 3, KIND_FONT = 6 };

// Binds one INI key to a byte offset, so a new plain setting needs a table row and no new branch.
struct Field {
    const char* name;
    uint16_t offset;  // within the section's record
    Kind kind;
};

// The member's own name becomes the INI key, so renaming a struct member also changes what theme
// files must say.
#define FIELD(rec, member, kind) \
    Field { #member, static_cast < uint16_t>(offsetof(rec, member)), kind }

using Keyboard = decltype(DisplayConfig::keyboard);
using Listbox = decltype(DisplayConfig::listbox);
using Scrollbar = decltype(DisplayConfig::scrollbar);
using Bargraph = decltype(DisplayConfig::bargraph);
using XYGraph = decltype(DisplayConfig::xygraph);
using Select = decltype(DisplayConfig::select);

// Offsets here count from the start of Display, while the tables below count from their own
// sub-record. The base given to assign_int has to be the record its table was built for.
constexpr Field kGeneral[] = {
    FIELD(DisplayConfig, header_height, KIND_U8),
    FIELD(DisplayConfig, header_widget_height, KIND_U8),
    FIELD(DisplayConfig, line_height, KIND_U8),
    FIELD(DisplayConfig, line_space, KIND_U8),
};
constexpr Field kSelect[] = {
    FIELD(Select, width, KIND_U8),
    FIELD(Select, color, KIND_COLOR),
};
constexpr Field kKeyboard[] = {
    FIELD(Keyboard, font, KIND_FONT),     FIELD(Keyboard, bg_color, KIND_COLOR),
    FIELD(Keyboard, fg_key1, KIND_COLOR), FIELD(Keyboard, bg_key1, KIND_COLOR),
    FIELD(Keyboard, fg_key2, KIND_COLOR), FIELD(Keyboard, bg_key2, KIND_COLOR),
    FIELD(Keyboard, fg_key3, KIND_COLOR), FIELD(Keyboard, bg_key3, KIND_COLOR),
};
constexpr Field kListbox[] = {
    FIELD(Listbox, font, KIND_FONT),       FIELD(Listbox, bg_color, KIND_COLOR),
    FIELD(Listbox, fg_color, KIND_COLOR),  FIELD(Listbox, bg_select, KIND_COLOR),
    FIELD(Listbox, fg_select, KIND_COLOR),
};
constexpr Field kScrollbar[] = {
    FIELD(Scrollbar, bg_color, KIND_COLOR),
    FIELD(Scrollbar, fg_color, KIND_COLOR),
};
constexpr Field kXYGraph[] = {
    FIELD(XYGraph, bg_color, KIND_COLOR),    FIELD(XYGraph, fg_color, KIND_COLOR),
    FIELD(XYGraph, axis_color, KIND_COLOR),  FIELD(XYGraph, grid_color, KIND_COLOR),
    FIELD(XYGraph, point_color, KIND_COLOR), FIELD(XYGraph, outline_color, KIND_COLOR),
};
// The trim record has the bar graph's shape.
constexpr Field kBargraph[] = {
    FIELD(Bargraph, bg_color, KIND_COLOR),      FIELD(Bargraph, fg_color_pos, KIND_COLOR),
    FIELD(Bargraph, fg_color_neg, KIND_COLOR),  FIELD(Bargraph, fg_color_zero, KIND_COLOR),
    FIELD(Bargraph, outline_color, KIND_COLOR),
};
#undef FIELD

// The type of `v` decides how many bytes are written, which is why assign_int casts each value.
// The width must match the member, or neighbouring bytes change too. Copying bytes also avoids any
// alignment demand on the computed address.
template <typename T>
void put(void* base, uint16_t offset, T v) {
    memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof(v));
}

// Stores `value` by the row of `table` named `key`; 1 when there was one.
template <size_t N>
int assign_int(void* base, const Field (&table)[N], const char* key, const char* value) {
    for (const Field& f : table) {
        if (strcasecmp(key, f.name) != 0) continue;
        // Narrow kinds keep only the low bits of the number: 300 for a KIND_U8 field is stored as
        // 44.
        switch (f.kind) {
            case KIND_U8: put(base, f.offset, static_cast<uint8_t>(ini_atoi(value))); break;
            case KIND_U16: put(base, f.offset, static_cast<uint16_t>(ini_atoi(value))); break;
            case KIND_COLOR: put(base, f.offset, get_color(value)); break;
            case KIND_U32: put(base, f.offset, static_cast<uint32_t>(ini_atoi(value))); break;
            // The value text is not looked at: whatever font a theme names, the field becomes 1.
            case KIND_FONT: put(base, f.offset, static_cast<uint8_t>(1)); break;
        }
        return 1;
    }
    // Tells the caller that no row matched; the theme handler drops this result, so unknown keys
    // do not count as refused lines.
    return 0;
}

// Any nonzero number sets the bit. Text without a leading number, such as "yes", parses as 0 and
// clears it.
void set_flag(uint32_t bit, const char* value) {
    if (ini_atoi(value))
        Display.flags |= bit;
    else
        Display.flags &= ~bit;
}

// Only the length of `prefix` is compared, so "general2" also counts as "general"; a section
// shorter than the prefix does not match.
bool starts_with(const char* s, const char* prefix) { return strncasecmp(s, prefix, strlen(prefix)) == 0; }

void handle_label(LabelDesc* desc, const char* key, const char* value) {
    if (strcasecmp(key, "font") == 0) {
        desc->font = 1;  // the only font a theme can choose on this display
    } else if (strcasecmp(key, "font_color") == 0) {
        desc->font_color = get_color(value);
    } else if (strcasecmp(key, "bg_color") == 0) {
        desc->fill_color = get_color(value);
    } else if (strcasecmp(key, "outline_color") == 0) {
        desc->outline_color = get_color(value);
    } else if (strcasecmp(key, "box_type") == 0) {
        // A name that is not in the list leaves the style as it was.
        for (size_t i = 0; i < sizeof(BOX_TYPES) / sizeof(BOX_TYPES[0]); i++)
            if (strcasecmp(value, BOX_TYPES[i]) == 0) desc->style = static_cast<LabelType>(i);
    }
}

int label_section(const char* section, const char* key, const char* value) {
    // "font", one separator character (not looked at), the label's name.
    if (strlen(section) <= 5) return 0;
    // For "font_title" the text from index 5 is "title", which is entry 2, so Display.labels[2] is
    // filled. An unknown label name ends in 0, a refused line, whereas an unknown key inside a
    // known label is accepted.
    for (int i = 0; i < NUM_LABEL_DESCS; i++) {
        if (strcasecmp(section + 5, LABEL_DESC_NAMES[i]) == 0) {
            handle_label(&Display.labels[i], key, value);
            return 1;
        }
    }
    return 0;
}

int graph_section(void* rec, uint32_t transparent_bit, const char* key, const char* value) {
    // The trim record arrives here too, so its layout has to stay identical to the bar graph's.
    auto* bar = static_cast<Bargraph*>(rec);
    if (strcasecmp(key, "transparent") == 0) {
        set_flag(transparent_bit, value);
    } else if (strcasecmp(key, "fg_color") == 0) {
        // One key sets all three colours. A separate fg_color_neg or similar only survives when it
        // comes after fg_color in the file.
        bar->fg_color_pos = bar->fg_color_neg = bar->fg_color_zero = get_color(value);
    } else {
        assign_int(rec, kBargraph, key, value);
    }
    return 1;
}

// Returns 1 to accept a line and 0 to refuse it; only the font sections can refuse one.
int theme_ini_handler(void*, const char* section, const char* key, const char* value) {
    if (starts_with(section, "font")) return label_section(section, key, value);
    if (starts_with(section, "general")) {
        if (strcasecmp(key, "bat_icon") == 0)
            set_flag(SHOW_BAT_ICON, value);
        else
            assign_int(&Display, kGeneral, key, value);  // header_time and the like are ignored
        return 1;
    }
    // The comma operator discards the result of assign_int and returns 1, so keys this display
    // does not know are tolerated.
    if (starts_with(section, "select")) return assign_int(&Display.select, kSelect, key, value), 1;
    if (starts_with(section, "keyboard")) return assign_int(&Display.keyboard, kKeyboard, key, value), 1;
    if (starts_with(section, "listbox")) return assign_int(&Display.listbox, kListbox, key, value), 1;
    if (starts_with(section, "scrollbar")) return assign_int(&Display.scrollbar, kScrollbar, key, value), 1;
    if (strcasecmp(section, "xygraph") == 0) return assign_int(&Display.xygraph, kXYGraph, key, value), 1;
    if (strcasecmp(section, "bargraph") == 0)
        return graph_section(&Display.bargraph, BAR_TRANSPARENT, key, value);
    if (strcasecmp(section, "trim") == 0) return graph_section(&Display.trim, TRIM_TRANSPARENT, key, value);
    return 1;  // unknown sections are left to other displays
}

}  // namespace

// Keeps the top 5, 6 and 5 bits of red, green and blue. For "ff8000" red gives 31, green 32 and
// blue 0, packed as 0xFC00.
uint16_t get_color(const char* text) {
    const uint32_t rgb = ini_hextoul(text);
    return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                 ((rgb >> 3) & 0x1F));
}

int CONFIG_ReadDisplay() {
    // Also clears the flags and every label, so nothing of a previously read theme survives. It
    // has to come before the presets below.
    memset(&Display, 0, sizeof(Display));
    // Set before parsing so that the file can override them; without a readable file they remain
    // as a usable white font.
    Display.labels[DEFAULT_FONT_INDEX].font = THEME_DEFAULT_FONT;
    Display.labels[DEFAULT_FONT_INDEX].font_color = 0xFFFF;
    return CONFIG_IniParse(THEME_FILE, theme_ini_handler, nullptr);
}
