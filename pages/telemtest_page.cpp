// "Telemetry monitor": the received values in the layout of the telemetry
// family (DEVO, DSM, FrSky) and a GPS page shared by all; values in alarm
// blink, values not being received show inverted.
#include <array>
#include <cstring>

#include "core/buttons.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/telemetry.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// One layout entry: kind x 16 + row, x, width, id. A table ends with an
// entry whose id is 0.
struct Entry {
    // The kind is in the upper four bits and the row in the lower four, so both must stay below
    // 16.
    uint8_t kind_row;
    uint8_t x;
    uint8_t width;
    // A telemetry value, a Group, a row number or ARROW, depending on the kind. 0 is reserved for
    // the end of the table.
    uint8_t id;
};
// KR(VALUE, 2) is 8 * 16 + 2 = 130; row_cb splits it again into row 2 and kind 8.
constexpr uint8_t KR(int kind, int row) { return static_cast<uint8_t>(kind * 16 + row); }

// The suffixes give the distance below the row's top edge; y_offset turns them into units.
enum EntryKind : uint8_t {
    ROW_NUMBER = 1,
    GROUP = 2,
    NAME = 3,
    NAME_4DOWN = 4,
    VALUE = 8,
    VALUE_2DOWN = 9,
    VALUE_6DOWN = 10,
};
// Lies outside group_names, so group_cb can tell the page arrow from a heading.
constexpr uint8_t ARROW = 255;

// The values index group_names, so both must keep the same order. Numbering starts at 1 because 0
// ends a layout table.
enum Group : uint8_t {
    G_TEMP = 1,
    G_VOLT,
    G_RPM,
    G_GPS,
    G_A,
    G_B,
    G_L,
    G_R,
    G_F,
    G_H,
    G_RXV,
    G_BAT,
    G_DSM,
    G_CELLS,
    G_MISC,
};
constexpr std::array<const char*, 16> group_names = {"",
                                                     _tr_noop("Temp"),
                                                     _tr_noop("Volt"),
                                                     _tr_noop("RPM"),
                                                     _tr_noop("GPS"),
                                                     "A",
                                                     "B",
                                                     "L",
                                                     "R",
                                                     "F",
                                                     "H",
                                                     "RxV",
                                                     "Bat",
                                                     "DSM",
                                                     "Cells",
                                                     "Misc"};
// A new heading that needs translating has to be placed within this range, as group_cb tests the
// number alone.
constexpr int TRANSLATED_GROUPS = G_GPS;  // groups 1-4 pass through translation

// Three headings at the x positions of the value columns below, then the arrow at the right edge.
constexpr Entry devo_header_basic[] = {{KR(GROUP, 0), 4, 12, G_TEMP},
                                       {KR(GROUP, 0), 18, 12, G_VOLT},
                                       {KR(GROUP, 0), 32, 12, G_RPM},
                                       {KR(GROUP, 0), 62, 4, ARROW},
                                       {0, 0, 0, 0}};
// Gaps are allowed: the last row has a temperature only, and positions without an entry get no
// label.
constexpr Entry devo_layout_basic[] = {{KR(ROW_NUMBER, 0), 0, 16, 1},
                                       {KR(ROW_NUMBER, 1), 0, 16, 2},
                                       {KR(ROW_NUMBER, 2), 0, 16, 3},
                                       {KR(ROW_NUMBER, 3), 0, 16, 4},
                                       {KR(VALUE, 0), 4, 12, TELEM_DEVO_TEMP1},
                                       {KR(VALUE, 0), 18, 12, TELEM_DEVO_VOLT1},
                                       {KR(VALUE, 0), 32, 12, TELEM_DEVO_RPM1},
                                       {KR(VALUE, 1), 4, 12, TELEM_DEVO_TEMP2},
                                       {KR(VALUE, 1), 18, 12, TELEM_DEVO_VOLT2},
                                       {KR(VALUE, 1), 32, 12, TELEM_DEVO_RPM2},
                                       {KR(VALUE, 2), 4, 12, TELEM_DEVO_TEMP3},
                                       {KR(VALUE, 2), 18, 12, TELEM_DEVO_VOLT3},
                                       {KR(VALUE, 3), 4, 12, TELEM_DEVO_TEMP4},
                                       {0, 0, 0, 0}};
