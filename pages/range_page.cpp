// "Range Test": the model's transmit power lowered to 100uW while the test
// runs, restored when it ends or the page is left.
#include "pages/range_page.h"

#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
struct RangeObjs {
    GuiLabel text;
};

bool test_on;
bool possible;
TxPower saved_power;
// Static because text_cb returns a pointer to it, which has to outlive the call.
char text[120];

const char* power_name(TxPower p) { return p >= 0 && p < TXPOWER_LAST ? RADIO_TX_POWER_VAL[p] : ""; }

// Reads the state at each call, so RANGE_test only has to ask for a redraw.
const char* text_cb(GuiObject*, const void*) {
    if (!possible) return _tr("No range test possible.");
    if (!test_on) return _tr("Press ENT to start test.");
    tfp_snprintf(text, sizeof(text), "%s %s\n%s %s\n%s", _tr("Power reduced to"), power_name(Model.tx_power),
                 _tr("from"), power_name(saved_power), _tr("Press ENT to stop test."));
    return text;
}

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if (possible && PAGE_IsButton(buttons, BUT_ENTER)) {
        RANGE_test(!test_on);
        return 1;
    }
    return 0;
}
}  // namespace

void RANGE_test(int on) {
    // Without this check a second start would save the lowered power, and ending the test would
    // then restore 100uW.
    if ((on != 0) == test_on) return;
    test_on = on != 0;
    if (test_on) {
        saved_power = Model.tx_power;
        Model.tx_power = TXPOWER_100uW;
    } else {
        Model.tx_power = saved_power;
    }
    RangeObjs& gui = PAGE_Objs<RangeObjs>();
    // Other pages overlay their own records on the same bytes, so the label is redrawn only while
    // this page is current and the label is in the GUI.
    if (PAGE_GetID() == PAGEID_RANGE && GUI_IsObjectInList(&gui.text)) _GUI_Redraw(&gui.text);
}

void PAGE_RangeInit(int8_t) {
    PAGE_SetModal(0);
    // This clears the flag without restoring the power, so a running test must already have been
    // ended through PAGE_RangeExit.
    test_on = false;
    saved_power = Model.tx_power;
    // A model already at 100uW has nothing to lower, so no test is offered for it.
    possible = PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power != TXPOWER_100uW;
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_RANGE));
    RangeObjs& gui = PAGE_ClearObjs<RangeObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.text, 0, 4, 66, 22, &plain, text_cb, nullptr, nullptr);
}

void PAGE_RangeExit() { RANGE_test(0); }
