// "Main page config": the source of every layout element, deleting
// elements, the four quick pages, and loading a layout from elsewhere.
#include "pages/main_layout_editor.h"

#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"
#include "pages/main_layout.h"
#include "pages/main_page.h"
#include "pages/model_loadsave.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
// The list is 24 units high with 2-unit rows, so at most 12 rows are built; the object arrays are
// indexed by relative row.
constexpr int VISIBLE_ROWS = 12;
// Has bit 7 set, so marked_delete recognises it, and lies above the last box source, 88.
constexpr uint8_t SRC_DELETE = 255;
// While an element's source has bit 7 set its selector reads "Delete".
constexpr bool marked_delete(unsigned src) { return (src & 0x80) != 0; }

// The first column holds either a label or a button, so the two share storage. The row's kind, and
// for elements the type, tells which member is in use; row_cb and getobj_cb must agree on it.
union RowFirst {
    GuiLabel label;
    GuiButton button;
};

struct LayoutObjs {
    GuiScrollable scrollable;
    RowFirst first[VISIBLE_ROWS];
    GuiTextSelect sel[VISIBLE_ROWS];
};

// Rows are sorted by group, so a row number is not an element index. Callbacks receive the row and
// translate it through row_elem, which goes stale when elements are moved or removed.
struct LayoutState {
    uint8_t count;                  // elements in the list
    uint8_t row_elem[NUM_ELEMS];    // element shown in row r
    uint8_t row_number[NUM_ELEMS];  // its number within its group, from 1
};

// Kept across visits.
int current_selected;
// The element list is on screen (not the toggle-icon sub-screen).
bool showing_list;
// Names and selector texts have separate buffers; element names and quick-page labels share this
// one.
char name_text[24];
char sel_text[TELEM_STR_SIZE];

// Groups in the order the rows list them.
constexpr uint8_t group_order[] = {ELEM_SMALLBOX, ELEM_TOGGLE,  ELEM_BAR,    ELEM_VTRIM,
                                   ELEM_MODELICO, ELEM_BATTERY, ELEM_TXPOWER};

// Small and big boxes are listed and numbered as one group, and so are vertical and horizontal
// trims.
unsigned group_of(unsigned type) {
    if (type == ELEM_BIGBOX) return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM) return ELEM_VTRIM;
    return type;
}

const char* group_name(unsigned group) {
    switch (group) {
        case ELEM_SMALLBOX: return _tr("Box");
        case ELEM_TOGGLE: return _tr("Toggle");
        case ELEM_BAR: return _tr("Bar");
        case ELEM_VTRIM: return _tr("Trimbar");
        case ELEM_MODELICO: return _tr("Model");
        case ELEM_BATTERY: return _tr("Battery");
        default: return _tr("TxPower");
    }
}

LayoutObjs& objs() { return PAGE_Objs<LayoutObjs>(); }
LayoutState& state() { return PAGE_Mem<LayoutState>(); }

bool is_element_row(int row) { return row < state().count; }
bool is_quickpage_row(int row) { return row >= state().count && row < state().count + NUM_QUICKPAGES; }

// Does nothing unless the list is on screen, because page memory may hold another screen's objects
// then. A negative offset means the selection is not in the list, and the old row is kept.
void remember_row() {
    if (!showing_list) return;
    const int offset = GUI_ScrollableGetObjRowOffset(&objs().scrollable, GUI_GetSelected());
    if (offset >= 0) current_selected = offset;
}

// ---- element rows -----------------------------------------------------------
const char* elem_name_cb(GuiObject*, const void* data) {
    const int row = PAGE_DataInt(data);
    const LayoutElement& e = Model.layout.elem[state().row_elem[row]];
    tfp_snprintf(name_text, sizeof(name_text), "%s%d", group_name(group_of(e.type)), state().row_number[row]);
    return name_text;
}

void toggle_cb(GuiObject*, const void* data) {
    const int idx = state().row_elem[PAGE_DataInt(data)];
    // A toggle without a source does not open the icon screen.
    if (Model.layout.elem[idx].src == 0) return;
    // The order matters: remember_row returns early once showing_list is false, and the flag must
    // be down before the icon screen replaces the list.
    remember_row();
    showing_list = false;
    MAINPAGE_ShowToggleIcons(idx);
}