// The heading sits in the middle of the row, leaving the left side to the page title.
constexpr Entry devo_header_gps[] = {
    {KR(GROUP, 0), 36, 18, G_GPS}, {KR(GROUP, 0), 62, 4, ARROW}, {0, 0, 0, 0}};
// Each of the first two rows stacks name, value, name, value at 0, 2, 4 and 6 units. The third
// holds one pair and leaves its lower half empty.
constexpr Entry devo_layout_gps[] = {{KR(NAME, 0), 0, 63, TELEM_GPS_LAT},
                                     {KR(NAME_4DOWN, 0), 0, 63, TELEM_GPS_LONG},
                                     {KR(VALUE_2DOWN, 0), 0, 63, TELEM_GPS_LAT},
                                     {KR(VALUE_6DOWN, 0), 0, 63, TELEM_GPS_LONG},
                                     {KR(NAME, 1), 0, 63, TELEM_GPS_ALT},
                                     {KR(NAME_4DOWN, 1), 0, 63, TELEM_GPS_SPEED},
                                     {KR(VALUE_2DOWN, 1), 0, 63, TELEM_GPS_ALT},
                                     {KR(VALUE_6DOWN, 1), 0, 63, TELEM_GPS_SPEED},
                                     {KR(NAME, 2), 0, 63, TELEM_GPS_TIME},
                                     {KR(VALUE_2DOWN, 2), 0, 63, TELEM_GPS_TIME},
                                     {0, 0, 0, 0}};
constexpr Entry dsm_header_basic[] = {
    {KR(GROUP, 0), 36, 18, G_DSM}, {KR(GROUP, 0), 62, 4, ARROW}, {0, 0, 0, 0}};
// Names and values alternate within a row here, so the page has no column headings and keeps its
// title in the header.
constexpr Entry dsm_layout_basic[] = {{KR(GROUP, 0), 0, 16, G_A},
                                      {KR(VALUE, 0), 4, 12, TELEM_DSM_FLOG_FADESA},
                                      {KR(GROUP, 0), 18, 16, G_B},
                                      {KR(VALUE, 0), 24, 12, TELEM_DSM_FLOG_FADESB},
                                      {KR(GROUP, 0), 34, 16, G_F},
                                      {KR(VALUE, 0), 36, 12, TELEM_DSM_FLOG_FRAMELOSS},
                                      {KR(GROUP, 1), 0, 16, G_L},
                                      {KR(VALUE, 1), 4, 12, TELEM_DSM_FLOG_FADESL},
                                      {KR(GROUP, 1), 18, 16, G_R},
                                      {KR(VALUE, 1), 24, 12, TELEM_DSM_FLOG_FADESR},
                                      {KR(GROUP, 1), 34, 16, G_H},
                                      {KR(VALUE, 1), 36, 12, TELEM_DSM_FLOG_HOLDS},
                                      {KR(GROUP, 2), 0, 8, G_TEMP},
                                      {KR(VALUE, 2), 10, 12, TELEM_DSM_FLOG_TEMP1},
                                      {KR(GROUP, 2), 18, 8, G_RXV},
                                      {KR(VALUE, 2), 36, 12, TELEM_DSM_FLOG_VOLT1},
                                      {KR(GROUP, 3), 0, 8, G_BAT},
                                      {KR(VALUE, 3), 10, 12, TELEM_DSM_FLOG_VOLT2},
                                      {KR(GROUP, 3), 18, 8, G_RPM},
                                      {KR(VALUE, 3), 36, 12, TELEM_DSM_FLOG_RPM1},
                                      {0, 0, 0, 0}};
constexpr Entry frsky_header_basic[] = {{KR(GROUP, 0), 4, 12, G_MISC},
                                        {KR(GROUP, 0), 18, 12, G_BAT},
                                        {KR(GROUP, 0), 32, 12, G_CELLS},
                                        {KR(GROUP, 0), 62, 4, ARROW},
                                        {0, 0, 0, 0}};
