// "Trims": the model's ten trims with their input, step and "+" button, and
// an editor for one trim that works on a copy until "Save".
#include "pages/trim_page.h"

#include <algorithm>

#include "core/buttons.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"

namespace {
// Count of selector positions, one for each step value 1..194; 0 is not a step value.
constexpr int STEP_POSITIONS = 194;  // 191..194, then 1..190
constexpr uint16_t STEP_X = 16;
constexpr uint16_t STEP_MIN_W = 14;
constexpr uint16_t PLUS_W = 16;

// Widgets of the trim list. The arrays have one slot per visible line, not per trim, so a slot
// serves another trim after scrolling.
struct TrimObjs {
    GuiLabel step_head, plus_head;
    GuiScrollable list;
    GuiButton input[LIST_LINES];
    GuiTextSelect step[LIST_LINES];
    GuiLabel plus[LIST_LINES];
};

// Rows of the editor from top to bottom. The values also index `label`, `sel` and the texts in
// edit_label(), so a new row needs its text at the same place there.
enum EditRow : int { EDIT_INPUT, EDIT_STEP, EDIT_NEG, EDIT_POS, EDIT_SWITCH, EDIT_ROWS };

// Unlike in TrimObjs, the arrays are indexed by the absolute row, as every editor row has its own
// widgets.
struct EditObjs {
    GuiButton save;
    GuiScrollable list;
    GuiLabel label[EDIT_ROWS];
    GuiTextSelect sel[EDIT_ROWS];
};

// `copy` takes the edits until save_cb() writes it to Model.trims[index]. `text` is the one buffer
// for input names and numeric steps, in the list as well as in the editor, so a returned text
// holds only until the next one is built.
struct TrimState {
    uint8_t index;  // the trim being edited
    Trim copy;
    char text[24];
};
static_assert(sizeof(Trim) == 11);

// Row to select when the list is built again. It is kept outside the page's objects because those
// are cleared whenever the list or the editor opens.
int current_selected;

TrimObjs& objs() { return PAGE_Objs<TrimObjs>(); }
EditObjs& edit_objs() { return PAGE_Objs<EditObjs>(); }
TrimState& state() { return PAGE_Mem<TrimState>(); }

// Relies on the named steps being numbered from TRIM_ONOFF up, above the numeric steps 1..190.
bool is_switch_like(uint8_t step) { return step >= TRIM_ONOFF; }
// On/Off and 3 Pos are switch-like too, but they keep their minus button.
bool no_minus_button(uint8_t step) { return step == TRIM_TOGGLE || step == TRIM_MOMENTARY; }

const char* input_name(uint8_t src) {
    return INPUT_SourceName(state().text, static_cast<unsigned>(MIXER_MapChannel(src)));
}

// ---- the list ---------------------------------------------------------------
// The step selector is as wide as its widest text in the language shown, so
// a long value leaves nothing behind a shorter one; the "+" column follows
// it, past the selector's closing mark.
uint16_t step_width(unsigned font) {
    char buf[12];
    uint16_t w = STEP_MIN_W;
    // Besides the named steps, 190 and 99 are measured: they print as "100" and "9.9", standing
    // for the longest whole and tenths values.
    for (const uint8_t step :
         {TRIM_ONOFF, TRIM_TOGGLE, TRIM_MOMENTARY, TRIM_SWITCH_TYPES, uint8_t{190}, uint8_t{99}})
        w = std::max(w, PAGE_TextWidth(TRIMPAGE_StepText(buf, step), font));
    // The cap keeps the gap of 2 and the "+" column inside the list, however long a translation
    // is.
    return std::min<uint16_t>(w, LIST_W - PLUS_W - STEP_X - 2);
}

uint16_t plus_x(unsigned font) { return static_cast<uint16_t>(STEP_X + step_width(font) + 2); }

const char* input_cb(GuiObject*, const void* data) { return input_name(Model.trims[PAGE_DataInt(data)].src); }

void open_editor(int trim);

void input_press_cb(GuiObject*, const void* data) { open_editor(PAGE_DataInt(data)); }

// Steps the trim in the model itself, without a copy or "Save", and returns the text for the new
// value.
const char* step_cb(GuiObject*, int dir, void* data) {
    Trim& t = Model.trims[PAGE_DataInt(data)];
    bool changed = false;
    t.step = TRIMPAGE_StepValue(t.step, dir, &changed);
    return TRIMPAGE_StepText(state().text, t.step);
}

const char* plus_cb(GuiObject*, const void* data) {
    return INPUT_ButtonName(Model.trims[PAGE_DataInt(data)].pos);
}

// Builds one line: `absrow` is the trim number, `relrow` the line's widget slot. The trim number
// goes along as `data`, from which the callbacks find their trim. The result 2 matches the two
// columns that getobj_cb() tells apart; the "+" label is not among them.
int row_cb(int absrow, int relrow, int y, void*) {
    TrimObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const LabelDesc tiny = PAGE_ThemeLabel(TINY_FONT);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateButtonPlateText(&gui.input[relrow], 2, y, 12, 2, &plain, input_cb, input_press_cb, data);
    GUI_CreateTextSelectPlate(&gui.step[relrow], STEP_X, y, step_width(tiny.font), 2, &tiny, nullptr, step_cb,
                              data);
    GUI_CreateLabelBox(&gui.plus[relrow], plus_x(tiny.font), y, PLUS_W, 2, &plain, plus_cb, nullptr, data);
    return 2;
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    return col == 0 ? static_cast<GuiObject*>(&objs().input[relrow]) : &objs().step[relrow];
}

// ---- the editor -------------------------------------------------------------
void update_enables() {
    // Runs after a step change and also while the rows are being built. At that time the "Trim -"
    // row can exist before the "Switch" row, hence the test that each selector is in the list
    // before it is touched.
    EditObjs& gui = edit_objs();
    const uint8_t step = state().copy.step;
    if (GUI_IsObjectInList(&gui.sel[EDIT_NEG]))
        GUI_TextSelectEnable(&gui.sel[EDIT_NEG], !no_minus_button(step));
    if (GUI_IsObjectInList(&gui.sel[EDIT_SWITCH]))
        GUI_TextSelectEnable(&gui.sel[EDIT_SWITCH], !is_switch_like(step));
}

// A trim button number 0..18 (0 none).
uint8_t step_button(uint8_t button, int dir) {
    // A stored number outside 0..BUT_LAST - 1 counts as 0, so stepping starts from "none".
    return static_cast<uint8_t>(
        GUI_TextSelectHelper(button < BUT_LAST ? button : 0, 0, BUT_LAST - 1, dir, 1, 1, nullptr));
}

// Serves all editor rows; `data` is the EditRow. It steps the field in the copy and returns its
// text, so the model stays untouched here.
const char* edit_cb(GuiObject*, int dir, void* data) {
    TrimState& st = state();
    Trim& t = st.copy;
    bool changed = false;
    switch (PAGE_DataInt(data)) {
        case EDIT_INPUT: t.src = INPUT_SelectSource(t.src, dir, &changed); return input_name(t.src);
        case EDIT_STEP:
            t.step = TRIMPAGE_StepValue(t.step, dir, &changed);
            // The new step may allow or rule out the "Trim -" and "Switch" rows.
            if (changed) update_enables();
            return TRIMPAGE_StepText(st.text, t.step);
        case EDIT_NEG:
            // Returns before stepping, so the button chosen earlier stays in the copy and shows
            // again if the step goes back to a type that uses it.
            if (no_minus_button(t.step)) return _tr("None");
            t.neg = step_button(t.neg, dir);
            return INPUT_ButtonName(t.neg);
        case EDIT_POS: t.pos = step_button(t.pos, dir); return INPUT_ButtonName(t.pos);
        // Only EDIT_SWITCH is left for this branch. As with "Trim -", the stored switch is kept
        // while the step type has no use for it.
        default:
            if (is_switch_like(t.step)) return _tr("None");
            t.sw = INPUT_SelectAbbrevSource(t.sw, dir);
            return INPUT_SourceNameAbbrevSwitch(st.text, t.sw);
    }
}

// Takes an input picked directly instead of stepped to. Only the two rows built as source
// selectors use it, so whatever is not EDIT_INPUT is the switch row, which ignores the pick while
// the step is switch-like.
void edit_input_cb(GuiObject*, int src, int, void* data) {
    Trim& t = state().copy;
    bool changed = false;
    if (PAGE_DataInt(data) == EDIT_INPUT) {
        t.src = INPUT_SelectInput(t.src, static_cast<uint8_t>(src), &changed);
    } else if (!is_switch_like(t.step)) {
        t.sw = INPUT_SelectInput(t.sw, static_cast<uint8_t>(src), &changed);
    }
}

const char* edit_label(int row) {
    static const char* const labels[EDIT_ROWS] = {_tr_noop("Input"), _tr_noop("Trim Step"),
                                                  _tr_noop("Trim -"), _tr_noop("Trim +"), _tr_noop("Switch")};
    return _tr(labels[row]);
}

int edit_row_cb(int absrow, int relrow, int y, void*) {
    EditObjs& gui = edit_objs();
    (void)relrow;
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.label[absrow], 2, y, 0, 0, &plain, nullptr, nullptr, edit_label(absrow));
    if (absrow == EDIT_INPUT || absrow == EDIT_SWITCH)
        GUI_CreateTextSourcePlate(&gui.sel[absrow], 28, y, 18, 2, &plain, nullptr, edit_cb, edit_input_cb,
                                  data);
    else
        GUI_CreateTextSelectPlate(&gui.sel[absrow], 28, y, 18, 2, &plain, nullptr, edit_cb, data);
    // A new selector needs its enabled state set at once. With TRIM_TOGGLE in the copy, for
    // example, both of these rows come up disabled.
    if (absrow == EDIT_NEG || absrow == EDIT_SWITCH) update_enables();
    return 1;
}

