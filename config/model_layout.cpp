/*
 * Turns "gui-" lines into Model.layout and Model.layout back into lines. The handler gets one line
 * at a time and sorts it into quick page or element. An element goes into the first free slot, so
 * the order of lines becomes the order of slots, and the writer walks them from the front to the
 * first free one. Box and bar sources have a numbering of their own that reader and writer must
 * agree on. Quick pages are matched by name against the table bound with LAYOUT_SetPages, so bind
 * it before reading or writing them.
 */
#include "config/model_layout.h"

#include <strings.h>

#include <cstring>

#include "config/model_names.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"

namespace {
int no_pages() { return 0; }
const char* no_name(int) { return ""; }
constexpr LayoutPages unbound_pages = {no_pages, no_name};
const LayoutPages* pages = &unbound_pages;
}  // namespace

// Keeps the pointer, not a copy: the table must stay valid while it is bound.
void LAYOUT_SetPages(const LayoutPages* p) { pages = p ? p : &unbound_pages; }

namespace model_file {

namespace {

constexpr char LAYOUT_SECTION[] = "gui-66x26";
constexpr char GUI_PREFIX[] = "gui-";
constexpr char QUICKPAGE[] = "quickpage";
// The longest list is a toggle's: x, y and three extra numbers.
constexpr int MAX_ELEM_NUMBERS = 5;
// Box sources: 1-4 timers, 5-62 telemetry values 1-58, 63 on: source + 40.
constexpr int BOX_TELEM_FIRST = 5;
constexpr int BOX_TELEM_VALUES = 58;
// Source 23 becomes 63, the first value after the telemetry range 5 to 62.
constexpr int BOX_SOURCE_OFFSET = 40;
constexpr int BAR_SOURCE_OFFSET = 22;

bool is_box(unsigned type) { return type == ELEM_SMALLBOX || type == ELEM_BIGBOX; }
bool is_trim(unsigned type) { return type == ELEM_VTRIM || type == ELEM_HTRIM; }

// Position 0,0 marks a free slot, so it cannot serve as a place for an element.
int free_slot() {
    for (int i = 0; i < NUM_ELEMS; i++)
        if (Model.layout.elem[i].x == 0 && Model.layout.elem[i].y == 0) return i;
    return -1;
}

// Tries timers, telemetry values and sources in that order, and the first match wins. A name found
// nowhere gives 0, which the writer prints as "None".
uint8_t box_source(const char* name) {
    char buf[NAME_BUF];
    for (unsigned i = 0; i < NUM_TIMERS; i++)
        if (map_equal(TIMER_Name(buf, i), name)) return static_cast<uint8_t>(i + 1);
    for (unsigned i = 1; i <= BOX_TELEM_VALUES; i++) {
        const char* t = TELEMETRY_Name(buf, i);
        // Without the check for an empty name, a line that names no source would match an unnamed
        // telemetry value.
        if (t[0] && map_equal(t, name)) return static_cast<uint8_t>(i + BOX_TELEM_FIRST - 1);
    }
    const uint8_t src = get_source(name);
    // An inverted source has bit 7 set, which puts it above NUM_SOURCES, so it ends as 0.
    if (src >= NUM_INPUTS && src <= NUM_SOURCES) return static_cast<uint8_t>(src + BOX_SOURCE_OFFSET);
    return 0;
}

int read_element(int type, const char* value) {
    int32_t n[MAX_ELEM_NUMBERS] = {};
    const char* name = value;
    // For "10,20,Timer1" the list stops at the "T": count is 2 and name points to "Timer1".
    const int count = parse_number_list(value, n, MAX_ELEM_NUMBERS, &name);
    if (count < 2) return 1;  // no place: the line is ignored
    LayoutElement e{};
    // Positions keep 9 bits, 0 to 511; 512 wraps to 0.
    e.x = static_cast<uint32_t>(n[0]) & 0x1FF;
    e.y = static_cast<uint32_t>(n[1]) & 0x1FF;
    e.type = static_cast<uint32_t>(type);
    if (is_box(type)) {
        e.src = box_source(name);
    } else if (type == ELEM_TOGGLE) {
        // Numbers missing from the line are 0, as n starts zeroed.
        for (int i = 0; i < 3; i++) e.extra[i] = static_cast<uint8_t>(n[2 + i]);
        e.src = get_abbrev_switch(name);
    } else if (type == ELEM_BAR) {
        const uint8_t src = get_source(name);
        // A bar stores its channel counted from 1: source 23 becomes 1. Anything that is not a
        // channel becomes 0.
        e.src = (src > BAR_SOURCE_OFFSET && src <= BAR_SOURCE_OFFSET + NUM_CHANNELS) ? src - BAR_SOURCE_OFFSET
                                                                                     : 0;
    } else if (is_trim(type)) {
        // Refusing here, before a slot is filled, leaves Model.layout untouched.
        if (count > 2 && (n[2] < 0 || n[2] > NUM_TRIMS)) return 0;  // no such trim
        e.src = static_cast<uint8_t>(count > 2 ? n[2] : 0);
    }
    const int slot = free_slot();
    if (slot < 0) return 1;  // all taken: the line is ignored
    Model.layout.elem[slot] = e;
    return 1;
}

int read_quickpage(const char* name, const char* value) {
    const char* digit = name + sizeof(QUICKPAGE) - 1;
    // Exactly one digit may follow: "quickpage2" sets index 1, while "quickpage12" and a bare
    // "quickpage" are refused.
    if (digit[0] < '1' || digit[0] > '0' + NUM_QUICKPAGES || digit[1]) return 0;
    for (int i = 0; i < pages->count(); i++) {
        if (map_equal(pages->name(i), value)) {
            Model.layout.quickpage[digit[0] - '1'] = static_cast<uint8_t>(i);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int layout_ini_handler(void*, const char* section, const char* name, const char* value) {
    if (strncasecmp(section, GUI_PREFIX, sizeof(GUI_PREFIX) - 1) != 0) return 1;
    if (strncasecmp(name, QUICKPAGE, sizeof(QUICKPAGE) - 1) == 0) return read_quickpage(name, value);
    // An element key in another display's section is accepted but not stored.
    for (int type = 0; type < ELEM_LAST; type++) {
        if (map_equal(ELEM_NAMES[type], name))
            return strcasecmp(section, LAYOUT_SECTION) == 0 ? read_element(type, value) : 1;
    }
    // Other displays' sections may hold keys of their own.
    return strcasecmp(section, LAYOUT_SECTION) == 0 ? 0 : 1;
}

// Slots are filled from the front, so the first one answers for the whole list.
bool layout_has_elements() { return Model.layout.elem[0].x != 0 || Model.layout.elem[0].y != 0; }

void write_layout(FILE* fh) {
    char buf[NAME_BUF];
    tfp_fprintf(fh, "[%s]\n", LAYOUT_SECTION);
    for (const LayoutElement& e : Model.layout.elem) {
        if ((e.x == 0 && e.y == 0) || e.type >= ELEM_LAST) break;
        const char* key = ELEM_NAMES[e.type];
        const int x = e.x, y = e.y;
        if (is_box(e.type)) {
            const char* src = "None";
            // Undoes box_source: 1 is timer index 0, 5 is telemetry value 1, 63 is source 23.
            if (e.src >= 1 && e.src <= NUM_TIMERS)
                src = TIMER_Name(buf, e.src - 1);
            else if (e.src >= BOX_TELEM_FIRST && e.src < BOX_TELEM_FIRST + BOX_TELEM_VALUES)
                src = TELEMETRY_Name(buf, e.src - BOX_TELEM_FIRST + 1);
            else if (e.src > BOX_TELEM_FIRST + BOX_TELEM_VALUES - 1 &&
                     e.src <= NUM_SOURCES + BOX_SOURCE_OFFSET)
                src = INPUT_SourceNameReal(buf, e.src - BOX_SOURCE_OFFSET);
            tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, src);
        } else if (e.type == ELEM_TOGGLE) {
            const int third = INPUT_NumSwitchPos(e.src) >= 3 ? e.extra[2] : 0;
            tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%s\n", key, x, y, e.extra[0], e.extra[1], third,
                        INPUT_SourceNameAbbrevSwitchReal(buf, e.src));
        } else if (e.type == ELEM_BAR) {
            // A bar without a channel is written as source 22, which read_element turns back into
            // 0 because it is not above the offset.
            const unsigned src = e.src <= NUM_CHANNELS ? e.src + BAR_SOURCE_OFFSET : BAR_SOURCE_OFFSET;
            tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, INPUT_SourceNameReal(buf, src));
        } else if (is_trim(e.type)) {
            tfp_fprintf(fh, "%s=%d,%d,%d\n", key, x, y, e.src);
        } else {
            tfp_fprintf(fh, "%s=%d,%d\n", key, x, y);
        }
    }
    // These lines belong to the section opened above. Page 0 is left out, and so is a number past
    // the end of the page table, which has no name to print.
    for (int i = 0; i < NUM_QUICKPAGES; i++)
        if (Model.layout.quickpage[i] && Model.layout.quickpage[i] < pages->count())
            tfp_fprintf(fh, "%s%d=%s\n", QUICKPAGE, i + 1, pages->name(Model.layout.quickpage[i]));
}

}  // namespace model_file