// The longest table: 8 row numbers and 23 values make 31 entries, one below MAX_ENTRIES.
constexpr Entry frsky_layout_basic[] = {{KR(ROW_NUMBER, 0), 0, 16, 1},
                                        {KR(ROW_NUMBER, 1), 0, 16, 2},
                                        {KR(ROW_NUMBER, 2), 0, 16, 3},
                                        {KR(ROW_NUMBER, 3), 0, 16, 4},
                                        {KR(ROW_NUMBER, 4), 0, 16, 5},
                                        {KR(ROW_NUMBER, 5), 0, 16, 6},
                                        {KR(ROW_NUMBER, 6), 0, 16, 7},
                                        {KR(ROW_NUMBER, 7), 0, 16, 8},
                                        {KR(VALUE, 0), 4, 12, TELEM_FRSKY_RSSI},
                                        {KR(VALUE, 0), 18, 12, TELEM_FRSKY_VOLT1},
                                        {KR(VALUE, 0), 36, 12, TELEM_FRSKY_CELL1},
                                        {KR(VALUE, 1), 4, 12, TELEM_FRSKY_TEMP1},
                                        {KR(VALUE, 1), 18, 12, TELEM_FRSKY_VOLT2},
                                        {KR(VALUE, 1), 36, 12, TELEM_FRSKY_CELL2},
                                        {KR(VALUE, 2), 4, 12, TELEM_FRSKY_TEMP2},
                                        {KR(VALUE, 2), 18, 12, TELEM_FRSKY_VOLT3},
                                        {KR(VALUE, 2), 36, 12, TELEM_FRSKY_CELL3},
                                        {KR(VALUE, 3), 4, 12, TELEM_FRSKY_RPM},
                                        {KR(VALUE, 3), 18, 12, TELEM_FRSKY_MIN_CELL},
                                        {KR(VALUE, 3), 36, 12, TELEM_FRSKY_CELL4},
                                        {KR(VALUE, 4), 4, 12, TELEM_FRSKY_FUEL},
                                        {KR(VALUE, 4), 18, 12, TELEM_FRSKY_ALL_CELL},
                                        {KR(VALUE, 4), 36, 12, TELEM_FRSKY_CELL5},
                                        {KR(VALUE, 5), 4, 12, TELEM_FRSKY_ALTITUDE},
                                        {KR(VALUE, 5), 18, 12, TELEM_FRSKY_VOLTA},
                                        {KR(VALUE, 5), 36, 12, TELEM_FRSKY_CELL6},
                                        {KR(VALUE, 6), 4, 12, TELEM_FRSKY_VARIO},
                                        {KR(VALUE, 6), 18, 12, TELEM_FRSKY_CURRENT},
                                        {KR(VALUE, 6), 36, 12, TELEM_FRSKY_DISCHARGE},
                                        {KR(VALUE, 7), 4, 12, TELEM_FRSKY_LQI},
                                        {KR(VALUE, 7), 18, 12, TELEM_FRSKY_LRSSI},
                                        {0, 0, 0, 0}};

struct Layout {
    const Entry* header;
    // Entries may stand in any order, since row_cb filters by row; an entry's index also chooses
    // its label record.
    const Entry* rows;
    // Must cover the highest row in the table, or entries below it would not be reached by
    // scrolling.
    uint8_t num_rows;
    // A line is 2 units high: the GPS page's 4 lines make rows of 8 units, the other pages have
    // rows of 2.
    uint8_t lines;  // per row
};
constexpr Layout gps_page = {devo_header_gps, devo_layout_gps, 3, 4};
constexpr Layout devo_page = {devo_header_basic, devo_layout_basic, 4, 1};
constexpr Layout dsm_page = {dsm_header_basic, dsm_layout_basic, 4, 1};
constexpr Layout frsky_page = {frsky_header_basic, frsky_layout_basic, 8, 1};

