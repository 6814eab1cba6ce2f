// "D/R & Exp": rate and expo of the aileron, elevator or rudder line of each
// position of that axis's dual-rate switch, with the curve of one of them.
#include <cstdlib>
#include <cstring>

#include "core/theme.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "pages/list_screen.h"
#include "pages/mixer/line_graph.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
// Edits rate and expo directly in the mixer lines of one axis, one list row per position of its
// dual-rate switch. drexp_type picks the axis, and with it the output slot and switch that the
// helpers look up; build_axis checks the lines and builds the list and graph, again after each
// change of axis. current_pit_mode is the row being graphed, and it follows edits and the
// selection. Both values live in std_statics, outside the page's own memory.
constexpr int ROWS_SHOWN = 5;  // 22 lines of 4-unit rows
constexpr int RATE_MAX = 125;
constexpr int EXPO_MAX = 100;
constexpr int32_t GRAPH_LIMIT = 12500;

struct DrExpObjs {
    // Must stay the first member: build_axis zeroes everything from invalid to the end of the
    // struct and spares only this selector.
    GuiTextSelect type;
    GuiLabel invalid;
    GuiScrollable list;
    GuiLabel mode[ROWS_SHOWN];
    GuiTextSelect rate[ROWS_SHOWN];
    GuiTextSelect expo[ROWS_SHOWN];
    GuiXYGraph graph;
};

struct DrExpState {
    int32_t input;  // the graphed source's value when the graph was drawn
};

uint8_t& drexp_type = std_statics.drexp_type;
uint8_t& current_pit_mode = std_statics.current_pit_mode;

DrExpObjs& objs() { return PAGE_Objs<DrExpObjs>(); }
DrExpState& state() { return PAGE_Mem<DrExpState>(); }

uint8_t axis_slot() {
    const StdChannelMap& s = mapped_std_channels;
    return drexp_type == 0 ? s.aile : drexp_type == 1 ? s.elev : s.rudd;
}

uint8_t axis_switch() {
    const StdChannelMap& s = mapped_std_channels;
    return drexp_type == 0 ? s.dr_ail_sw : drexp_type == 1 ? s.dr_ele_sw : s.dr_rud_sw;
}

// Line `row` of the axis, or nullptr.
Mixer* line(int row) {
    Mixer* lines[STDMIX_MAX_LINES];
    const int n = STDMIX_Lines(axis_slot(), lines, STDMIX_MAX_LINES);
    return row >= 0 && row < n && row < STDMIX_MAX_LINES ? lines[row] : nullptr;
}

bool valid() {
    Mixer* lines[STDMIX_MAX_LINES];
    const int n = STDMIX_Lines(axis_slot(), lines, STDMIX_MAX_LINES);
    // There must be exactly one line per switch position: a 3-position switch with 2 lines is
    // refused. The upper bound keeps the rows within the widget arrays.
    return n == STDMIX_NumPositions(axis_switch()) && n <= ROWS_SHOWN;
}

int32_t input_value(const Mixer* m) { return m ? raw[SRC_Number(m->src)] : 0; }

void show_row_in_graph(int row) {
    // Does nothing for the row already graphed, which is why the value callbacks redraw the graph
    // themselves after an edit.
    if (current_pit_mode == row) return;
    current_pit_mode = static_cast<uint8_t>(row);
    if (GUI_IsObjectInList(&objs().graph)) _GUI_Redraw(&objs().graph);
}

const char* rate_cb(GuiObject*, int dir, void* data) {
    Mixer* m = line(PAGE_DataInt(data));
    if (!m) return "";
    bool changed = false;
    // The range up to 125 still fits the int8_t that stores the rate.
    m->scalar = static_cast<int8_t>(GUI_TextSelectHelper(m->scalar, 0, RATE_MAX, dir, 1, 5, &changed));
    if (changed) {
        show_row_in_graph(PAGE_DataInt(data));
        _GUI_Redraw(&objs().graph);
    }
    return LISTSCREEN_Format("%d%%", m->scalar);
}

const char* expo_cb(GuiObject*, int dir, void* data) {
    Mixer* m = line(PAGE_DataInt(data));
    if (!m) return "";
    bool changed = false;
    const int v = GUI_TextSelectHelper(m->curve.points[0], -EXPO_MAX, EXPO_MAX, dir, 1, 5, &changed);
    if (changed) {
        // Both sides together, on an expo curve whatever the line had.
        m->curve.type = CURVE_EXPO;
        m->curve.points[0] = m->curve.points[1] = static_cast<int8_t>(v);
        show_row_in_graph(PAGE_DataInt(data));
        _GUI_Redraw(&objs().graph);
    }
    return v == 0 ? _tr("LIN") : LISTSCREEN_Format("%d%%", v);
}

const char* mode_cb(GuiObject*, const void* data) { return STDMIX_ModeName(PAGE_DataInt(data)); }

