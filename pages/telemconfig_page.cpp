// "Telemetry config": the model's six telemetry alarms, each a value watched,
// a comparison and a threshold.
#include "pages/telemconfig_page.h"

#include "core/music.h"
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/telemetry.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// The row records are indexed by visible row, so the same record serves different alarms as the
// list scrolls; the alarm number comes from the callback data.
struct TelemconfigObjs {
    GuiLabel message;
    GuiScrollable list;
    GuiLabel number[TELEM_NUM_ALARMS];
    GuiTextSelect value[TELEM_NUM_ALARMS];
    GuiTextSelect compare[TELEM_NUM_ALARMS];
    GuiTextSelect threshold[TELEM_NUM_ALARMS];
};

struct TelemconfigState {
    char message[80];
    // Shared by the value and threshold callbacks; each text lasts until the next is composed.
    char text[TELEM_STR_SIZE];
    // Set once the list has been built; the exit function uses it to leave an absent list alone.
    uint8_t available;
};

// Lives outside the page memory, so the list reopens at the same row on the next visit.
int current_selected;

TelemconfigObjs& objs() { return PAGE_Objs<TelemconfigObjs>(); }
TelemconfigState& state() { return PAGE_Mem<TelemconfigState>(); }

int alarm_of(const void* data) { return PAGE_DataInt(data); }

const char* number_cb(GuiObject*, const void* data) { return LISTSCREEN_Format("%d", alarm_of(data) + 1); }

const char* value_cb(GuiObject*, int dir, void* data) {
    const int i = alarm_of(data);
    if (dir != 0) {
        const int n = TELEMETRY_GetNumTelemSrc();
        const int stepped = TELEMCFG_StepValue(Model.telem_alarm[i], n, dir);
        // Stepping can end where it began, for example when no other value is usable; then nothing
        // is written or redrawn.
        if (stepped != Model.telem_alarm[i]) {
            Model.telem_alarm[i] = static_cast<uint8_t>(stepped);
            int rel;
            // The threshold is formatted by the watched value, so its text changes too. It is
            // redrawn only if its row is on screen; the stored number stays the same.
            if (LISTSCREEN_RowShown(&objs().list, i, &rel)) _GUI_Redraw(&objs().threshold[rel]);
        }
    }
    return TELEMETRY_ShortName(state().text, Model.telem_alarm[i]);
}

const char* compare_cb(GuiObject*, int dir, void* data) {
    const int i = alarm_of(data);
    const auto bit = static_cast<uint8_t>(1u << i);
    // Right clears the bit, Left sets it.
    const bool below = Model.telem_alarm_below & bit;
    // dir 0 keeps the stored comparison, so a plain redraw changes nothing.
    const bool now = dir > 0 ? false : dir < 0 ? true : below;
    if (now != below) {
        if (now)
            Model.telem_alarm_below |= bit;
        else
            Model.telem_alarm_below &= static_cast<uint8_t>(~bit);
        // Resets the alarm's state only when the comparison really changed.
        TELEMETRY_ResetAlarm(i);
    }
    return now ? "<=" : ">";
}

// Lets the user hear the alarm's sound; the sounds must be numbered consecutively from
// MUSIC_TELEMALARM1 in alarm order.
void compare_press_cb(GuiObject*, void* data) {
    MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + alarm_of(data)));
}

const char* threshold_cb(GuiObject*, int dir, void* data) {
    const int i = alarm_of(data);
    const unsigned telem = Model.telem_alarm[i];
    // An alarm that watches nothing has no range, so its threshold cannot be stepped.
    if (telem == 0) return "----";
    if (dir != 0) {
        const int32_t min = TELEMETRY_GetMinValue(telem);
        const int32_t max = TELEMETRY_GetMaxValue(telem);
        // The step depends on the present threshold and the direction, so it is worked out anew
        // for each press.
        const TelemStep s = TELEMCFG_Steps(min, max, Model.telem_alarm_val[i], dir);
        Model.telem_alarm_val[i] =
            GUI_TextSelectHelper(Model.telem_alarm_val[i], min, max, dir, s.step, s.big, nullptr);
    }
    return TELEMETRY_GetValueStrByValue(state().text, telem, Model.telem_alarm_val[i]);
}