// The terminating entry is not counted. Being constexpr, it lets the table sizes be checked at
// compile time.
constexpr int count(const Entry* t) {
    int n = 0;
    while (t[n].id) n++;
    return n;
}
constexpr int MAX_HEADER = 4;
constexpr int MAX_ENTRIES = 32;
// row_cb uses the table index for the label record without a bounds check, so these limits are
// what keeps it inside the array.
static_assert(count(frsky_layout_basic) <= MAX_ENTRIES && count(dsm_layout_basic) <= MAX_ENTRIES &&
              count(devo_layout_basic) <= MAX_ENTRIES && count(devo_layout_gps) <= MAX_ENTRIES);
static_assert(count(frsky_header_basic) <= MAX_HEADER && count(devo_header_basic) <= MAX_HEADER);

enum MonitorPage : uint8_t { PAGE_BASIC = 0, PAGE_GPS = 1, PAGE_UNAVAILABLE = 2 };

struct TelemtestObjs {
    GuiLabel message;
    GuiLabel header[MAX_HEADER];
    GuiScrollable list;
    // Fixed by table index rather than by visible row, so the event function finds the label of an
    // entry without knowing the scroll position.
    GuiLabel entry[MAX_ENTRIES];  // by index in the layout table
};

struct TelemtestState {
    // Compared with the current values so that unchanged labels are not redrawn.
    TelemetryData last;  // the values as they were on the last pass
    char message[80];
};

// Kept outside the page memory, so the monitor reopens on the page last shown.
uint8_t current_page;
// Counts event calls and serves as the clock for blinking.
uint32_t passes;
// Shared by the name and value callbacks; each call overwrites it.
char text[TELEM_STR_SIZE];

TelemtestObjs& objs() { return PAGE_Objs<TelemtestObjs>(); }
TelemtestState& state() { return PAGE_Mem<TelemtestState>(); }

const Layout& layout() {
    // Tested before the telemetry type, which makes the GPS page the same for all families.
    if (current_page == PAGE_GPS) return gps_page;
    switch (TELEMETRY_Type()) {
        case TELEM_DEVO: return devo_page;
        case TELEM_DSM: return dsm_page;
        // Any type other than DEVO and DSM gets the FrSky layout.
        default: return frsky_page;
    }
}

bool is_value(uint8_t kind) { return kind == VALUE || kind == VALUE_2DOWN || kind == VALUE_6DOWN; }

int y_offset(uint8_t kind) {
    switch (kind) {
        case NAME_4DOWN: return 4;
        case VALUE_2DOWN: return 2;
        case VALUE_6DOWN: return 6;
        default: return 0;
    }
}

// Fetches a number for comparing two snapshots, not for display. GPS data lie in their own fields
// and other values in the value array; an id outside the array gives 0 and so looks unchanged.
int32_t raw_value(const TelemetryData& t, unsigned id) {
    switch (id) {
        case TELEM_GPS_LAT: return t.latitude;
        case TELEM_GPS_LONG: return t.longitude;
        case TELEM_GPS_ALT: return t.altitude;
        case TELEM_GPS_SPEED: return t.velocity;
        case TELEM_GPS_TIME: return static_cast<int32_t>(t.time);
        case TELEM_GPS_HEADING: return t.heading;
        case TELEM_GPS_SATCOUNT: return t.satcount;
        default: return id < static_cast<unsigned>(TELEM_VALUES) ? t.value[id] : 0;
    }
}

const char* group_cb(GuiObject*, const void* data) {
    const int id = PAGE_DataInt(data);
    // Points to the page the arrow leads to: right from the basic page, left from the GPS page.
    if (id == ARROW) return current_page == PAGE_GPS ? "<-" : "->";
    // Out-of-range ids give an empty heading instead of reading past the table.
    if (id <= 0 || id >= static_cast<int>(group_names.size())) return "";
    return id <= TRANSLATED_GROUPS ? _tr(group_names[id]) : group_names[id];
}

const char* row_number_cb(GuiObject*, const void* data) {
    return LISTSCREEN_Format("%d", PAGE_DataInt(data));
}

