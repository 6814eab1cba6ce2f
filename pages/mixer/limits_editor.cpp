// The limits editor of one output channel: reverse, fail-safe, safety,
// end points, scales, sub-trim and speed. Edits reach the model on the next
// 100 ms pass, so the output can be watched while editing.
#include "core/theme.h"
#include "core/translate.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "pages/list_screen.h"
#include "pages/mixer/limit_fields.h"
#include "pages/mixer/mixer_page.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
enum Row : int {
    ROW_REVERSE,
    ROW_FAILSAFE,
    ROW_SAFETY,
    ROW_SAFEVAL,
    ROW_MIN,
    ROW_MAX,
    ROW_SCALE_NEG,
    ROW_SCALE_POS,
    ROW_SUBTRIM,
    ROW_SPEED,
    ROWS,
};
static_assert(ROWS <= LIST_LINES);  // every row is built at once

constexpr int SAFEVAL_MAX = 150;
constexpr int LIMIT_MAX = 250;
constexpr int SCALE_MAX = 250;
constexpr int SPEED_MAX = 250;

struct LimitObjs {
    GuiLabel title;
    GuiButton revert;
    GuiScrollable list;
    GuiLabel label[ROWS];
    GuiTextSelect sel[ROWS];
};

// Taken once when the editor opens and left alone by store(), so revert_cb can go back even after
// edits have reached the model.
Limit origin_limit;  // as it was when the editor opened
// Buffer for the source name that value_cb returns, so it has to outlive the call.
char text[24];

LimitObjs& objs() { return PAGE_Objs<LimitObjs>(); }
MixLimitEdit& edit() { return MIXPAGE_State().lim; }

void show();

void redraw_row(int row) {
    if (GUI_IsObjectInList(&objs().sel[row])) _GUI_Redraw(&objs().sel[row]);
}

// The safe value can be stepped only while a safety source is chosen. This runs when the row is
// built and again after each change of the source.
void update_safety_row() {
    if (GUI_IsObjectInList(&objs().sel[ROW_SAFEVAL]))
        GUI_TextSelectEnable(&objs().sel[ROW_SAFEVAL], SRC_Number(edit().limit.safetysw) != 0);
}

int step(int value, int min, int max, int dir, bool* changed) {
    return GUI_TextSelectHelper(value, min, max, dir, 1, 5, changed);
}