// Deleting shifts the later elements down, which makes row_elem and the row count wrong, so the
// page is rebuilt instead of redrawn. The row was saved by source_cb when the selector reached
// "Delete".
void delete_cb(GuiObject*, void* data) {
    const int idx = state().row_elem[PAGE_DataInt(data)];
    MAINPAGE_DeleteElement(idx);
    PAGE_MainLayoutInit(-1);
}

const char* source_cb(GuiObject* obj, int dir, void* data) {
    const int idx = state().row_elem[PAGE_DataInt(data)];
    // Only a step changes the model; drawing works on a copy.
    LayoutElement copy = Model.layout.elem[idx];
    LayoutElement& e = dir ? Model.layout.elem[idx] : copy;
    // True while the selector stands on "Delete". The row is then saved for the rebuild after a
    // deletion, and the press that runs delete_cb is enabled; any other source disables it again.
    const bool deleting = MAINPAGE_StepElementSource(&e, dir);
    if (deleting) remember_row();
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect*>(obj), deleting);
    return MAINPAGE_ElementSourceName(sel_text, sizeof(sel_text), e);
}

// ---- quick-page rows --------------------------------------------------------
const char* quick_label_cb(GuiObject*, const void* data) {
    tfp_snprintf(name_text, sizeof(name_text), "%s %d", _tr("Menu"), PAGE_DataInt(data) + 1);
    return name_text;
}

// An invalid stored page is shown as the menu but is not overwritten until the user steps.
const char* quick_page_cb(GuiObject*, int dir, void* data) {
    uint8_t& page = Model.layout.quickpage[PAGE_DataInt(data)];
    const int shown = MAINPAGE_StepQuickPage(page, dir);
    if (dir) page = static_cast<uint8_t>(shown);
    return PAGE_GetName(shown);
}

// The row is saved first because the load screen takes the list's place; PAGE_MainLayoutInit is
// handed over as the way back and rebuilds the rows from the layout as it is then.
void load_cb(GuiObject*, const void*) {
    remember_row();
    MODELPage_ShowLoadSave(LOADSAVE_LAYOUT, PAGE_MainLayoutInit);
}

// Lists the elements, then the quick pages, then the Load button. Returns the number of selectable
// objects in the row: 2 for a toggle, whose name is a button, and 1 otherwise. The data pointer
// carries a number, not an address, so casting away const is harmless.
int row_cb(int absrow, int relrow, int y, void*) {
    LayoutObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const LayoutState& st = state();
    if (is_element_row(absrow)) {
        const LayoutElement& e = Model.layout.elem[st.row_elem[absrow]];
        int selectable = 1;
        if (e.type == ELEM_TOGGLE) {
            GUI_CreateButtonPlateText(&gui.first[relrow].button, 2, y, 18, 2, &plain, elem_name_cb, toggle_cb,
                                      PAGE_IntData(absrow));
            selectable++;
        } else {
            GUI_CreateLabelBox(&gui.first[relrow].label, 2, y, 18, 2, &plain, elem_name_cb, nullptr,
                               PAGE_IntData(absrow));
        }
        GUI_CreateTextSelectPlate(&gui.sel[relrow], 26, y, 18, 2, &plain, delete_cb, source_cb,
                                  const_cast<void*>(PAGE_IntData(absrow)));
        // Pressing is offered only while the selector reads "Delete".
        GUI_TextSelectEnablePress(&gui.sel[relrow], marked_delete(e.src));
        return selectable;
    }
    if (is_quickpage_row(absrow)) {
        // From here on the callbacks get the quick-page index, not the list row. The label sits at
        // y and the selector at y + 2, so the row needs the double height that size_cb reports.
        const int q = absrow - st.count;
        GUI_CreateLabelBox(&gui.first[relrow].label, 4, y, 38, 2, &plain, quick_label_cb, nullptr,
                           PAGE_IntData(q));
        GUI_CreateTextSelectPlate(&gui.sel[relrow], 2, y + 2, 42, 2, &plain, nullptr, quick_page_cb,
                                  const_cast<void*>(PAGE_IntData(q)));
        return 1;
    }
    GUI_CreateButtonPlateText(&gui.first[relrow].button, 26, y, 18, 2, &plain, nullptr, load_cb, _tr("Load"));
    return 1;
}