// `sel` goes by absolute row, so the visible line is translated first.
GuiObject* edit_getobj_cb(int relrow, int, void*) {
    return &edit_objs().sel[LISTSCREEN_Row(&edit_objs().list, relrow)];
}

// The copy must be in the model before the trim buttons are registered again, since its buttons
// may differ from the old ones. PAGE_TrimInit() then puts the list back in place of the editor.
void save_cb(GuiObject*, const void*) {
    const TrimState& st = state();
    Model.trims[st.index] = st.copy;
    MIXER_RegisterTrimButtons();
    PAGE_TrimInit(0);
}

const char* save_text_cb(GuiObject*, const void*) { return _tr("Save"); }

int edit_action_cb(uint32_t buttons, uint8_t flags, void*) {
    // A release is consumed without effect, so letting go of a button does not close the editor.
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_TrimInit(0);  // leaves the trim as it was
    return 1;
}

void open_editor(int trim) {
    // Must come before the objects are removed, because it reads the selected row from the list.
    LISTSCREEN_RememberRow(&objs().list, &current_selected);
    TrimState& st = state();
    st.index = static_cast<uint8_t>(trim);
    st.copy = Model.trims[trim];
    PAGE_SetActionCB(edit_action_cb);
    // Tells PAGE_TrimExit() that the editor has replaced the list.
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Edit"));
    EditObjs& gui = PAGE_ClearObjs<EditObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateButtonPlateText(&gui.save, 28, 0, 16, 2, &plain, save_text_cb, save_cb, nullptr);
    static_assert(EDIT_ROWS <= LIST_LINES);  // every row is built at once
    GUI_CreateScrollable(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, 2, EDIT_ROWS, edit_row_cb, edit_getobj_cb,
                         nullptr, nullptr);
    GUI_SetSelected(&gui.save);
}
}  // namespace

