// "Timers": one screen per model timer (type, switch or control source,
// reset switch, start time of a countdown; total, reset and "Set to" of a
// permanent timer), and the "Set permanent timer" screen.
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/sources.h"
#include "model/standard.h"
#include "model/timer.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
constexpr uint8_t TIMER_ROW_HEIGHT = 24;  // one whole screen per timer
constexpr uint16_t SEL_X = 24;
constexpr uint16_t SEL_W = 22;
constexpr uint16_t LABEL_W = 20;  // labels are cleared when hidden: they need a box
// The limit is in seconds: 99 minutes times 60 gives 5940. It fits the uint16_t the start time is
// cast to, and the millisecond value shown for it, 5940000, fits an int.
constexpr uint16_t MAX_START_S = 5940;

// Widgets of the one timer row in view. row_cb creates the full set whatever the timer type, so a
// change of type needs no rebuild: apply_visibility just hides some widgets and reveals others.
struct TimerObjs {
    GuiScrollable list;
    GuiLabel type_label, src_label, resetsrc_label, reset_label, start_label;
    GuiTextSelect type, src, resetsrc, start;
    GuiButton reset, set_to;
};

// One buffer serves source names and times alike, so text written by one callback is overwritten
// by the next that formats into it.
struct TimerState {
    char text[24];
};

// Row to return to. It lives outside page memory, so it outlasts the clearing in PAGE_TimerInit
// and brings the user back to the same timer after "Set permanent timer".
int current_selected;

TimerObjs& objs() { return PAGE_Objs<TimerObjs>(); }
TimerState& state() { return PAGE_Mem<TimerState>(); }

bool standard_mode() { return Model.mixer_mode == MIXER_STANDARD; }
bool is_countdown(TimerType t) { return t == TIMER_COUNTDOWN || t == TIMER_COUNTDOWN_PROP; }
bool is_prop(TimerType t) { return t == TIMER_STOPWATCH_PROP || t == TIMER_COUNTDOWN_PROP; }
// The callback pointer carries the zero-based timer index itself, packed by PAGE_IntData in
// row_cb. It must not be dereferenced.
unsigned timer_of(const void* data) { return static_cast<unsigned>(PAGE_DataInt(data)); }
// A stored type outside the enum range is read as a stopwatch, which keeps the name lookup in
// type_cb within its table. The model itself is not corrected here.
TimerType type_of(unsigned t) {
    const TimerType type = Model.timers[t].type;
    return type >= TIMER_STOPWATCH && type < TIMER_LAST ? type : TIMER_STOPWATCH;
}

// Hiding and selectability change together, so that the selection cannot land on a widget that is
// not drawn. Labels go through GUI_SetHidden alone.
void show(GuiObject* obj, bool visible) {
    GUI_SetHidden(obj, !visible);
    GUI_SetSelectable(obj, visible);
}

// Matches the row to the timer's type and the mixer mode. Widgets that share a position in row_cb
// depend on it: their conditions exclude one another, so at most one of them is visible. Call it
// after the new type is stored, since it reads the type from the model.
void apply_visibility(unsigned t) {
    TimerObjs& gui = objs();
    const TimerType type = type_of(t);
    const bool permanent = type == TIMER_PERMANENT;
    const bool resetsw = !permanent && !standard_mode();
    show(&gui.resetsrc, resetsw);
    GUI_SetHidden(&gui.resetsrc_label, !resetsw);
    show(&gui.reset, permanent);
    GUI_SetHidden(&gui.reset_label, !permanent);
    show(&gui.start, is_countdown(type));
    GUI_SetHidden(&gui.start_label, !is_countdown(type));
    show(&gui.set_to, permanent);
    // The number of selectable widgets may just have changed, so the list counts them again once
    // the flags above are final.
    GUI_ScrollableRecount(&gui.list);
    // This label's text depends on the type ("Control" or "Switch"), so it has to be redrawn even
    // though its visibility stays the same.
    _GUI_Redraw(&gui.src_label);
}

