/*
 * Gives list pages a common way to create a list, restore and save its selection, and leave for
 * the menu. A page passes its saved offset to the create call and updates it before the list goes
 * away. The text helpers write to one static buffer, so a result lasts until the next formatted
 * text.
 */
#include "pages/list_screen.h"

#include <cstdarg>

#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "model/timer.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
char text[64];

// The writer terminates the text after each character; the last assignment covers output with no
// characters. The size passed is 63, which leaves a byte for the terminator.
void format_into(const char* format, va_list args) {
    char* p = text;
    tfp_format(
        &p,
        [](void* user, char c) {
            char*& out = *static_cast<char**>(user);
            *out++ = c;
            *out = '\0';
        },
        static_cast<int>(sizeof(text) - 1), format, args);
    *p = '\0';
}
}  // namespace

void LISTSCREEN_Create(GuiScrollable* list, uint8_t row_height, int rows, GuiRowCallback row_cb,
                       GuiGetObjCallback getobj_cb, GuiSizeCallback size_cb, int remembered) {
    GUI_CreateScrollable(list, LIST_X, LIST_Y, LIST_W, LIST_H, row_height, rows, row_cb, getobj_cb, size_cb,
                         nullptr);
    GuiObject* obj = GUI_ShowScrollableRowOffset(list, remembered < 0 ? 0 : remembered);
    // The toolkit may return nothing or the list itself; neither is a row object to select.
    if (obj && obj != list) GUI_SetSelected(obj);
}

void LISTSCREEN_RememberRow(GuiScrollable* list, int* row) {
    const int offset = GUI_ScrollableGetObjRowOffset(list, GUI_GetSelected());
    if (offset >= 0) *row = offset;
}

int LISTSCREEN_ExitToMenu(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

int LISTSCREEN_Row(GuiScrollable* list, int relrow) { return GUI_ScrollableCurrentRow(list) + relrow; }

// With row 5 at the top and 12 rows visible, row 7 gives 2 and row 17 gives false. `*relrow` is
// left untouched on false.
bool LISTSCREEN_RowShown(GuiScrollable* list, int absrow, int* relrow) {
    const int rel = absrow - GUI_ScrollableCurrentRow(list);
    if (rel < 0 || rel >= GUI_ScrollableVisibleRows(list)) return false;
    *relrow = rel;
    return true;
}

LabelDesc LISTSCREEN_Style(int index, LabelType style) {
    LabelDesc desc = PAGE_ThemeLabel(index);
    desc.style = style;
    return desc;
}

const char* LISTSCREEN_Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    format_into(format, args);
    va_end(args);
    return text;
}

const char* LISTSCREEN_OffOrNumber(int value) {
    return value == 0 ? _tr("Off") : LISTSCREEN_Format("%d", value);
}

const char* LISTSCREEN_OffOrTime(int seconds) {
    if (seconds == 0) return _tr("Off");
    // The timer text takes milliseconds: 30 seconds are passed as 30000.
    return TIMER_SetString(text, seconds * 1000);
}