const char* name_cb(GuiObject*, const void* data) {
    // The short name goes through text first, because the colon is added in a second formatting
    // step.
    TELEMETRY_ShortName(text, static_cast<unsigned>(PAGE_DataInt(data)));
    return LISTSCREEN_Format("%s:", text);
}

const char* value_cb(GuiObject*, const void* data) {
    return TELEMETRY_GetValueStr(text, static_cast<unsigned>(PAGE_DataInt(data)));
}

// Creates the labels of one row by scanning the whole table, as its entries are not sorted by row.
// The row number is compared with the low four bits of each entry, and the high four choose the
// label's style and callback.
int row_cb(int absrow, int, int y, void*) {
    TelemtestObjs& gui = objs();
    const Entry* rows = layout().rows;
    LabelDesc plain = LISTSCREEN_Style(DEFAULT_FONT_INDEX, LABEL_TRANSPARENT);
    const LabelDesc tiny = PAGE_ThemeLabel(TINY_FONT);
    // The look until the next event pass, when PAGE_TelemtestEvent sets the normal or inverted
    // style.
    LabelDesc value = PAGE_ThemeLabel(TINY_FONT);
    value.style = LABEL_SQUAREBOX;
    value.font_color = 0xFFFF;
    value.fill_color = 0;
    for (int i = 0; rows[i].id; i++) {
        const Entry& e = rows[i];
        if ((e.kind_row & 0x0F) != absrow) continue;
        const uint8_t kind = e.kind_row >> 4;
        // A GPS longitude value has offset 6, so with its row at y it is drawn at y + 6, the last
        // of the four lines.
        const uint16_t ey = static_cast<uint16_t>(y + y_offset(kind));
        const void* data = PAGE_IntData(e.id);
        GuiLabel* l = &gui.entry[i];
        switch (kind) {
            case ROW_NUMBER:
                GUI_CreateLabelBox(l, e.x, ey, e.width, 2, &tiny, row_number_cb, nullptr, data);
                break;
            case GROUP: GUI_CreateLabelBox(l, e.x, ey, e.width, 2, &plain, group_cb, nullptr, data); break;
            case NAME:
            case NAME_4DOWN:
                GUI_CreateLabelBox(l, e.x, ey, e.width, 2, &plain, name_cb, nullptr, data);
                break;
            default:
                if (is_value(kind))
                    GUI_CreateLabelBox(l, e.x, ey, e.width, 2, &value, value_cb, nullptr, data);
                break;
        }
    }
    // The row offers nothing to select, so the list just scrolls.
    return 0;
}

// Rebuilds the page for current_page, which must be set beforehand. The old objects are removed
// before their records are cleared, since the screen still refers to them until then.
void show_page() {
    PAGE_RemoveAllObjects();
    TelemtestObjs& gui = PAGE_ClearObjs<TelemtestObjs>();
    const Layout& l = layout();
    // The DEVO and FrSky basic pages need the header row for their column headings, so their title
    // stays empty. The DSM and GPS pages have one centred heading and room for the title.
    const bool headings_on_top = current_page == PAGE_BASIC && TELEMETRY_Type() != TELEM_DSM;
    PAGE_ShowHeader(headings_on_top ? "" : PAGE_GetName(PAGEID_TELEMMON));
    const LabelDesc narrow = PAGE_ThemeLabel(NARROW_FONT);
    const LabelDesc heading = LISTSCREEN_Style(DEFAULT_FONT_INDEX, LABEL_CENTER);
    // Stops at the terminator; a full table of four, as for DEVO, ends exactly at MAX_HEADER.
    for (int i = 0; l.header[i].id && i < MAX_HEADER; i++) {
        const Entry& e = l.header[i];
        GUI_CreateLabelBox(&gui.header[i], e.x, 0, e.width, 2, e.id == ARROW ? &narrow : &heading, group_cb,
                           nullptr, PAGE_IntData(e.id));
    }
    // Has no object callback, in keeping with row_cb reporting no selectable objects.
    GUI_CreateScrollable(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, static_cast<uint8_t>(l.lines * 2),
                         l.num_rows, row_cb, nullptr, nullptr, nullptr);
    // The labels have just been made from the present values, so the next pass compares against
    // these.
    state().last = Telemetry;
}

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsButton(buttons, BUT_UP) && (flags & BUTTON_LONGPRESS) && !(flags & BUTTON_RELEASE)) {
        // Comes before the reset so that holding the button on does not trigger it again and
        // again.
        BUTTON_InterruptLongPress();
        TELEMETRY_ResetValues();
        return 1;
    }
    // From here on a button acts once, on its press. Releases and long presses are reported as
    // handled, so nothing else reacts to them.
    if (!(flags & BUTTON_PRESS) || (flags & (BUTTON_RELEASE | BUTTON_LONGPRESS))) return 1;
    if (PAGE_IsButton(buttons, BUT_ENTER) || PAGE_IsButton(buttons, BUT_EXIT)) {
        // Both buttons silence an alarm; Exit then also leaves the page, while Enter stays on it.
        TELEMETRY_MuteAlarm();
        if (PAGE_IsButton(buttons, BUT_EXIT)) PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    // Without telemetry there are no pages to switch between, and show_page must not run over the
    // message.
    if (current_page == PAGE_UNAVAILABLE) return 0;
    // Right works on the basic page and Left on the GPS page, matching the arrow; in the other
    // combinations the press falls through as unhandled.
    if (PAGE_IsButton(buttons, BUT_RIGHT) && current_page == PAGE_BASIC) {
        current_page = PAGE_GPS;
        show_page();
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_LEFT) && current_page == PAGE_GPS) {
        current_page = PAGE_BASIC;
        show_page();
        return 1;
    }
    return 0;
}
}  // namespace