// Steps the type by dir and returns the name of the resulting type. On a change the order matters:
// the new type is stored first, because TIMER_Reset and apply_visibility are given just the timer
// index.
const char* type_cb(GuiObject*, int dir, void* data) {
    static const char* const names[TIMER_LAST] = {_tr_noop("stopwatch"), _tr_noop("stop-prop"),
                                                  _tr_noop("countdown"), _tr_noop("cntdn-prop"),
                                                  _tr_noop("permanent")};
    const unsigned t = timer_of(data);
    bool changed = false;
    const int type = GUI_TextSelectHelper(type_of(t), TIMER_STOPWATCH, TIMER_PERMANENT, dir, 1, 1, &changed);
    if (changed) {
        Model.timers[t].type = static_cast<TimerType>(type);
        TIMER_Reset(t);
        apply_visibility(t);
    }
    return _tr(names[type]);
}

void type_press_cb(GuiObject* obj, void* data) {
    const unsigned t = timer_of(data);
    // The modulo wraps past the end of the enum to value 0, so repeated presses cycle through the
    // types. Starting from type_of means an out-of-range stored value also continues from the
    // stopwatch.
    Model.timers[t].type = static_cast<TimerType>((type_of(t) + 1) % TIMER_LAST);
    TIMER_Reset(t);
    apply_visibility(t);
    _GUI_Redraw(obj);
}

const char* src_label_cb(GuiObject*, const void* data) {
    return is_prop(type_of(timer_of(data))) ? _tr("Control") : _tr("Switch");
}

// A heli in standard mode times only on its throttle channel.
uint8_t step_source(uint8_t src, int dir, bool* changed) {
    // Other models and modes choose from the full set of sources. The restricted case below has
    // two choices: no source, or the throttle channel.
    if (!(standard_mode() && Model.type == MODELTYPE_HELI)) return INPUT_SelectSource(src, dir, changed);
    const int throttle = SRC_FIRST_CHANNEL + mapped_std_channels.throttle;
    // Both step sizes equal the whole range, so one step goes from 0 to the throttle channel or
    // back, skipping every source between. With throttle at 12, say, the values are 0 and 12.
    const int now = GUI_TextSelectHelper(SRC_Number(src), 0, throttle, dir, static_cast<uint32_t>(throttle),
                                         static_cast<uint32_t>(throttle), nullptr);
    // The helper works on the bare source number, so the inversion flag is put back here. Change
    // is then judged on the complete value, which is why the helper gets no changed pointer.
    const uint8_t result = SRC_Make(static_cast<unsigned>(now), SRC_IsInverted(src));
    *changed = result != src;
    return result;
}

// Pressing inverts a source, so the press is enabled just while one is chosen. This agrees with
// invert, which ignores source number 0.
const char* source_text(GuiObject* obj, uint8_t src) {
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect*>(obj), SRC_Number(src) != 0);
    return INPUT_SourceName(state().text, src);
}

// The source is written back on every call, changed or not; the timer is reset only on a real
// change, so a mere request for the text leaves a running timer alone.
const char* src_cb(GuiObject* obj, int dir, void* data) {
    const unsigned t = timer_of(data);
    bool changed = false;
    Model.timers[t].src = step_source(Model.timers[t].src, dir, &changed);
    if (changed) TIMER_Reset(t);
    return source_text(obj, Model.timers[t].src);
}

const char* resetsrc_cb(GuiObject* obj, int dir, void* data) {
    const unsigned t = timer_of(data);
    bool changed = false;
    Model.timers[t].resetsrc = INPUT_SelectSource(Model.timers[t].resetsrc, dir, &changed);
    if (changed) TIMER_Reset(t);
    return source_text(obj, Model.timers[t].resetsrc);
}

// Toggles the flag in place, so a second press restores the source. Source number 0 is left
// untouched, otherwise the model would hold an inversion flag with no source behind it.
void invert(uint8_t* src, unsigned t) {
    if (!SRC_Number(*src)) return;
    *src ^= SRC_INVERT;
    TIMER_Reset(t);
}

void src_press_cb(GuiObject* obj, void* data) {
    invert(&Model.timers[timer_of(data)].src, timer_of(data));
    _GUI_Redraw(obj);
}

void resetsrc_press_cb(GuiObject* obj, void* data) {
    invert(&Model.timers[timer_of(data)].resetsrc, timer_of(data));
    _GUI_Redraw(obj);
}

