// Pages whose screens are not built yet: each shows its title and goes back
// to the menu with Exit. A page that gets its own screen drops its lines here.
#include "core/translate.h"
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
