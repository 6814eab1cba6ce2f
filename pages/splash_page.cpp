// The welcome page shown at start-up, and the empty external-OSD page.
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/clock.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/version.h"

namespace {
// Shows a name and a version label until a button event other than a release arrives or the delay
// in Transmitter.splash_delay runs out, then hands over to the main page. The init clears the page
// state; the event handler starts the countdown on its first pass without a modal dialog. The OSD
// page builds no widgets and reacts only to Exit, which leads to the menu.
struct SplashObjs {
    GuiLabel name;
    GuiLabel version;
};

struct SplashState {
    uint8_t started;
    uint32_t end_ms;
};

int splash_cb(uint32_t, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}

int osd_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}
}  // namespace

void PAGE_SplashInit(int8_t) {
    // A delay of 0 skips the page before any widget is built.
    if (Transmitter.splash_delay == 0) {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        return;
    }
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(splash_cb);
    PAGE_ClearMem<SplashState>();
    SplashObjs& gui = PAGE_ClearObjs<SplashObjs>();
    LabelDesc name = PAGE_ThemeLabel(MODELNAME_FONT);
    GUI_CreateLabelBox(&gui.name, 6, 8, 0, 0, &name, nullptr, nullptr, _tr("Volantrix"));
    LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.version, 0, 14, 0, 0, &plain, nullptr, nullptr, VolantrixVersion);
}

void PAGE_SplashEvent() {
    if (GUI_IsModal()) return;
    SplashState& st = PAGE_Mem<SplashState>();
    const uint32_t now = CLOCK_getms();
    // The delay is in tenths of a second: 30 gives an end time 3000 ms after this first pass.
    // Setting started keeps later passes from pushing the end time back.
    if (!st.started) {
        st.started = 1;
        st.end_ms = now + Transmitter.splash_delay * 100u;
    }
    if (CLOCK_Reached(now, st.end_ms)) PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit() {}

// This transmitter has no external OSD: the page stays empty until Exit.
void PAGE_ExternalOSDInit(int8_t) {
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(osd_cb);
}