// Takes the source from an input the user operates. It is refused for a heli in standard mode,
// because it would get round the choice of none or throttle that step_source enforces.
void src_input_cb(GuiObject*, int src, int, void* data) {
    if (standard_mode() && Model.type == MODELTYPE_HELI) return;
    const unsigned t = timer_of(data);
    bool changed = false;
    Model.timers[t].src = INPUT_SelectInput(Model.timers[t].src, static_cast<uint8_t>(src), &changed);
    if (changed) TIMER_Reset(t);
}

void resetsrc_input_cb(GuiObject*, int src, int, void* data) {
    const unsigned t = timer_of(data);
    bool changed = false;
    Model.timers[t].resetsrc =
        INPUT_SelectInput(Model.timers[t].resetsrc, static_cast<uint8_t>(src), &changed);
    if (changed) TIMER_Reset(t);
}

const char* start_cb(GuiObject*, int dir, void* data) {
    const unsigned t = timer_of(data);
    bool changed = false;
    // The start time is held in whole seconds, from 0 to MAX_START_S, with steps of 5 and 30. The
    // display wants milliseconds, so 90 is passed on as 90000.
    const int s = GUI_TextSelectHelper(Model.timers[t].time, 0, MAX_START_S, dir, 5, 30, &changed);
    if (changed) {
        Model.timers[t].time = static_cast<uint16_t>(s);
        TIMER_Reset(t);
    }
    return TIMER_SetString(state().text, s * 1000);
}

// The reset button doubles as a display: its caption is the value stored in the model for this
// permanent timer.
const char* reset_cb(GuiObject*, const void* data) {
    return TIMER_SetString(state().text, Model.timers[timer_of(data)].val);
}

void reset_press_cb(GuiObject* obj, const void* data) {
    PAGE_ShowResetPermTimerDialog(obj, static_cast<int>(timer_of(data)));
}

const char* set_to_cb(GuiObject*, const void*) { return _tr("Set to"); }

void set_to_press_cb(GuiObject*, const void* data) {
    // The row must be remembered while the list still exists, so this comes before the objects are
    // removed.
    LISTSCREEN_RememberRow(&objs().list, &current_selected);
    PAGE_RemoveAllObjects();
    PAGE_SetTimerInit(static_cast<int8_t>(timer_of(data)));
}

const char* timer_name_cb(GuiObject*, const void* data) {
    return LISTSCREEN_Format(_tr("Timer%d"), PAGE_DataInt(data) + 1);
}

// Builds the row for timer absrow and returns how many of its widgets can be selected. That count
// has to agree with what apply_visibility leaves selectable.
int row_cb(int absrow, int relrow, int y, void*) {
    if (relrow != 0) return 0;  // one timer fills the list
    TimerObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    const auto t = static_cast<unsigned>(absrow);
    // "Start" moves up to the third line in standard mode, where there is no reset switch. The
    // "Set to" button ends up at y + 6 either way: 4 + 2 in standard mode, 6 otherwise.
    const uint16_t b = static_cast<uint16_t>(y + (standard_mode() ? 4 : 6));

    GUI_CreateLabelBox(&gui.type_label, 2, y, LABEL_W, 2, &plain, timer_name_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&gui.type, SEL_X, y, SEL_W, 2, &plain, type_press_cb, type_cb, data);
    GUI_CreateLabelBox(&gui.src_label, 2, y + 2, LABEL_W, 2, &plain, src_label_cb, nullptr, data);
    GUI_CreateTextSourcePlate(&gui.src, SEL_X, y + 2, SEL_W, 2, &plain, src_press_cb, src_cb, src_input_cb,
                              data);
    // Without a text callback the data argument is the label's text, whereas the labels above pass
    // the timer index to a callback.
    GUI_CreateLabelBox(&gui.resetsrc_label, 2, y + 4, LABEL_W, 2, &plain, nullptr, nullptr, _tr("Reset sw"));
    GUI_CreateTextSourcePlate(&gui.resetsrc, SEL_X, y + 4, SEL_W, 2, &plain, resetsrc_press_cb, resetsrc_cb,
                              resetsrc_input_cb, data);
    GUI_CreateLabelBox(&gui.reset_label, 2, y + 4, LABEL_W, 2, &plain, nullptr, nullptr, _tr("Reset"));
    GUI_CreateButtonPlateText(&gui.reset, 26, y + 4, 16, 2, &plain, reset_cb, reset_press_cb, data);
    GUI_CreateLabelBox(&gui.start_label, 2, b, LABEL_W, 2, &plain, nullptr, nullptr, _tr("Start"));
    GUI_CreateTextSelectPlate(&gui.start, SEL_X, b, SEL_W, 2, &plain, nullptr, start_cb, data);
    GUI_CreateButtonPlateText(&gui.set_to, 26, standard_mode() ? b + 2 : b, 16, 2, &plain, set_to_cb,
                              set_to_press_cb, data);
    apply_visibility(t);

    const TimerType type = type_of(t);
    // Type, source, reset and "Set to" make four. Other types start from type and source: a
    // countdown outside standard mode adds start and reset switch, giving 4, while a stopwatch in
    // standard mode stays at 2.
    if (type == TIMER_PERMANENT) return 4;
    return 2 + (is_countdown(type) ? 1 : 0) + (standard_mode() ? 0 : 1);
}

