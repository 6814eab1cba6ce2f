// Pages whose screens are not built yet: each shows its title and goes back
// to the menu with Exit. A page that gets its own screen drops its lines here.
#include "config/language.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
int placeholder_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    return 0;
}
}  // namespace

void PAGE_PlaceholderInit() {
    PAGE_SetModal(0);
    PAGE_SetActionCB(placeholder_cb);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGE_GetID()));
}

// Standard-mode model pages.
void PAGE_ReverseInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_DrExpInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_DrExpCurvesEvent() {}
void PAGE_SubtrimInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_TravelAdjInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_TravelAdjExit() {}
void PAGE_ThroCurvesInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_PitCurvesInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_CurvesEvent() {}
void PAGE_ThroHoldInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_GyroSenseInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_SwashInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_FailSafeInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_SwitchAssignInit(int8_t) { PAGE_PlaceholderInit(); }

// The advanced-mode mixer.
void PAGE_MixerInit(int8_t) { PAGE_PlaceholderInit(); }
void PAGE_MixerEvent() {}
void PAGE_MixerExit() {}
