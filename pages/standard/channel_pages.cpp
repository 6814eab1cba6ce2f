// The per-channel screens of standard mode: reverse, sub-trim, fail-safe and
// travel adjust. Each value goes into the channel's limits at once.
#include "core/records.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "pages/list_screen.h"
#include "pages/mixer/limit_fields.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"
#include "pages/standard/std_list.h"

namespace {
// Binds four channel lists to the fields of Model.limits. Each list is a constant table of column
// callbacks that STANDARD_Init turns into a screen; a callback finds its channel's limits through
// limit_of, applies the step and returns the text to show. Reverse, sub-trim and fail-safe leave
// the work to the shared limit fields, while travel is worked out here.
constexpr int TRAVEL_MAX = 175;
constexpr int TRAVEL_MIN_LIMIT = 150;  // the end points never close in on the travel

Limit& limit_of(void* data) { return Model.limits[PAGE_DataInt(data)]; }

const char* reverse_cb(GuiObject*, int dir, void* data) {
    return LIMITFIELD_Reverse(limit_of(data), dir, nullptr);
}
const char* subtrim_cb(GuiObject*, int dir, void* data) {
    return LIMITFIELD_Subtrim(limit_of(data), dir, nullptr);
}
const char* failsafe_cb(GuiObject*, int dir, void* data) {
    return LIMITFIELD_Failsafe(limit_of(data), dir, nullptr);
}

// The toggle changes the value outside failsafe_cb, so the field has to be redrawn to show it.
void failsafe_press_cb(GuiObject* obj, void* data) {
    LIMITFIELD_ToggleFailsafe(limit_of(data));
    _GUI_Redraw(obj);
}

const char* travel_up_cb(GuiObject*, int dir, void* data) {
    Limit& l = limit_of(data);
    bool changed = false;
    const uint8_t before = l.servoscale;
    l.servoscale =
        static_cast<uint8_t>(GUI_TextSelectHelper(l.servoscale, 1, TRAVEL_MAX, dir, 1, 5, &changed));
    if (changed) {
        // The end point follows the travel but stops at 150: a travel of 120 gives max 150, one of
        // 160 gives 160.
        l.max = l.servoscale < TRAVEL_MIN_LIMIT ? TRAVEL_MIN_LIMIT : l.servoscale;
        // The down side keeps its travel.
        if (l.servoscale_neg == 0) l.servoscale_neg = before;
    }
    return LISTSCREEN_Format("+%d", l.servoscale);
}

const char* travel_down_cb(GuiObject*, int dir, void* data) {
    Limit& l = limit_of(data);
    bool changed = false;
    // The down travel is shown and stepped as a negative number, and stored as its magnitude.
    const int now = -(l.servoscale_neg ? l.servoscale_neg : l.servoscale);
    const int v = GUI_TextSelectHelper(now, -TRAVEL_MAX, -1, dir, 1, 5, &changed);
    if (changed) {
        const int mag = -v;
        // Equal travels go back to the shared form: with up at 110, stepping down from -109 to
        // -110 stores 0.
        l.servoscale_neg = static_cast<uint8_t>(mag == l.servoscale ? 0 : mag);
        l.min = static_cast<uint8_t>(mag < TRAVEL_MIN_LIMIT ? TRAVEL_MIN_LIMIT : mag);
    }
    return LISTSCREEN_Format("%d", v);
}

constexpr StdListDefs reverse_page = {
    _tr_noop("Reverse"), 18, 1, {{20, 20, reverse_cb, nullptr, nullptr}, {}}, nullptr};
constexpr StdListDefs subtrim_page = {
    _tr_noop("Subtrim"), 18, 1, {{20, 20, subtrim_cb, nullptr, nullptr}, {}}, nullptr};
constexpr StdListDefs failsafe_page = {
    _tr_noop("Fail-safe"), 18, 1, {{20, 20, failsafe_cb, failsafe_press_cb, nullptr}, {}}, nullptr};
const StdListDefs travel_page = {
    nullptr,
    16,
    2,
    {{18, 10, travel_down_cb, nullptr, _tr_noop("Down")}, {34, 10, travel_up_cb, nullptr, _tr_noop("Up")}},
    &std_statics.travel_selected};
}  // namespace

void PAGE_ReverseInit(int8_t) { STANDARD_Init(&reverse_page); }
void PAGE_SubtrimInit(int8_t) { STANDARD_Init(&subtrim_page); }
void PAGE_FailSafeInit(int8_t) { STANDARD_Init(&failsafe_page); }
void PAGE_TravelAdjInit(int8_t) { STANDARD_Init(&travel_page); }
void PAGE_TravelAdjExit() { STANDARD_RememberRow(); }