// Column 0 is the type; any other column, negative ones included, resolves to the source.
GuiObject* getobj_cb(int, int col, void*) {
    TimerObjs& gui = objs();
    return col == 0 ? static_cast<GuiObject*>(&gui.type) : &gui.src;
}

// ---- "Set permanent timer" ---------------------------------------------------
enum Unit : uint16_t { UNIT_SECOND = 321, UNIT_MINUTE = 322, UNIT_HOUR = 323 };
enum Mode : uint8_t { MODE_SET = 100, MODE_ADD = 101 };
constexpr int32_t MAX_PERMANENT_MS = 360000000;  // 100 hours

struct SetTimerObjs {
    GuiLabel entry_value, entered, result;
    GuiTextSelect unit, amount, mode;
};

// Working copy for the "Set permanent timer" screen. Hours, minutes and seconds are separate
// fields, so switching the unit keeps what was entered for the others. The timer itself is not
// touched until settimer_cb handles Exit.
struct SetTimerState {
    uint8_t timer;
    int32_t entry_value;
    int32_t new_value;
    uint8_t hours, minutes, seconds;
    // Needs 16 bits, since the unit values lie above 255.
    uint16_t unit;
    uint8_t mode;
    char text[24];
    char title[48];  // the header keeps pointing at it
};

SetTimerState& settimer() { return PAGE_Mem<SetTimerState>(); }
SetTimerObjs& settimer_objs() { return PAGE_Objs<SetTimerObjs>(); }

// The largest entry, 99:59:59, gives 359999000 ms, which fits int32_t and stays below
// MAX_PERMANENT_MS.
int32_t entered_ms(const SetTimerState& st) {
    return st.hours * 3600000 + st.minutes * 60000 + st.seconds * 1000;
}

// Returns a pointer into the state, so amount_cb edits the field of the chosen unit directly. Any
// unit other than second or minute selects hours.
uint8_t* unit_amount(SetTimerState& st) {
    return st.unit == UNIT_SECOND ? &st.seconds : st.unit == UNIT_MINUTE ? &st.minutes : &st.hours;
}

const char* entry_cb(GuiObject*, const void*) {
    return TIMER_SetString(settimer().text, settimer().entry_value);
}
const char* entered_cb(GuiObject*, const void*) {
    return TIMER_SetString(settimer().text, entered_ms(settimer()));
}
const char* result_cb(GuiObject*, const void*) {
    return TIMER_SetString(settimer().text, settimer().new_value);
}

const char* unit_cb(GuiObject*, int dir, void*) {
    SetTimerState& st = settimer();
    bool changed = false;
    st.unit =
        static_cast<uint16_t>(GUI_TextSelectHelper(st.unit, UNIT_SECOND, UNIT_HOUR, dir, 1, 1, &changed));
    // The amount widget now stands for a different field, so its number must be redrawn.
    if (changed) _GUI_Redraw(&settimer_objs().amount);
    return st.unit == UNIT_SECOND ? _tr("Second") : st.unit == UNIT_MINUTE ? _tr("Minute") : _tr("Hour");
}

