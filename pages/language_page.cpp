/*
 * Shows a modal list of languages over the calling page and hands control back through a stored
 * callback. A row number doubles as the language number, so the same value names the row, loads
 * the language and selects the current one. Choosing a row and pressing Exit both end in finish().
 */
#include "pages/language_page.h"

#include "config/language.h"
#include "core/records.h"
#include "core/theme.h"
#include "gui/gui.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
struct LanguageObjs {
    GuiScrollable list;
    GuiLabel name[LIST_LINES];
};

void (*done_cb)();
char name_text[64];

const char* name_cb(GuiObject*, const void* data) {
    return CONFIG_LanguageName(name_text, sizeof(name_text), PAGE_DataInt(data));
}

// Modal mode is cleared before the callback, so a mode set by the page it opens is not undone.
void finish() {
    PAGE_SetModal(0);
    if (done_cb) done_cb();
}

void press_cb(GuiObject*, int8_t press_type, const void* data) {
    // Acts on the release alone, so the earlier stages of a press do not load anything.
    if (press_type != GUI_TOUCH_RELEASE) return;
    CONFIG_ReadLang(static_cast<uint8_t>(PAGE_DataInt(data)));
    finish();
}

int row_cb(int absrow, int relrow, int y, void*) {
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&PAGE_Objs<LanguageObjs>().name[relrow], 0, y, 66, 2, &plain, name_cb, press_cb,
                       PAGE_IntData(absrow));
    return 1;
}

GuiObject* getobj_cb(int relrow, int, void*) { return &PAGE_Objs<LanguageObjs>().name[relrow]; }

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    finish();
    return 1;
}
}  // namespace

void LANGPage_Select(void (*done)()) {
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(action_cb);
    PAGE_SetModal(1);
    done_cb = done;
    PAGE_ShowHeader(_tr("Press ENT to change"));
    int rows = 1 + CONFIG_NumLanguages();
    if (rows > GUI_MAX_ITEMS) rows = GUI_MAX_ITEMS;
    // A stored language without a row falls back to row 0. Row offsets count 256 per row, so
    // language 3 is passed as 768.
    const int current = Transmitter.language < rows ? Transmitter.language : 0;
    LanguageObjs& gui = PAGE_ClearObjs<LanguageObjs>();
    LISTSCREEN_Create(&gui.list, 2, rows, row_cb, getobj_cb, nullptr, current * 256);
}
