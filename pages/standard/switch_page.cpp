// "Switch assignment": which switch drives the flight modes, throttle hold,
// gyro gain and the three dual rates. Enter applies all six and rebuilds the
// standard channels' lines.
#include "core/music.h"
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "model/sources.h"
#include "model/standard.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
constexpr int ROWS = 6;
constexpr uint8_t FIRST_SWITCH = 9;  // inputs from here on are switch positions
constexpr uint8_t LAST_SWITCH = NUM_INPUTS;

struct SwitchObjs {
    GuiScrollable list;
    GuiLabel label[ROWS];
    GuiTextSelect sel[ROWS];
};

// Fly mode, hold, gyro, D/R AIL, D/R ELE, D/R RUD: first positions.
uint8_t (&switch_idx)[ROWS] = std_statics.switch_idx;
char text[24];

SwitchObjs& objs() { return PAGE_Objs<SwitchObjs>(); }

// Same order as switch_idx and the row labels; the three are matched by index alone, so a change
// to one must be made in all.
uint8_t StdChannelMap::*const fields[ROWS] = {
    &StdChannelMap::fly_mode_sw, &StdChannelMap::hold_sw,   &StdChannelMap::gyro_sw,
    &StdChannelMap::dr_ail_sw,   &StdChannelMap::dr_ele_sw, &StdChannelMap::dr_rud_sw,
};

// Edits the working copy in switch_idx; the model's channel map stays untouched until apply runs.
// With dir 0 it just returns the current name.
const char* switch_cb(GuiObject*, int dir, void* data) {
    uint8_t& sw = switch_idx[PAGE_DataInt(data)];
    if (dir) {
        uint8_t v = SRC_Number(INPUT_SelectAbbrevSource(sw, dir));
        // Stepping below the first switch lands on 9, so stick inputs and the empty source cannot
        // be chosen here. A result above LAST_SWITCH is dropped and the old choice stays.
        if (v < FIRST_SWITCH) v = FIRST_SWITCH;
        // Only switches: nothing past the last one.
        if (v <= LAST_SWITCH) sw = v;
    }
    return INPUT_SourceNameAbbrevSwitch(text, sw);
}

const char* label_cb(GuiObject*, const void* data) {
    static const char* const labels[ROWS] = {_tr_noop("Fly mode"),     _tr_noop("Thr hold"),
                                             _tr_noop("Gyro sense"),   _tr_noop("D/R&Exp -AIL"),
                                             _tr_noop("D/R&Exp -ELE"), _tr_noop("D/R&Exp -RUD")};
    return _tr(labels[PAGE_DataInt(data)]);
}

int row_cb(int absrow, int, int y, void*) {
    SwitchObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.label[absrow], 0, y, 30, 2, &plain, label_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&gui.sel[absrow], 32, y, 14, 2, &plain, nullptr, switch_cb, data);
    return 1;
}

// The records are indexed by absolute row, as in row_cb, so the visible row is converted first.
GuiObject* getobj_cb(int relrow, int, void*) { return &objs().sel[LISTSCREEN_Row(&objs().list, relrow)]; }

void apply() {
    StdChannelMap& s = mapped_std_channels;
    for (int i = 0; i < ROWS; i++) s.*fields[i] = switch_idx[i];
    // The remainder keeps the index inside limits whatever channel number the map holds.
    Limit& thr = Model.limits[s.throttle % NUM_OUT_CHANNELS];
    // Follows the new hold switch only where a safety switch was already set, so assigning a
    // switch does not turn throttle hold on. Without a hold switch the safety switch is cleared.
    if (thr.safetysw) thr.safetysw = s.hold_sw ? SRC_Make(s.hold_sw, true) : 0;
    // Comes last because the lines are rebuilt from the map filled in above.
    STDMIXER_SaveSwitches();
}

int action_cb(uint32_t buttons, uint8_t flags, void* data) {
    // Consumes Enter until its release but applies on the press alone, so holding the button does
    // not save repeatedly.
    if (!PAGE_IsRelease(flags) && PAGE_IsButton(buttons, BUT_ENTER)) {
        if (flags & BUTTON_PRESS) {
            MUSIC_Play(MUSIC_SAVING);
            apply();
        }
        return 1;
    }
    return LISTSCREEN_ExitToMenu(buttons, flags, data);
}
}  // namespace

void PAGE_SwitchAssignInit(int8_t) {
    const StdChannelMap& s = mapped_std_channels;
    // Loads the working copy afresh on each visit, which discards choices left without Enter. Each
    // source is reduced to its switch's first position, the form the selectors step through.
    for (int i = 0; i < ROWS; i++)
        switch_idx[i] = static_cast<uint8_t>(INPUT_GetFirstSwitch(SRC_Number(s.*fields[i])));
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Press ENT to change"));
    SwitchObjs& gui = PAGE_ClearObjs<SwitchObjs>();
    // With no more rows than list lines, all six records can be on screen together.
    static_assert(ROWS <= LIST_LINES);
    LISTSCREEN_Create(&gui.list, 2, ROWS, row_cb, getobj_cb, nullptr, 0);
}