const char* amount_cb(GuiObject*, int dir, void*) {
    SetTimerState& st = settimer();
    uint8_t* amount = unit_amount(st);
    bool changed = false;
    *amount = static_cast<uint8_t>(
        GUI_TextSelectHelper(*amount, 0, st.unit == UNIT_HOUR ? 99 : 59, dir, 1, 10, &changed));
    // The entered total follows at once; the result waits for a press on the mode widget.
    if (changed) _GUI_Redraw(&settimer_objs().entered);
    return LISTSCREEN_Format("%d", *amount);
}

const char* mode_cb(GuiObject*, int dir, void*) {
    SetTimerState& st = settimer();
    st.mode = static_cast<uint8_t>(GUI_TextSelectHelper(st.mode, MODE_SET, MODE_ADD, dir, 1, 1, nullptr));
    return st.mode == MODE_SET ? _tr("Set") : _tr("Add");
}

// Computes the result from the value the screen opened with, not from the last result, so repeated
// presses do not add up: 1 hour plus an entered 2 hours stays 3 hours.
void mode_press_cb(GuiObject*, void*) {
    SetTimerState& st = settimer();
    // Adding is done in 64 bits so that the sum can be compared before it is narrowed. A sum above
    // 100 hours becomes 0 rather than the limit; exactly 100 hours is kept.
    int64_t value = entered_ms(st);
    if (st.mode == MODE_ADD) value += st.entry_value;
    st.new_value = value > MAX_PERMANENT_MS ? 0 : static_cast<int32_t>(value);
    _GUI_Redraw(&settimer_objs().result);
}

// Exit is what commits: it writes new_value to the running timer and to the model, then reopens
// the timer page. Releases are consumed and other buttons are passed on.
int settimer_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    SetTimerState& st = settimer();
    TIMER_SetValue(st.timer, st.new_value);
    Model.timers[st.timer].val = st.new_value;
    // This comes last because st refers to page memory, which PAGE_TimerInit clears for its own
    // state.
    PAGE_TimerInit(0);
    return 1;
}
}  // namespace

void PAGE_TimerInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TIMER));
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_ClearMem<TimerState>();
    TimerObjs& gui = PAGE_ClearObjs<TimerObjs>();
    LISTSCREEN_Create(&gui.list, TIMER_ROW_HEIGHT, NUM_TIMERS, row_cb, getobj_cb, nullptr, current_selected);
}

void PAGE_TimerEvent() {}

void PAGE_TimerExit() { LISTSCREEN_RememberRow(&objs().list, &current_selected); }

void PAGE_SetTimerInit(int8_t timer) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(settimer_cb);
    SetTimerState& st = PAGE_ClearMem<SetTimerState>();
    // An index outside the timers falls back to the first one, which keeps the later Model.timers
    // access in range.
    st.timer = static_cast<uint8_t>(timer >= 0 && timer < NUM_TIMERS ? timer : 0);
    // Both values start equal, so leaving without pressing the mode widget writes back the value
    // read here.
    st.entry_value = st.new_value = TIMER_GetValue(st.timer);
    st.mode = MODE_ADD;
    st.unit = UNIT_HOUR;
    tfp_snprintf(st.title, sizeof(st.title), "%s %d", PAGE_GetName(PAGEID_SETTIMER), st.timer + 1);
    PAGE_ShowHeader(st.title);
    SetTimerObjs& gui = PAGE_ClearObjs<SetTimerObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.entry_value, 28, 2, 24, 2, &plain, entry_cb, nullptr, nullptr);
    GUI_CreateTextSelectPlate(&gui.unit, 2, 4, 22, 2, &plain, nullptr, unit_cb, nullptr);
    GUI_CreateTextSelectPlate(&gui.amount, 28, 4, 10, 2, &plain, nullptr, amount_cb, nullptr);
    GUI_CreateLabelBox(&gui.entered, 28, 6, 24, 2, &plain, entered_cb, nullptr, nullptr);
    GUI_CreateTextSelectPlate(&gui.mode, 2, 6, 22, 2, &plain, mode_press_cb, mode_cb, nullptr);
    GUI_CreateLabelBox(&gui.result, 28, 8, 24, 2, &plain, result_cb, nullptr, nullptr);
    GUI_SetSelected(&gui.unit);
}