void PAGE_TelemtestInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    passes = 0;
    TelemtestState& st = PAGE_ClearMem<TelemtestState>();
    if (PAGE_TelemStateCheck(st.message, sizeof(st.message))) {
        // Telemetry has become available since the last visit, so the marker is replaced by a real
        // page. A remembered GPS page is kept.
        if (current_page == PAGE_UNAVAILABLE) current_page = PAGE_BASIC;
        show_page();
        return;
    }
    // Tells the action and event functions that no list or value labels exist.
    current_page = PAGE_UNAVAILABLE;
    PAGE_RemoveAllObjects();
    TelemtestObjs& gui = PAGE_ClearObjs<TelemtestObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    // The text lies in the page memory, so it stays valid as long as the page is shown.
    GUI_CreateLabelBox(&gui.message, 20, 10, 0, 0, &plain, nullptr, nullptr, st.message);
}

void PAGE_TelemtestEvent() {
    if (current_page == PAGE_UNAVAILABLE) return;
    // True on passes 4, 8, 12 and so on: a value in alarm is inverted for one pass and normal for
    // three.
    const bool blink = (++passes % 4) == 0;
    TelemtestObjs& gui = objs();
    TelemtestState& st = state();
    const LabelDesc normal = PAGE_ThemeLabel(NORMALBOX_FONT);
    const LabelDesc inverted = PAGE_ThemeLabel(NORMALBOXNEG_FONT);
    const Entry* rows = layout().rows;
    for (int i = 0; rows[i].id; i++) {
        GuiLabel* l = &gui.entry[i];
        // Names, headings and row numbers do not change. Labels of rows scrolled out of view are
        // not in the object list and must be left alone.
        if (!is_value(rows[i].kind_row >> 4) || !GUI_IsObjectInList(l)) continue;
        const int id = rows[i].id;
        // A value that is not being received is inverted on each pass, so it looks steady where an
        // alarm blinks.
        if ((TELEMETRY_HasAlarm(id) && blink) || !TELEMETRY_IsUpdated(id)) {
            GUI_SetLabelDesc(l, &inverted);
        } else {
            GUI_SetLabelDesc(l, &normal);
            // Compares the raw numbers rather than the formatted text, which avoids composing
            // strings for unchanged values.
            if (raw_value(Telemetry, id) != raw_value(st.last, id)) _GUI_Redraw(l);
        }
    }
    // Taken after the loop, so that all labels are compared with the same earlier snapshot.
    st.last = Telemetry;
}
