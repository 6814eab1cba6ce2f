// The main flying screen: the model name and the elements of the model's
// layout (value boxes, toggle icons, bar graphs, trim bars, the model icon,
// battery and transmit power), refreshed every 100 ms when they change.
#include "pages/main_page.h"

#include "config/model_config.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "gui/gui.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"
#include "pages/main_layout.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
// Builds one GUI object for each usable element of the model's layout, then polls those elements
// and redraws what has changed. PAGE_MainInit clears the page memory, creates the objects and
// takes a first battery reading; PAGE_MainEvent walks the same layout slots and sends each built
// element to the update function for its type. The two passes share MainState, which holds the
// values last shown and which slots have an object. Text and bar callbacks receive the element's
// index and read the live source when they draw, not the stored value. The MAINPAGE functions hold
// the source and formatting rules and do not touch the page's state.
constexpr uint32_t BATTERY_SCAN_MS = 2000;

// The element's type decides which member is in use: bar for bar graphs and both trims, image for
// the model icon, label for the rest. Creation and update must pick the same member, because they
// share the storage.
union ElemObj {
    GuiLabel label;
    GuiBarGraph bar;
    GuiImage image;
};

struct MainObjs {
    GuiLabel name;
    ElemObj elem[NUM_ELEMS];
};

struct MainState {
    int32_t value[NUM_ELEMS];  // last value shown, per element
    uint8_t built[NUM_ELEMS];  // the element has an object
    int16_t battery;           // mV
};

// Deadline of the next battery reading. It lies outside the page memory, so PAGE_MainInit sets it
// anew at each entry.
uint32_t next_scan;
// All value boxes format into this one buffer, so a returned text lasts only until the next box_cb
// call.
char box_text[TELEM_STR_SIZE];
char battery_text[12];

MainObjs& objs() { return PAGE_Objs<MainObjs>(); }
MainState& state() { return PAGE_Mem<MainState>(); }

const LayoutElement& elem(int i) { return Model.layout.elem[i]; }

// The NEG fonts mark a negative timer, and a telemetry value that is in alarm or not up to date.
LabelDesc box_style(unsigned type, bool neg) {
    if (type == ELEM_BIGBOX) return PAGE_ThemeLabel(neg ? BIGBOXNEG_FONT : BIGBOX_FONT);
    return PAGE_ThemeLabel(neg ? SMALLBOXNEG_FONT : SMALLBOX_FONT);
}

// Sources count from 1 and 0 means none, so callers subtract 1 to get the mixer's index only after
// this test.
bool bar_src_valid(unsigned src) { return src >= 1 && src <= NUM_CHANNELS; }
bool trim_src_valid(unsigned src) { return src >= 1 && src <= NUM_TRIMS; }

// An invalid source, or a trim for which the mixer returns no pointer, reads as 0.
int32_t trim_value(unsigned src) {
    const int8_t* t = trim_src_valid(src) ? MIXER_GetTrim(src - 1) : nullptr;
    return t ? *t : 0;
}

const char* box_cb(GuiObject*, const void* data) {
    const unsigned src = elem(PAGE_DataInt(data)).src;
    const int32_t v = MAINPAGE_GetBoxValue(src);
    box_text[0] = '\0';
    if (MAINPAGE_BoxIsTimer(src))
        TIMER_SetString(box_text, v);
    else if (MAINPAGE_BoxIsTelemetry(src))
        TELEMETRY_GetValueStr(box_text, src - (BOX_SRC_TELEM_FIRST - 1));
    else if (MAINPAGE_BoxIsChannel(src))
        tfp_snprintf(box_text, sizeof(box_text), "%3d%%", v);
    return box_text;
}

int32_t bar_cb(void* data) {
    const unsigned src = elem(PAGE_DataInt(data)).src;
    return bar_src_valid(src) ? MIXER_GetChannel(src - 1, APPLY_SAFETY) : 0;
}

// The bar runs over the channel range, so the trim is scaled by 100: a trim of 25 is drawn at
// 2500. MainState keeps the unscaled 25.
int32_t trim_cb(void* data) { return trim_value(elem(PAGE_DataInt(data)).src) * 100; }

const char* battery_cb(GuiObject*, const void*) {
    return MAINPAGE_BatteryText(battery_text, sizeof(battery_text), state().battery);
}

const char* txpower_cb(GuiObject*, const void*) {
    // The unsigned cast makes a negative setting fail the range test too, so it shows no text
    // instead of indexing outside the table.
    const unsigned p = static_cast<unsigned>(Model.tx_power);
    return p < TXPOWER_LAST ? RADIO_TX_POWER_VAL[p] : "";
}