// Must match what row_cb built. Column 0 of a toggle row is its name button; another column, or
// another element type, gives the selector. The last row has just the Load button.
GuiObject* getobj_cb(int relrow, int col, void*) {
    LayoutObjs& gui = objs();
    const int absrow = relrow + GUI_ScrollableCurrentRow(&gui.scrollable);
    if (absrow >= state().count + NUM_QUICKPAGES) return &gui.first[relrow].button;
    if (col == 0 && is_element_row(absrow) && Model.layout.elem[state().row_elem[absrow]].type == ELEM_TOGGLE)
        return &gui.first[relrow].button;
    return &gui.sel[relrow];
}

int size_cb(int absrow, void*) { return is_quickpage_row(absrow) ? 2 : 1; }

int layout_action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

// Makes one pass over the elements per group, keeping layout order inside a group. For a small
// box, a toggle and a big box, in that order, the rows become elements 0, 2, 1 with numbers 1, 2,
// 1. Each element type must belong to a group in group_order, or count would exceed the rows
// filled.
void fill_rows(LayoutState& st) {
    st.count = static_cast<uint8_t>(MAINPAGE_ElementCount());
    int row = 0;
    for (uint8_t group : group_order) {
        int number = 0;
        for (int i = 0; i < st.count; i++) {
            if (group_of(Model.layout.elem[i].type) != group) continue;
            st.row_elem[row] = static_cast<uint8_t>(i);
            st.row_number[row] = static_cast<uint8_t>(++number);
            row++;
        }
    }
}
}  // namespace

// Steps the source and returns whether the element is now marked for deletion. "Delete" lies one
// step below source 0 for each type, so elements without a source can be deleted too. With `dir` 0
// it can still write a corrected source, which is why source_cb passes a copy when drawing.
bool MAINPAGE_StepElementSource(LayoutElement* e, int dir) {
    unsigned src = e->src;
    if (src == 0 && dir < 0) {
        e->src = SRC_DELETE;
        return true;
    }
    if (src == SRC_DELETE && dir > 0) {
        e->src = 0;
        // The step is used up by leaving "Delete"; without this the switch below would move on
        // from 0 to 1.
        dir = 0;
        src = 0;
    }
    // Stepping further down from "Delete" stays there.
    if (marked_delete(src)) return true;
    switch (e->type) {
        case ELEM_TOGGLE: src = INPUT_SelectAbbrevSource(static_cast<uint8_t>(src), dir); break;
        case ELEM_BAR:
            // 0 means no channel. A source beyond the last channel counts as 0 before the step.
            src = GUI_TextSelectHelper(src > NUM_CHANNELS ? 0 : src, 0, NUM_CHANNELS, dir, 1, 1, nullptr);
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            src = GUI_TextSelectHelper(src > NUM_TRIMS ? 0 : src, 0, NUM_TRIMS, dir, 1, 1, nullptr);
            break;
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: {
            bool changed = false;
            const unsigned old = src > BOX_SRC_LAST ? 0 : src;
            src = GUI_TextSelectHelper(old, 0, BOX_SRC_LAST, dir, 1, 1, &changed);
            // Telemetry sources the protocol does not have are jumped over. With 10 values the
            // last is source 14: a step up to 15 lands on 63, and a step down from 63 to 62 lands
            // on 14. With none, 4 and 63 are neighbours. Without a step nothing is jumped, so a
            // stored source is kept.
            if (changed && MAINPAGE_BoxIsTelemetry(src)) {
                const int num = PAGE_TelemStateCheck(nullptr, 0) ? TELEMETRY_GetNumTelemSrc() : 0;
                const unsigned last = BOX_SRC_TELEM_FIRST - 1 + static_cast<unsigned>(num);  // 4 when none
                if (num <= 0)
                    src = dir < 0 ? BOX_SRC_TELEM_FIRST - 1 : BOX_SRC_CHANNEL_FIRST;
                else if (src > last)
                    src = dir < 0 ? last : BOX_SRC_CHANNEL_FIRST;
            }
            break;
        }
        default:  // model icon, battery, transmit power have no source
            src = 0;
            break;
    }
    e->src = src;
    return false;
}

