// "Datalog": the logger's switch, rate and item set, and the space left in
// the log file.
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/clock.h"
#include "model/datalog.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// ROW_FIRST_ITEM is not a control of its own: it is the row of log item 0, and the rows from there
// on are items.
enum Row : int { ROW_ENABLE, ROW_RESET, ROW_RATE, ROW_SELECT, ROW_FIRST_ITEM };
constexpr uint16_t CONTROL_X = 24;
constexpr uint16_t CONTROL_W = 18;

// The arrays are indexed by relative row, not absolute row. A row fills just the members it needs,
// so code that picks an object must choose by row kind, as getobj_cb does.
struct DatalogObjs {
    GuiLabel remaining;
    GuiScrollable list;
    GuiLabel label[LIST_LINES];
    GuiTextSelect sel[LIST_LINES];
    GuiButton button[LIST_LINES];
};

// shown_remaining is the figure on screen; the label draws it and the event function compares
// against it. `name` is shared by the enable source and the item names, which works because a text
// is drawn before the next one is asked for.
struct DatalogState {
    int shown_remaining;
    uint32_t next_check_s;  // the figure is not refreshed before this second
    char name[TELEM_STR_SIZE];
};

// A row offset as the list reports it, kept outside page memory so that it survives PAGE_ClearMem
// and the next visit starts on the same row.
int current_selected;
uint8_t seltype;  // 0 "None", 1 "All"

DatalogObjs& objs() { return PAGE_Objs<DatalogObjs>(); }
DatalogState& state() { return PAGE_Mem<DatalogState>(); }

int num_telem() { return TELEMETRY_GetNumTelemSrc(); }
int num_rows() { return num_telem() + 68; }

// Rows after the settings list the timers and the protocol's telemetry
// values, then every source and the GPS fields.
unsigned row_item(int row) {
    // The first row past the telemetry values the protocol has. Rows before it map straight to
    // items, so row 4 is item 0; this row itself gives DLOG_INPUTS + 0, which jumps over telemetry
    // items that have no row here. With 10 telemetry values, first_sources is DLOG_TELEMETRY + 14.
    const int first_sources =
        static_cast<int>(ROW_FIRST_ITEM) + static_cast<int>(DLOG_TELEMETRY) + num_telem();
    if (row < first_sources) return static_cast<unsigned>(row - ROW_FIRST_ITEM);
    return static_cast<unsigned>(DLOG_INPUTS + row - first_sources);
}

// Evaluates the enable source as a switch at this moment. The item callbacks ask it before they
// change the item set, so the set stays fixed while the source is on.
bool logging() { return MIXER_SourceAsBoolean(Model.datalog.enable); }

// Draws the cached figure instead of asking again, so the screen agrees with what
// PAGE_DatalogEvent compares.
const char* remaining_cb(GuiObject*, const void*) {
    return LISTSCREEN_Format(_tr("%d bytes left"), state().shown_remaining);
}

void redraw_remaining() {
    state().shown_remaining = DATALOG_Remaining();
    _GUI_Redraw(&objs().remaining);
}

// Runs for drawing as well as for steps; the logger is told only when the helper reports a change.
const char* enable_cb(GuiObject*, int dir, void*) {
    bool changed = false;
    Model.datalog.enable = INPUT_SelectSource(Model.datalog.enable, dir, &changed);
    if (changed) DATALOG_UpdateState();
    return INPUT_SourceName(state().name, Model.datalog.enable);
}

void enable_input_cb(GuiObject*, int src, int, void*) {
    bool changed = false;
    Model.datalog.enable = INPUT_SelectInput(Model.datalog.enable, static_cast<uint8_t>(src), &changed);
    if (changed) DATALOG_UpdateState();
}

// Refreshes the figure at once instead of leaving it to the event function, which may still be
// holding off after an earlier refresh.
void reset_cb(GuiObject*, const void*) {
    DATALOG_Reset();
    redraw_remaining();
}

const char* rate_cb(GuiObject*, int dir, void*) {
    bool changed = false;
    // A stored rate past the end of the table counts as 0. The result is stored on each call, so a
    // bad value is replaced before DATALOG_RateString uses it.
    const int old = Model.datalog.rate < DATALOG_NUM_RATES ? Model.datalog.rate : 0;
    Model.datalog.rate =
        static_cast<uint8_t>(GUI_TextSelectHelper(old, 0, DATALOG_NUM_RATES - 1, dir, 1, 1, &changed));
    if (changed) DATALOG_UpdateState();
    return DATALOG_RateString(Model.datalog.rate);
}

// The button texts come from item_cb, so a redraw is enough after the set changes. The row test
// keeps out the four control rows, whose button slot is unused or holds Reset, and the list test
// keeps out buttons that are not on screen.
void redraw_items() {
    DatalogObjs& gui = objs();
    for (int rel = 0; rel < GUI_ScrollableVisibleRows(&gui.list); rel++)
        if (LISTSCREEN_Row(&gui.list, rel) >= ROW_FIRST_ITEM && GUI_IsObjectInList(&gui.button[rel]))
            _GUI_Redraw(&gui.button[rel]);
}