// Enter, Right and Left act on the press only, and Right and Left act on every timer at once. Any
// other event goes first to the quick pages, and reaches the trims only if no quick page took it.
// Each path returns 1, so the event counts as handled.
int main_action_cb(uint32_t buttons, uint8_t flags, void* data) {
    if (flags & BUTTON_PRESS) {
        if (PAGE_IsButton(buttons, BUT_ENTER)) {
            PAGE_ChangeByID(PAGEID_MENU, 0);
            return 1;
        }
        if (PAGE_IsButton(buttons, BUT_RIGHT)) {
            for (unsigned i = 0; i < NUM_TIMERS; i++) TIMER_StartStop(i);
            return 1;
        }
        if (PAGE_IsButton(buttons, BUT_LEFT)) {
            for (unsigned i = 0; i < NUM_TIMERS; i++) TIMER_Reset(i);
            return 1;
        }
    }
    if (!PAGE_QuickPage(buttons, flags, data)) MIXER_UpdateTrim(buttons, flags, data);
    return 1;
}

void create_elements() {
    MainObjs& gui = objs();
    MainState& st = state();
    for (int i = 0; i < NUM_ELEMS; i++) {
        uint16_t x, y, w, h;
        // This break ends the loop, so elements behind the first slot without a location are not
        // created. The breaks inside the switch only leave the one element unbuilt.
        if (!GetWidgetLoc(&elem(i), &x, &y, &w, &h)) break;
        const LayoutElement& e = elem(i);
        ElemObj& obj = gui.elem[i];
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: {
                if (!MAINPAGE_BoxSourceValid(e.src)) break;
                // Storing the value first lets the sign choose the font, and keeps the first event
                // from redrawing a box that has not changed.
                st.value[i] = MAINPAGE_GetBoxValue(e.src);
                const LabelDesc desc = box_style(e.type, MAINPAGE_BoxIsTimer(e.src) && st.value[i] < 0);
                GUI_CreateLabelBox(&obj.label, x, y, w, h, &desc, box_cb, nullptr, PAGE_IntData(i));
                st.built[i] = 1;
                break;
            }
            case ELEM_TOGGLE: {
                const LabelDesc desc = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
                // A toggle has a fixed size of 2 by 2 and ignores w and h. It starts hidden with
                // its first icon; update_toggle picks the real icon and shows it at the next
                // event.
                GUI_CreateLabelBox(&obj.label, x, y, 2, 2, &desc, TGLICO_font_cb, nullptr,
                                   PAGE_IntData(e.extra[0]));
                GUI_SetHidden(&obj.label, true);
                st.built[i] = 1;
                break;
            }
            case ELEM_BAR:
                if (!bar_src_valid(e.src)) break;
                st.value[i] = MIXER_GetChannel(e.src - 1, APPLY_SAFETY);
                // The cast only fits the callback's parameter type: the pointer carries the
                // element index and is never written through.
                GUI_CreateBarGraph(&obj.bar, x, y, w, h, CHAN_MIN_VALUE, CHAN_MAX_VALUE, BAR_VERTICAL, bar_cb,
                                   const_cast<void*>(PAGE_IntData(i)));
                st.built[i] = 1;
                break;
            case ELEM_VTRIM:
            case ELEM_HTRIM:
                if (!trim_src_valid(e.src)) break;
                st.value[i] = trim_value(e.src);
                GUI_CreateBarGraph(&obj.bar, x, y, w, h, CHAN_MIN_VALUE, CHAN_MAX_VALUE,
                                   e.type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_INVHORIZONTAL, trim_cb,
                                   const_cast<void*>(PAGE_IntData(i)));
                st.built[i] = 1;
                break;
            case ELEM_MODELICO:
                if (w == 0 || h == 0) break;
                GUI_CreateImageOffset(&obj.image, x, y, w, h, 0, 0, CONFIG_GetCurrentIcon(), nullptr,
                                      nullptr);
                st.built[i] = 1;
                break;
            case ELEM_BATTERY:
            case ELEM_TXPOWER: {
                const LabelDesc desc = PAGE_ThemeLabel(MICRO_FONT);
                GUI_CreateLabelBox(&obj.label, x, y, w, h, &desc,
                                   e.type == ELEM_BATTERY ? battery_cb : txpower_cb, nullptr, nullptr);
                st.built[i] = 1;
                break;
            }
            default: break;
        }
    }
}

