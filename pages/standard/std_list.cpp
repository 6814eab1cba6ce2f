/*
 * Builds a scrolling list with one row per output channel from a page's StdListDefs. STANDARD_Init
 * stores the definitions, and the row, object and heading callbacks read them from there whenever
 * the list asks. It must therefore run before the list is drawn, and the definitions must outlive
 * the page.
 */
#include "pages/standard/std_list.h"

#include "core/theme.h"
#include "core/translate.h"
#include "pages/list_screen.h"
#include "pages/mixer/mixer_page.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
struct StdListObjs {
    GuiLabel heads;  // both column heads: one label keeps the rows within gui_objs
    GuiScrollable list;
    GuiLabel name[LIST_LINES];
    GuiTextSelect value[LIST_LINES][2];
};

// Null until the first STANDARD_Init; STANDARD_RememberRow checks for that.
const StdListDefs* defs;
char heads_text[40];

// The column heads, each starting 2 units right of its column (a character
// is 2 units wide).
const char* heads_cb(GuiObject*, const void*) {
    size_t len = 0;
    heads_text[0] = '\0';
    for (int c = 0; c < defs->columns; c++) {
        const StdColumn& col = defs->column[c];
        // Distance from the first column in characters: a second column 12 units further right
        // starts at character 6. A shorter first head is padded with spaces up to there; a longer
        // one pushes the second head right.
        const size_t at = static_cast<size_t>(col.x - defs->column[0].x) / 2;
        while (len < at && len + 1 < sizeof(heads_text)) heads_text[len++] = ' ';
        for (const char* t = col.head ? _tr(col.head) : ""; *t && len + 1 < sizeof(heads_text); t++)
            heads_text[len++] = *t;
        heads_text[len] = '\0';
    }
    return heads_text;
}

StdListObjs& objs() { return PAGE_Objs<StdListObjs>(); }

int row_cb(int absrow, int relrow, int y, void*) {
    StdListObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    GUI_CreateLabelBox(&gui.name[relrow], 0, y, defs->name_width, 2, &plain, STDMIX_channelname_cb, nullptr,
                       data);
    for (int c = 0; c < defs->columns; c++) {
        const StdColumn& col = defs->column[c];
        GUI_CreateTextSelectPlate(&gui.value[relrow][c], col.x, y, col.width, 2, &plain, col.press_cb,
                                  col.value_cb, data);
    }
    return defs->columns;
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    // A negative or too large column selects the last one, so a one-column page answers with its
    // single selector.
    const int c = col < 0 || col >= defs->columns ? defs->columns - 1 : col;
    return &objs().value[relrow][c];
}
}  // namespace

void STANDARD_Init(const StdListDefs* page) {
    defs = page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    if (defs->title) PAGE_ShowHeader(_tr(defs->title));
    StdListObjs& gui = PAGE_ClearObjs<StdListObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    // The first column's head decides whether the label exists, so a head on the second column
    // alone is not shown.
    if (defs->column[0].head)
        GUI_CreateLabelBox(&gui.heads, static_cast<uint16_t>(defs->column[0].x + 2), 0,
                           static_cast<uint16_t>(LIST_W - defs->column[0].x - 2), 2, &plain, heads_cb,
                           nullptr, nullptr);
    // Without a remembered offset the list opens at row 0.
    LISTSCREEN_Create(&gui.list, 2, MIXPAGE_NumOutputs(), row_cb, getobj_cb, nullptr,
                      defs->remembered ? *defs->remembered : 0);
}

void STANDARD_RememberRow() {
    if (defs && defs->remembered) LISTSCREEN_RememberRow(&objs().list, defs->remembered);
}