// Stepping changes just the choice between None and All; nothing is applied until select_press_cb
// runs.
const char* select_cb(GuiObject*, int dir, void*) {
    seltype = static_cast<uint8_t>(GUI_TextSelectHelper(seltype, 0, 1, dir, 1, 1, nullptr));
    return seltype ? _tr("All") : _tr("None");
}

// Applies seltype to the whole item set, then redraws the item buttons, since they show the old
// state until then.
void select_press_cb(GuiObject*, void*) {
    if (logging()) return;
    DATALOG_SelectAll(seltype);
    DATALOG_UpdateState();
    redraw_items();
}

const char* item_cb(GuiObject*, const void* data) {
    return DATALOG_IsSelected(static_cast<unsigned>(PAGE_DataInt(data))) ? _tr("On") : _tr("Off");
}

// Flips one item: the new value is the opposite of what DATALOG_IsSelected reports now. The press
// is ignored while logging.
void item_press_cb(GuiObject*, const void* data) {
    if (logging()) return;
    const auto item = static_cast<unsigned>(PAGE_DataInt(data));
    DATALOG_ApplyMask(item, !DATALOG_IsSelected(item));
    DATALOG_UpdateState();
}

const char* item_name_cb(GuiObject*, const void* data) {
    return DATALOG_Source(state().name, static_cast<unsigned>(PAGE_DataInt(data)));
}

// Builds one row from the objects of its relative slot and returns 1, the number of selectable
// objects in it. The item number travels inside the data pointer, so the callbacks need no row
// lookup. A new row kind needs a matching branch in getobj_cb.
int row_cb(int absrow, int relrow, int y, void*) {
    DatalogObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GuiLabel* label = &gui.label[relrow];
    GuiTextSelect* sel = &gui.sel[relrow];
    GuiButton* button = &gui.button[relrow];
    switch (absrow) {
        case ROW_ENABLE:
            GUI_CreateLabelBox(label, 0, y, 0, 0, &plain, nullptr, nullptr, _tr("Enable"));
            GUI_CreateTextSourcePlate(sel, CONTROL_X, y, CONTROL_W, 2, &plain, nullptr, enable_cb,
                                      enable_input_cb, nullptr);
            return 1;
        case ROW_RESET:
            GUI_CreateButtonPlateText(button, CONTROL_X, y, CONTROL_W, 2, &plain, nullptr, reset_cb,
                                      _tr("Reset"));
            return 1;
        case ROW_RATE:
            GUI_CreateLabelBox(label, 0, y, 0, 0, &plain, nullptr, nullptr, _tr("Rate"));
            GUI_CreateTextSelectPlate(sel, CONTROL_X, y, CONTROL_W, 2, &plain, nullptr, rate_cb, nullptr);
            return 1;
        case ROW_SELECT:
            GUI_CreateLabelBox(label, 0, y, 0, 0, &plain, nullptr, nullptr, _tr("Select"));
            GUI_CreateTextSelectPlate(sel, CONTROL_X, y, CONTROL_W, 2, &plain, select_press_cb, select_cb,
                                      nullptr);
            return 1;
        default: {
            const void* item = PAGE_IntData(static_cast<int>(row_item(absrow)));
            GUI_CreateLabelBox(label, 0, y, 0, 0, &plain, item_name_cb, nullptr, item);
            GUI_CreateButtonPlateText(button, CONTROL_X, y, CONTROL_W, 2, &plain, item_cb, item_press_cb,
                                      item);
            return 1;
        }
    }
}

GuiObject* getobj_cb(int relrow, int, void*) {
    DatalogObjs& gui = objs();
    const int row = LISTSCREEN_Row(&gui.list, relrow);
    // Must mirror row_cb: Reset and the items are buttons, while Enable, Rate and Select are
    // selectors.
    if (row == ROW_RESET || row >= ROW_FIRST_ITEM) return &gui.button[relrow];
    return &gui.sel[relrow];
}
}  // namespace

// The old objects are removed before their memory is cleared. The remaining figure is read before
// the label is created because remaining_cb draws from it.
void PAGE_DatalogInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    DatalogObjs& gui = PAGE_ClearObjs<DatalogObjs>();
    DatalogState& st = PAGE_ClearMem<DatalogState>();
    seltype = 0;
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    st.shown_remaining = DATALOG_Remaining();
    st.next_check_s = 0;
    const LabelDesc underline = LISTSCREEN_Style(DEFAULT_FONT_INDEX, LABEL_UNDERLINE);
    GUI_CreateLabelBox(&gui.remaining, 0, 0, 65, 2, &underline, remaining_cb, nullptr, nullptr);
    LISTSCREEN_Create(&gui.list, 2, num_rows(), row_cb, getobj_cb, nullptr, current_selected);
}

void PAGE_DatalogEvent() {
    DatalogState& st = state();
    const uint32_t now_s = CLOCK_getms() / 1000;
    // The comparison includes the stored second: after a refresh at second 100 the next one can
    // come at 106.
    if (now_s <= st.next_check_s) return;
    // An unchanged figure leaves next_check_s alone, so the next change is shown as soon as it is
    // seen.
    if (DATALOG_Remaining() == st.shown_remaining) return;
    st.next_check_s = now_s + 5;
    redraw_remaining();
}

// Reads the offset from the list's objects, so it needs them still in page memory.
void PAGE_DatalogExit() { LISTSCREEN_RememberRow(&objs().list, &current_selected); }