// Steps and shows the row whose number is in `data`. A change goes into the working limit and sets
// e.changed; store() takes it to the model later.
const char* value_cb(GuiObject*, int dir, void* data) {
    MixLimitEdit& e = edit();
    Limit& l = e.limit;
    bool changed = false;
    const char* shown = nullptr;
    switch (PAGE_DataInt(data)) {
        case ROW_REVERSE: shown = LIMITFIELD_Reverse(l, dir, &changed); break;
        case ROW_FAILSAFE: shown = LIMITFIELD_Failsafe(l, dir, &changed); break;
        case ROW_SAFETY: {
            l.safetysw = INPUT_SelectSource(l.safetysw, dir, &changed);
            if (changed) {
                // Stepping to "no source" also resets the safe value, so an old number does not
                // come back with the next source.
                if (!SRC_Number(l.safetysw)) l.safetyval = 0;
                update_safety_row();
                redraw_row(ROW_SAFEVAL);
            }
            shown = INPUT_SourceName(text, l.safetysw);
            break;
        }
        case ROW_SAFEVAL:
            // Returns before any step, so the stored value and e.changed stay as they are while
            // the row shows "0".
            if (!SRC_Number(l.safetysw)) return "0";
            l.safetyval = static_cast<int16_t>(step(l.safetyval, -SAFEVAL_MAX, SAFEVAL_MAX, dir, &changed));
            shown = LISTSCREEN_Format("%d", l.safetyval);
            break;
        case ROW_MIN:
            // The minimum is stored as a positive size but stepped as a negative number, so the
            // row runs from -250 to 0: a step that ends at -99 is stored as 99.
            l.min = static_cast<uint8_t>(-step(-l.min, -LIMIT_MAX, 0, dir, &changed));
            shown = LISTSCREEN_Format("%d", -l.min);
            break;
        case ROW_MAX:
            l.max = static_cast<uint8_t>(step(l.max, 0, LIMIT_MAX, dir, &changed));
            shown = LISTSCREEN_Format("%d", l.max);
            break;
        case ROW_SCALE_NEG: {
            // 0 follows the positive scale.
            const int now = l.servoscale_neg ? l.servoscale_neg : l.servoscale;
            // Stepping starts from the scale in effect: with servoscale 100 and servoscale_neg 0
            // it starts from 100, not from 0.
            const int v = step(now, 1, SCALE_MAX, dir, &changed);
            // A value equal to the positive scale goes back to 0, so it follows again: with
            // servoscale 100, reaching 100 stores 0 and 99 stores 99. Without a change nothing is
            // written, so just showing the row keeps the 0.
            if (changed) l.servoscale_neg = static_cast<uint8_t>(v == l.servoscale ? 0 : v);
            shown = LISTSCREEN_Format("%d", v);
            break;
        }
        case ROW_SCALE_POS:
            l.servoscale = static_cast<uint8_t>(step(l.servoscale, 1, SCALE_MAX, dir, &changed));
            // While the negative scale follows, its row shows this value and would be out of date
            // without a redraw.
            if (changed && l.servoscale_neg == 0) redraw_row(ROW_SCALE_NEG);
            shown = LISTSCREEN_Format("%d", l.servoscale);
            break;
        case ROW_SUBTRIM: shown = LIMITFIELD_Subtrim(l, dir, &changed); break;
        default:
            l.speed = static_cast<uint8_t>(step(l.speed, 0, SPEED_MAX, dir, &changed));
            shown = LISTSCREEN_Format("%d", l.speed);
            break;
    }
    if (changed) e.changed = 1;
    return shown;
}

// Sets the safety source from the input in `src` instead of by stepping. The safe value is kept,
// but its row must be enabled and redrawn to match the new source.
void input_cb(GuiObject*, int src, int, void*) {
    MixLimitEdit& e = edit();
    bool changed = false;
    e.limit.safetysw = INPUT_SelectInput(e.limit.safetysw, static_cast<uint8_t>(src), &changed);
    if (!changed) return;
    e.changed = 1;
    update_safety_row();
    redraw_row(ROW_SAFEVAL);
}

// Flips the flag behind the pressed row. The paths that return early leave e.changed alone, so
// nothing is stored for them.
void press_cb(GuiObject* obj, void* data) {
    MixLimitEdit& e = edit();
    Limit& l = e.limit;
    switch (PAGE_DataInt(data)) {
        case ROW_REVERSE: l.flags ^= CH_REVERSE; break;
        case ROW_FAILSAFE: LIMITFIELD_ToggleFailsafe(l); break;
        case ROW_SAFETY:
            // With no source chosen there is nothing to invert, and flipping the bit would make
            // safetysw nonzero.
            if (!SRC_Number(l.safetysw)) return;
            l.safetysw ^= SRC_INVERT;
            break;
        default: return;
    }
    e.changed = 1;
    _GUI_Redraw(obj);
}

const char* row_label(int row) {
    switch (row) {
        case ROW_REVERSE: return _tr("Reverse");
        case ROW_FAILSAFE: return _tr("Fail-safe");
        case ROW_SAFETY: return _tr("Safety");
        case ROW_SAFEVAL: return _tr("Safe Val");
        case ROW_MIN: return _tr("Min Limit");
        case ROW_MAX: return _tr("Max Limit");
        case ROW_SCALE_NEG: return LISTSCREEN_Format(_tr("Scale%s"), "-");
        case ROW_SCALE_POS: return LISTSCREEN_Format(_tr("Scale%s"), "+");
        case ROW_SUBTRIM: return _tr("Subtrim");
        default: return _tr("Speed");
    }
}