void update_timer_box(int i, unsigned type, int32_t v) {
    MainState& st = state();
    GuiLabel& label = objs().elem[i].label;
    // The sign is tested before the seconds because division truncates toward zero: 400 ms and
    // -400 ms both give second 0, yet need different fonts. Within one sign only a new second
    // redraws, so 5400 to 5100 changes nothing, while 5100 to 4900 does.
    if ((v < 0) != (st.value[i] < 0)) {
        const LabelDesc desc = box_style(type, v < 0);
        GUI_SetLabelDesc(&label, &desc);
        st.value[i] = v;
        _GUI_Redraw(&label);
    } else if (v / 1000 != st.value[i] / 1000) {
        st.value[i] = v;
        _GUI_Redraw(&label);
    }
}

void update_telemetry_box(int i, unsigned type, unsigned src) {
    MainState& st = state();
    GuiLabel& label = objs().elem[i].label;
    // Telemetry values are numbered from 1, so the first telemetry source maps to value 1.
    const int telem = static_cast<int>(src) - (BOX_SRC_TELEM_FIRST - 1);
    if (TELEMETRY_HasAlarm(telem) || !TELEMETRY_IsUpdated(255)) {
        const LabelDesc desc = box_style(type, true);
        GUI_SetLabelDesc(&label, &desc);
        return;
    }
    const int32_t v = TELEMETRY_GetValue(telem);
    if (v != st.value[i]) {
        const LabelDesc desc = box_style(type, false);
        GUI_SetLabelDesc(&label, &desc);
        st.value[i] = v;
        _GUI_Redraw(&label);
    }
}

// The value must be in the unit stored at creation, which for trims is the raw trim and not the
// scaled one that trim_cb returns.
void update_value(int i, GuiObject* obj, int32_t v) {
    if (v == state().value[i]) return;
    state().value[i] = v;
    _GUI_Redraw(obj);
}

void update_toggle(int i) {
    GuiLabel& label = objs().elem[i].label;
    const int icon = MAINPAGE_ToggleIcon(elem(i));
    if (icon < 0) {
        GUI_SetHidden(&label, true);
        return;
    }
    // The label's callback data is the icon number itself, so it doubles as the record of the icon
    // last shown.
    if (label.cb_data != PAGE_IntData(icon)) {
        label.cb_data = PAGE_IntData(icon);
        _GUI_Redraw(&label);
    }
    GUI_SetHidden(&label, false);
}

void update_battery(int i) {
    const uint32_t now = CLOCK_getms();
    if (!CLOCK_Reached(now, next_scan)) return;
    // The deadline moves on from the old one, not from now, so late events do not stretch the
    // interval. After a long modal pause, successive events each take a reading until the deadline
    // has caught up.
    next_scan += BATTERY_SCAN_MS;
    GuiLabel& label = objs().elem[i].label;
    const unsigned v = PWR_ReadVoltage();
    if (v < Transmitter.batt_alarm) {
        // Starting from the label's own description keeps its font and changes only the style.
        LabelDesc desc = label.desc;
        desc.style = LABEL_INVERTED;
        GUI_SetLabelDesc(&label, &desc);
        _GUI_Redraw(&label);
    }
    MainState& st = state();
    if (MAINPAGE_BatteryChanged(st.battery, static_cast<int>(v))) {
        st.battery = static_cast<int16_t>(v);
        _GUI_Redraw(&label);
    }
}
}  // namespace

bool MAINPAGE_BoxIsTimer(unsigned src) { return src >= BOX_SRC_TIMER_FIRST && src < BOX_SRC_TELEM_FIRST; }
bool MAINPAGE_BoxIsTelemetry(unsigned src) { return src >= BOX_SRC_TELEM_FIRST && src <= BOX_SRC_TELEM_LAST; }
bool MAINPAGE_BoxIsChannel(unsigned src) { return src >= BOX_SRC_CHANNEL_FIRST && src <= BOX_SRC_LAST; }
bool MAINPAGE_BoxSourceValid(unsigned src) {
    return MAINPAGE_BoxIsTimer(src) || MAINPAGE_BoxIsTelemetry(src) || MAINPAGE_BoxIsChannel(src);
}

int32_t MAINPAGE_GetBoxValue(unsigned src) {
    if (MAINPAGE_BoxIsTimer(src)) return TIMER_GetValue(src - BOX_SRC_TIMER_FIRST);
    if (MAINPAGE_BoxIsTelemetry(src))
        return TELEMETRY_GetValue(static_cast<int>(src) - (BOX_SRC_TELEM_FIRST - 1));
    // The division turns the scaled channel into whole percent and truncates toward zero: 5000
    // gives 50, and -150 gives -1.
    if (MAINPAGE_BoxIsChannel(src))
        return MIXER_GetChannel(src - BOX_SRC_CHANNEL_FIRST, APPLY_SAFETY | APPLY_SCALAR) / 100;
    return 0;
}