// Maps the step to a position 0..193, moves that and maps it back. Step 191 gives (191 + 3) % 194
// = 0 and step 1 gives 4; back again, position 4 gives (4 + 190) % 194 + 1 = 1. One up from 194
// (position 3) is therefore 1.
uint8_t TRIMPAGE_StepValue(uint8_t step, int dir, bool* changed) {
    const int k = (step + 3) % STEP_POSITIONS;
    bool moved = false;
    const int next = GUI_TextSelectHelper(k, 0, STEP_POSITIONS - 1, dir, 1, 10, &moved);
    if (changed) *changed = moved;
    // Without a move the value goes back as it came. A stored 0, which shares position 3 with step
    // 194, is thus not rewritten just by being shown.
    if (!moved) return step;
    return static_cast<uint8_t>((next + 190) % STEP_POSITIONS + 1);
}

const char* TRIMPAGE_StepText(char* buf, uint8_t step) {
    switch (step) {
        case TRIM_ONOFF: return _tr("On/Off");
        case TRIM_TOGGLE: return _tr("Toggle");
        case TRIM_MOMENTARY: return _tr("Momentary");
        case TRIM_SWITCH_TYPES: return _tr("3 Pos");
        default: break;
    }
    // Up to 99 a step counts tenths, from 100 on whole units: 99 gives "9.9", 100 gives "10" and
    // 190 gives "100".
    if (step >= 100)
        tfp_snprintf(buf, 12, "%d", step - 90);
    else
        tfp_snprintf(buf, 12, "%d.%d", step / 10, step % 10);
    return buf;
}

// Also the way back from the editor, after "Save" and after Exit, so it resets the modal flag and
// the action callback that open_editor() set.
void PAGE_TrimInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_ShowHeader(_tr("Input"));
    TrimObjs& gui = PAGE_ClearObjs<TrimObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const unsigned step_font = PAGE_ThemeLabel(TINY_FONT).font;
    GUI_CreateLabelBox(&gui.step_head, STEP_X, 0, 8, 2, &plain, nullptr, nullptr, _tr("Step"));
    GUI_CreateLabelBox(&gui.plus_head, plus_x(step_font), 0, 8, 2, &plain, nullptr, nullptr, _tr("Trim +"));
    LISTSCREEN_Create(&gui.list, 2, NUM_TRIMS, row_cb, getobj_cb, nullptr, current_selected);
}

void PAGE_TrimEvent() {}

void PAGE_TrimExit() {
    // While the editor is open the list no longer exists, and open_editor() has already remembered
    // the row.
    if (!PAGE_GetModal()) LISTSCREEN_RememberRow(&objs().list, &current_selected);
}