const char* label_cb(GuiObject*, const void* data) { return row_label(PAGE_DataInt(data)); }

// Builds one row. The row number travels in `data` to the label, value, press and input callbacks,
// which find their field by it, so one set of callbacks serves the whole list.
int row_cb(int absrow, int, int y, void*) {
    LimitObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.label[absrow], 2, y, 20, 2, &plain, label_cb, nullptr, data);
    // These are the rows press_cb handles; a new case there needs its row added here too.
    const bool pressable = absrow == ROW_REVERSE || absrow == ROW_FAILSAFE || absrow == ROW_SAFETY;
    if (absrow == ROW_SAFETY)
        GUI_CreateTextSourcePlate(&gui.sel[absrow], 24, y, 20, 2, &plain, press_cb, value_cb, input_cb, data);
    else
        GUI_CreateTextSelectPlate(&gui.sel[absrow], 24, y, 20, 2, &plain, pressable ? press_cb : nullptr,
                                  value_cb, data);
    // The safety row is built before this selector exists, so its enabled state is set here.
    if (absrow == ROW_SAFEVAL) update_safety_row();
    return 1;
}

GuiObject* getobj_cb(int relrow, int, void*) { return &objs().sel[LISTSCREEN_Row(&objs().list, relrow)]; }

// Runs on every pass and on Exit; the changed flag keeps idle passes from writing to the model and
// redrawing the title.
void store() {
    MixLimitEdit& e = edit();
    if (!e.changed) return;
    e.changed = 0;
    MIXER_SetLimit(e.channel, &e.limit);
    // The title shows whether the channel is reversed.
    _GUI_Redraw(&objs().title);
}

// Writes the original limit straight to the model and drops a pending edit, then rebuilds the
// screen so that every row shows the restored values.
void revert_cb(GuiObject*, const void*) {
    MixLimitEdit& e = edit();
    e.limit = origin_limit;
    e.changed = 0;
    MIXER_SetLimit(e.channel, &e.limit);
    show();
}

const char* revert_text_cb(GuiObject*, const void*) { return _tr("Revert"); }

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    // An edit made since the last pass must not be lost.
    store();
    MIXPAGE_ShowList();
    return 1;
}

// Builds the screen from the working limit. The old objects are taken off the screen before their
// memory is cleared and used again.
void show() {
    MixLimitEdit& e = edit();
    PAGE_RemoveAllObjects();
    LimitObjs& gui = PAGE_ClearObjs<LimitObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.title, 2, 0, 20, 2, &plain, MIXPAGE_ChanNameProtoCB, nullptr,
                       PAGE_IntData(e.channel));
    GUI_CreateButtonPlateText(&gui.revert, 50, 0, 16, 2, &plain, revert_text_cb, revert_cb, nullptr);
    GUI_CreateScrollable(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, 2, ROWS, row_cb, getobj_cb, nullptr,
                         nullptr);
    GUI_SetSelected(&gui.sel[ROW_REVERSE]);
}
}  // namespace

// Loads the channel's limit into the working copy. origin_limit is copied after the load and
// before the first edit is possible, or Revert would bring back the wrong values.
void MIXPAGE_EditLimits(unsigned channel) {
    MixerPage& st = MIXPAGE_State();
    st.screen = MixScreen::Limits;
    st.lim.channel = static_cast<uint8_t>(channel);
    st.lim.changed = 0;
    MIXER_GetLimit(channel, &st.lim.limit);
    origin_limit = st.lim.limit;
    PAGE_SetModal(1);
    PAGE_SetActionCB(action_cb);
    show();
}

// Call this only while the limits editor is on screen, since store() redraws a title in the page's
// shared object memory.
void MIXPAGE_LimitsEvent() { store(); }
