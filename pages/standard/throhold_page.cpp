// "Throttle hold": the throttle channel's safety switch becomes the hold
// switch, and its safety value the throttle held.
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "model/sources.h"
#include "model/standard.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
constexpr int HOLD_MAX = 200;
// Used in place of a zero safety value when hold is turned on.
constexpr int16_t HOLD_DEFAULT = -110;

struct HoldObjs {
    GuiLabel hold_label;
    GuiTextSelect hold;
    GuiLabel value_label;
    GuiTextSelect value;
};

HoldObjs& objs() { return PAGE_Objs<HoldObjs>(); }
// Looks up the limits through the channel map at each call; the remainder keeps the index in
// range.
Limit& throttle() { return Model.limits[mapped_std_channels.throttle % NUM_OUT_CHANNELS]; }

// Turning hold off clears the switch but leaves the safety value, so turning it on again brings
// the earlier throttle back.
void set_hold(bool on) {
    Limit& l = throttle();
    if (!on) {
        l.safetysw = 0;
        return;
    }
    // Held whenever the hold switch is away from its first position.
    const uint8_t hold = SRC_Number(mapped_std_channels.hold_sw);
    // Without an assigned hold switch this stays 0, which the rest of the page reads as off.
    l.safetysw = hold ? SRC_Make(static_cast<unsigned>(INPUT_GetFirstSwitch(hold)), true) : 0;
    // Zero counts as not set: a hold position left at 0 becomes -110 the next time hold is turned
    // on.
    if (l.safetyval == 0) l.safetyval = HOLD_DEFAULT;
}

const char* hold_cb(GuiObject*, int dir, void*) {
    const bool before = throttle().safetysw != 0;
    if (dir > 0 && !before) set_hold(true);
    if (dir < 0 && before) set_hold(false);
    // Read again rather than assumed, since set_hold(true) has no effect on the switch when none
    // is assigned; the selector then still shows Off.
    const bool on = throttle().safetysw != 0;
    if (on != before) {
        // The value selector's text and enabled state both depend on the switch, so it is updated
        // with it.
        GUI_TextSelectEnable(&objs().value, on);
        _GUI_Redraw(&objs().value);
    }
    return on ? _tr("On") : _tr("Off");
}

const char* value_cb(GuiObject*, int dir, void*) {
    Limit& l = throttle();
    // Returns before stepping, so the stored position cannot change while hold is off.
    if (!l.safetysw) return _tr("Off");
    l.safetyval =
        static_cast<int16_t>(GUI_TextSelectHelper(l.safetyval, -HOLD_MAX, HOLD_MAX, dir, 1, 5, nullptr));
    return LISTSCREEN_Format("%d", l.safetyval);
}
}  // namespace

void PAGE_ThroHoldInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Throttle hold"));
    HoldObjs& gui = PAGE_ClearObjs<HoldObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.hold_label, 0, 4, 30, 2, &plain, nullptr, nullptr, _tr("Thr hold"));
    GUI_CreateTextSelectPlate(&gui.hold, 32, 4, 12, 2, &plain, nullptr, hold_cb, nullptr);
    GUI_CreateLabelBox(&gui.value_label, 0, 6, 30, 2, &plain, nullptr, nullptr, _tr("Hold position"));
    GUI_CreateTextSelectPlate(&gui.value, 32, 6, 12, 2, &plain, nullptr, value_cb, nullptr);
    // Gives the selector its starting state; hold_cb touches it only when the switch changes.
    GUI_TextSelectEnable(&gui.value, throttle().safetysw != 0);
    GUI_SetSelected(&gui.hold);
}