const char* MAINPAGE_BatteryText(char* buf, size_t size, int millivolts) {
    if (millivolts <= 1000)
        tfp_snprintf(buf, size, "-.--V");
    else
        tfp_snprintf(buf, size, "%2d.%02dV", millivolts / 1000, (millivolts % 1000) / 10);
    return buf;
}

// The comparison is with the value on screen, not the previous reading, so a slow rise still shows
// once it reaches two steps. With 7400 shown, 7410 is ignored, while 7420 and 7390 are both shown.
bool MAINPAGE_BatteryChanged(int shown_mv, int now_mv) {
    const int now_steps = now_mv / 10;
    const int shown_steps = shown_mv / 10;
    // A single 10 mV rise is not shown: the reading jitters by one step.
    return now_steps != shown_steps && now_steps != shown_steps + 1;
}

int MAINPAGE_ToggleIcon(const LayoutElement& e) {
    // Returns -1 for no source, a source out of range, a state without an icon (extra of 0) or an
    // icon that TGLICO_IsValid rejects. Sources from 9 to NUM_INPUTS count as switch positions;
    // all others have just two states.
    const unsigned s = SRC_Number(e.src);
    if (s == 0 || s > NUM_SOURCES) return -1;
    int pos = -1;
    if (s >= 9 && s <= NUM_INPUTS) {
        // Only the positions this switch has, counted from s.
        const int positions = INPUT_NumSwitchPos(s) - INPUT_SwitchPos(s);
        // The first active position that has an icon wins. If a switch has 3 positions and s is
        // its position 1, two are left, so only extra[0] and extra[1] are tried and the next
        // switch's sources are not read.
        for (int j = 0; j < 3 && j < positions; j++) {
            if (e.extra[j] && MIXER_GetSourceVal(s + j, APPLY_SAFETY) > 0) {
                pos = j;
                break;
            }
        }
    } else {
        // Here extra[1] is the icon for a value above 0, and extra[0] the one for 0 or below.
        const int j = MIXER_GetSourceVal(s, APPLY_SAFETY) > 0 ? 1 : 0;
        if (e.extra[j]) pos = j;
    }
    if (pos < 0 || !TGLICO_IsValid(e.extra[pos])) return -1;
    return e.extra[pos];
}

void PAGE_MainInit(int8_t) {
    TGLICO_LoadFonts();
    // The built flags must be zero before create_elements runs, as it only ever sets them.
    PAGE_ClearMem<MainState>();
    PAGE_SetModal(0);
    PAGE_SetActionCB(main_action_cb);
    PAGE_RemoveAllObjects();
    MainObjs& gui = PAGE_ClearObjs<MainObjs>();
    next_scan = CLOCK_getms() + BATTERY_SCAN_MS;

    const LabelDesc name = PAGE_ThemeLabel(SMALL_FONT);
    GUI_CreateLabelBox(&gui.name, 0, 0, 0, 0, &name, nullptr, nullptr, Model.name);
    create_elements();
    // battery_cb formats this field, which is still 0 after the clearing and would read as
    // "-.--V". The first timed reading follows 2 seconds later.
    state().battery = static_cast<int16_t>(PWR_ReadVoltage());
}

void PAGE_MainEvent() {
    if (PAGE_GetModal()) return;
    MainState& st = state();
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement& e = elem(i);
        // A slot at 0,0 or with an unknown type ends the list, so the used slots have to stay
        // together at the front.
        if ((e.x == 0 && e.y == 0) || e.type >= ELEM_LAST) break;
        // An element whose source was rejected at creation has no object, and its union storage
        // must not be used.
        if (!st.built[i]) continue;
        ElemObj& obj = objs().elem[i];
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX:
                if (MAINPAGE_BoxIsTimer(e.src))
                    update_timer_box(i, e.type, MAINPAGE_GetBoxValue(e.src));
                else if (MAINPAGE_BoxIsTelemetry(e.src))
                    update_telemetry_box(i, e.type, e.src);
                else
                    update_value(i, &obj.label, MAINPAGE_GetBoxValue(e.src));
                break;
            // The source needs no test here, because only a bar with a valid source was marked as
            // built.
            case ELEM_BAR: update_value(i, &obj.bar, MIXER_GetChannel(e.src - 1, APPLY_SAFETY)); break;
            case ELEM_VTRIM:
            case ELEM_HTRIM: update_value(i, &obj.bar, trim_value(e.src)); break;
            case ELEM_TOGGLE: update_toggle(i); break;
            case ELEM_BATTERY: update_battery(i); break;
            // The model icon and the transmit power are not polled; they keep what was drawn when
            // the page opened.
            default: break;
        }
    }
}

void PAGE_MainExit() {}