int row_cb(int absrow, int relrow, int y, void*) {
    DrExpObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.mode[relrow], 2, y, 20, 2, &plain, mode_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&gui.rate[relrow], 2, static_cast<uint16_t>(y + 2), 10, 2, &plain, nullptr,
                              rate_cb, data);
    GUI_CreateTextSelectPlate(&gui.expo[relrow], 18, static_cast<uint16_t>(y + 2), 12, 2, &plain, nullptr,
                              expo_cb, data);
    return 2;
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    return col == 0 ? static_cast<GuiObject*>(&objs().rate[relrow]) : &objs().expo[relrow];
}

int16_t graph_cb(int16_t x, void*) {
    const Mixer* m = line(current_pit_mode);
    return m ? static_cast<int16_t>(LINEGRAPH_Value(*m, x, false, GRAPH_LIMIT)) : 0;
}

int graph_point_cb(int16_t* x, int16_t* y, uint8_t pos, void*) {
    const Mixer* m = line(current_pit_mode);
    // There is one marker, so only pos 0 yields a point; without a line there is none.
    if (pos != 0 || !m) return 0;
    const int32_t at = LINEGRAPH_Position(input_value(m));
    *x = static_cast<int16_t>(at);
    *y = static_cast<int16_t>(LINEGRAPH_Value(*m, at, false, GRAPH_LIMIT));
    return 1;
}

void build_axis();

const char* type_cb(GuiObject*, int dir, void*) {
    static const char* const names[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("RUD")};
    bool changed = false;
    drexp_type = static_cast<uint8_t>(GUI_TextSelectHelper(drexp_type, 0, 2, dir, 1, 1, &changed));
    if (changed) {
        // Everything below the selector belongs to the axis.
        DrExpObjs& gui = objs();
        // What follows the selector starts with either the invalid notice or the list, depending
        // on how the previous axis was built.
        GuiObject* first =
            GUI_IsObjectInList(&gui.invalid) ? static_cast<GuiObject*>(&gui.invalid) : &gui.list;
        // Has to come before build_axis, which zeroes the memory of these widgets; they must not
        // be in the GUI's list by then.
        if (GUI_IsObjectInList(first)) GUI_RemoveHierObjects(first);
        build_axis();
    }
    return _tr(names[drexp_type]);
}

void build_axis() {
    DrExpObjs& gui = objs();
    // The selector stays: clear only what comes after it.
    unsigned char* after = reinterpret_cast<unsigned char*>(&gui.invalid);
    // The size is the whole struct less the offset of invalid. The selector must survive because
    // this can run from within its own callback, type_cb.
    memset(after, 0, sizeof(DrExpObjs) - static_cast<size_t>(after - reinterpret_cast<unsigned char*>(&gui)));
    if (!valid()) {
        STDMIX_ShowInvalid(&gui.invalid);
        return;
    }
    Mixer* lines[STDMIX_MAX_LINES];
    const int n = STDMIX_Lines(axis_slot(), lines, STDMIX_MAX_LINES);
    // The kept row may not exist on this axis: row 2 with only 2 lines becomes row 0.
    if (current_pit_mode >= n) current_pit_mode = 0;
    GUI_CreateScrollable(&gui.list, 0, 4, 44, 22, 4, n, row_cb, getobj_cb, nullptr, nullptr);
    // The box reaches 10 units past GRAPH_LIMIT at top and bottom, so a curve at exactly 12500
    // still lies inside it.
    GUI_CreateXYGraph(&gui.graph, 46, 5, 6, 4, CHAN_MIN_VALUE, -12510, CHAN_MAX_VALUE, 12510, 0, 0, graph_cb,
                      graph_point_cb, nullptr, nullptr);
    // Remembers the input as drawn, so the event handler redraws only after real movement.
    state().input = input_value(line(current_pit_mode));
}
}  // namespace

void PAGE_DrExpInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    PAGE_ClearMem<DrExpState>();
    DrExpObjs& gui = PAGE_ClearObjs<DrExpObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateTextSelectPlate(&gui.type, 2, 0, 10, 2, &plain, nullptr, type_cb, nullptr);
    // Needs the cleared state and objects from above, as it stores the graphed input and builds
    // into them.
    build_axis();
    GUI_SetSelected(&gui.type);
}

void PAGE_DrExpCurvesEvent() {
    DrExpObjs& gui = objs();
    // Without a graph the axis was found invalid, and there are no rows to follow either.
    if (!GUI_IsObjectInList(&gui.graph)) return;
    // The graph follows the row being edited.
    GuiObject* sel = GUI_GetSelected();
    // Only the visible rows have widgets; LISTSCREEN_Row turns the place on screen into the line's
    // row.
    for (int rel = 0; rel < GUI_ScrollableVisibleRows(&gui.list); rel++)
        if (sel == &gui.rate[rel] || sel == &gui.expo[rel]) show_row_in_graph(LISTSCREEN_Row(&gui.list, rel));
    DrExpState& st = state();
    // Read after the loop, since a newly selected row may have a line with another source. Changes
    // of up to 100 since the last stored input do not redraw.
    const int32_t now = input_value(line(current_pit_mode));
    if (std::abs(now - st.input) > 100) {
        st.input = now;
        _GUI_Redraw(&gui.graph);
    }
}
