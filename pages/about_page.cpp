// "About Volantrix": where the project lives and the firmware's version.
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/version.h"

namespace {
constexpr const char* WEB_ADDRESS = "https://volantrix.example";

struct AboutObjs {
    GuiLabel web, version_title, version;
};
}  // namespace

// The previous objects are removed before PAGE_ClearObjs gives this page its object record, in
// which the new labels live.
void PAGE_AboutInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_ABOUT));
    AboutObjs& gui = PAGE_ClearObjs<AboutObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const LabelDesc micro = PAGE_ThemeLabel(MICRO_FONT);
    // The three labels get fixed texts and no callbacks, so nothing on this page has to be
    // refreshed while it is open; leaving it is left to LISTSCREEN_ExitToMenu.
    GUI_CreateLabelBox(&gui.web, 0, 2, 66, 2, &plain, nullptr, nullptr, WEB_ADDRESS);
    GUI_CreateLabelBox(&gui.version_title, 0, 8, 66, 2, &plain, nullptr, nullptr,
                       _tr("Volantrix FW version:"));
    GUI_CreateLabelBox(&gui.version, 0, 10, 66, 2, &micro, nullptr, nullptr, VolantrixVersion);
}