// Callers must use the returned pointer, not `buf`: fixed texts such as "Delete" and "None" are
// returned directly and leave the buffer unwritten.
const char* MAINPAGE_ElementSourceName(char* buf, size_t size, const LayoutElement& e) {
    if (marked_delete(e.src)) return _tr("Delete");
    char name[TELEM_STR_SIZE];
    switch (e.type) {
        case ELEM_TOGGLE: return strlcpy(buf, INPUT_SourceNameAbbrevSwitch(name, e.src), size), buf;
        case ELEM_BAR:
            if (e.src == 0) return _tr("None");
            return strlcpy(buf, INPUT_SourceName(name, e.src + NUM_INPUTS), size), buf;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            if (e.src == 0) return _tr("None");
            tfp_snprintf(buf, size, "%s%d", _tr("Trim"), e.src);
            return buf;
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            // Box sources are rebased for each name function: source 1 is timer index 0, source 5
            // is telemetry value 1, and source 63 is input source 23.
            if (MAINPAGE_BoxIsTimer(e.src)) return strlcpy(buf, TIMER_Name(name, e.src - 1), size), buf;
            if (MAINPAGE_BoxIsTelemetry(e.src))
                return strlcpy(buf, TELEMETRY_Name(name, e.src - (BOX_SRC_TELEM_FIRST - 1)), size), buf;
            if (MAINPAGE_BoxIsChannel(e.src))
                return strlcpy(buf, INPUT_SourceName(name, e.src - 40), size), buf;
            return _tr("None");
        default: return _tr("None");
    }
}

// Walks in the step's direction over page IDs that PAGE_IsValid rejects, without wrapping at
// either end. A page outside the range starts from the menu.
int MAINPAGE_StepQuickPage(int page, int dir) {
    if (page < PAGEID_MENU || page >= PAGEID_LAST) page = PAGEID_MENU;
    if (dir == 0) return page;
    const int step = dir > 0 ? 1 : -1;
    for (int p = page + step; p >= PAGEID_MENU && p < PAGEID_LAST; p += step)
        if (PAGE_IsValid(p)) return p;
    return page;  // ran out: nothing changes
}

void MAINPAGE_DeleteElement(int idx) {
    if (idx < 0 || idx >= NUM_ELEMS) return;
    // The gap is closed because the first element at (0, 0) ends the list; an empty slot in the
    // middle would hide the elements after it.
    for (int i = idx; i < NUM_ELEMS - 1; i++) Model.layout.elem[i] = Model.layout.elem[i + 1];
    // The last slot became free (its copy moved down a place).
    Model.layout.elem[NUM_ELEMS - 1].x = 0;
    Model.layout.elem[NUM_ELEMS - 1].y = 0;
}

void MAINPAGE_LayoutEditorInit() {
    current_selected = 0;
    showing_list = false;
}

// fill_rows comes before the list is created, since row_cb, size_cb and getobj_cb read the row
// table. This is also the way back after a deletion, so it rebuilds everything from the model and
// keeps only current_selected.
void PAGE_MainLayoutInit(int8_t) {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Main page config"));
    PAGE_SetActionCB(layout_action_cb);
    PAGE_SetModal(0);
    LayoutObjs& gui = PAGE_ClearObjs<LayoutObjs>();
    LayoutState& st = PAGE_ClearMem<LayoutState>();
    fill_rows(st);
    showing_list = true;
    // The extra row after the quick pages is the Load button.
    GUI_CreateScrollable(&gui.scrollable, 0, 2, 66, 24, 2, st.count + NUM_QUICKPAGES + 1, row_cb, getobj_cb,
                         size_cb, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&gui.scrollable, current_selected));
}

void PAGE_MainLayoutEvent() {}

void PAGE_MainLayoutExit() {
    // Saved before the flag is cleared, since remember_row depends on it.
    remember_row();
    showing_list = false;
    // A source left on "Delete" is not a source: the element keeps none.
    for (LayoutElement& e : Model.layout.elem)
        if (e.src == SRC_DELETE) e.src = 0;
}