int row_cb(int absrow, int relrow, int y, void*) {
    TelemconfigObjs& gui = objs();
    const LabelDesc tiny = PAGE_ThemeLabel(TINY_FONT);
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.number[relrow], 0, y, 4, 2, &tiny, number_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&gui.value[relrow], 6, y, 14, 2, &plain, nullptr, value_cb, data);
    GUI_CreateTextSelectPlate(&gui.compare[relrow], 24, y, 6, 2, &tiny, compare_press_cb, compare_cb, data);
    GUI_CreateTextSelectPlate(&gui.threshold[relrow], 34, y, 12, 2, &plain, nullptr, threshold_cb, data);
    return 3;
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    TelemconfigObjs& gui = objs();
    if (col == 1) return &gui.compare[relrow];
    // A negative column means the last one, here the threshold.
    if (col == 2 || col < 0) return &gui.threshold[relrow];
    return &gui.value[relrow];
}
}  // namespace

int TELEMCFG_StepValue(int value, int n, int dir) {
    // Brings a stored value outside the present 0..n into range before stepping.
    if (value > n) value = n;
    if (value < 0) value = 0;
    for (;;) {
        // Needs a nonzero dir, as value_cb ensures: the loop gets past an unusable value only by
        // moving.
        value = GUI_TextSelectHelper(value, 0, n, dir, 1, 1, nullptr);
        if (value == 0 || TELEMETRY_GetMaxValue(static_cast<unsigned>(value)) != 0) return value;
        // Example with n = 5, where 5 is unusable and 4 usable: a step up from 4 reaches 5, turns
        // back and returns 4. Going down, the search ends at 0 at the latest, so it cannot run
        // forever.
        if (value == n) dir = dir > 0 ? -dir : dir;  // nothing usable above: turn back
    }
}

TelemStep TELEMCFG_Steps(int32_t min, int32_t max, int32_t value, int dir) {
    // Ranges that start at 50 or more use the coarse step at any value, whatever their maximum.
    if (min >= 50) return {50, 500};
    // At exactly 1000 the direction decides: up goes by 10, down by 1, so the step matches the
    // side being entered.
    const bool above_1000 = value > 1000 || (value == 1000 && dir > 0);
    const TelemStep small = above_1000 ? TelemStep{10, 100} : TelemStep{1, 10};
    if (max < 1000) return small;
    // Maxima from 1000 to 9999 use step 10 over the whole range, even for small values.
    if (max <= 9999) return {10, 100};
    // With maximum 20000, value 500 steps by 1 and 1500 by 10. From 10000 it goes up by 100 but
    // down by 10.
    if (value > 10000 || (value == 10000 && dir > 0)) return {100, 1000};
    return small;
}

void PAGE_TelemconfigInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    TelemconfigObjs& gui = PAGE_ClearObjs<TelemconfigObjs>();
    TelemconfigState& st = PAGE_ClearMem<TelemconfigState>();
    if (!PAGE_TelemStateCheck(st.message, sizeof(st.message))) {
        const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
        GUI_CreateLabelBox(&gui.message, 20, 10, 0, 0, &plain, nullptr, nullptr, st.message);
        // Leaves available unset, since no list exists on this path.
        return;
    }
    st.available = 1;
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TELEMCFG));
    LISTSCREEN_Create(&gui.list, 2, TELEM_NUM_ALARMS, row_cb, getobj_cb, nullptr, current_selected);
}

void PAGE_TelemconfigEvent() {}

void PAGE_TelemconfigExit() {
    if (state().available) LISTSCREEN_RememberRow(&objs().list, &current_selected);
}
