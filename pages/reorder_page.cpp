/*
 * Runs a modal screen that edits a list of item numbers in place and reports the result through a
 * callback. PAGE_ShowReorderList fills the single static state and builds the screen; the button
 * callbacks change the caller's array and then call mark, which scrolls and selects a row. The
 * selection callback is where the current position is stored. Save and Exit both end in leave.
 */
#include "pages/reorder_page.h"

#include "core/buttons.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
struct ReorderObjs {
    GuiButton up, down, copy_to, insert, remove, save;
    GuiTextSelect copy_src;
    GuiListbox list;
};

// Kept outside pagemem: the caller's state (and perhaps its list) lives there.
struct Reorder {
    // The caller's array, edited directly: it needs room for `capacity` entries and must stay
    // valid until the list is closed.
    uint8_t* list;
    int count;
    int capacity;
    int current;
    int copy_src;
    ReorderNameCB name_cb;
    ReorderDoneCB done_cb;
    ButtonListener action;
} ro;

ReorderObjs& objs() { return PAGE_Objs<ReorderObjs>(); }

const char* name_of(int pos) { return ro.name_cb ? ro.name_cb(ro.list[pos]) : ""; }

// Moves the mark, scrolling the list box so that it stays in view.
void mark(int pos) {
    GuiListbox& lb = objs().list;
    const int page = lb.entries_per_page ? lb.entries_per_page : 1;
    if (pos < lb.cur_pos) lb.cur_pos = static_cast<uint8_t>(pos);
    // With 5 rows in view from 0, marking row 5 scrolls to 1, which makes it the last visible row.
    if (pos >= lb.cur_pos + page) lb.cur_pos = static_cast<uint8_t>(pos - page + 1);
    GUI_SetScrollbar(&lb.scrollbar, lb.cur_pos);
    GUI_ListBoxSelect(&lb, static_cast<uint16_t>(pos));
    _GUI_Redraw(&objs().copy_src);
}

void list_select_cb(GuiObject*, uint16_t selected, void*) {
    // The box has a row for each slot of the capacity, so an unused row can be picked; the mark
    // then goes back. The inner test stops mark and this callback from calling each other without
    // end.
    if (selected >= ro.count) {
        if (ro.current < ro.count) mark(ro.current);
        return;
    }
    ro.current = selected;
    ro.copy_src = selected;
    _GUI_Redraw(&objs().copy_src);  // it shows the new source
}

// Unused rows hold 0 and inserted ones REORDER_BLANK, so name_cb has to accept both.
const char* list_string_cb(uint8_t idx, void*) { return name_of(idx); }

const char* copy_src_cb(GuiObject*, int dir, void*) {
    if (ro.count == 0) return "";
    ro.copy_src = GUI_TextSelectHelper(ro.copy_src, 0, ro.count - 1, dir, 1, 5, nullptr);
    return name_of(ro.copy_src);
}

void swap(int a, int b) {
    const uint8_t t = ro.list[a];
    ro.list[a] = ro.list[b];
    ro.list[b] = t;
}

void up_cb(GuiObject*, const void*) {
    if (ro.current <= 0) return;
    swap(ro.current, ro.current - 1);
    mark(ro.current - 1);
}

void down_cb(GuiObject*, const void*) {
    if (ro.current >= ro.count - 1) return;
    swap(ro.current, ro.current + 1);
    mark(ro.current + 1);
}

void copy_to_cb(GuiObject*, const void*) {
    if (ro.count == 0) return;
    ro.list[ro.current] = ro.list[ro.copy_src];
    mark(ro.current);
}

void insert_cb(GuiObject*, const void*) {
    if (ro.count >= ro.capacity) return;
    // Shifting starts at the end so that no entry is overwritten before it is copied. Inserting at
    // position 1 of 1 2 3 gives 1, blank, 2, 3, and the mark moves to 2 to stay on the same item.
    for (int i = ro.count; i > ro.current; i--) ro.list[i] = ro.list[i - 1];
    ro.list[ro.current] = REORDER_BLANK;
    ro.count++;
    mark(ro.current + 1);
}

void remove_cb(GuiObject*, const void*) {
    // The last remaining entry cannot be removed. Removing position 2 of 1 2 3 leaves 1 2 0, and
    // the mark falls back to 1.
    if (ro.count < 2) return;
    for (int i = ro.current; i < ro.count - 1; i++) ro.list[i] = ro.list[i + 1];
    ro.list[--ro.count] = 0;
    if (ro.copy_src >= ro.count) ro.copy_src = ro.count - 1;
    mark(ro.current < ro.count ? ro.current : ro.count - 1);
}

void leave(bool save) {
    BUTTON_UnregisterCallback(&ro.action);
    PAGE_RemoveAllObjects();
    // Copied first, since the callback may open another list and so reset ro. Save calls it twice,
    // with the list and then with nullptr; Exit calls it only with nullptr. The modal flag is
    // still set here and has to be cleared before a page change can go through.
    const ReorderDoneCB done = ro.done_cb;
    if (!done) return;
    if (save) done(ro.list);
    done(nullptr);
}

void save_cb(GuiObject*, const void*) { leave(true); }

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        leave(false);
        return 1;
    }
    if (GUI_GetSelected() == &objs().copy_src) {
        const bool left = PAGE_IsButton(buttons, BUT_LEFT);
        // Both keys are taken even at the ends of the list, where the source stays as it is.
        if (left || PAGE_IsButton(buttons, BUT_RIGHT)) {
            if (!(flags & BUTTON_RELEASE)) {
                const int src = ro.copy_src + (left ? 1 : -1);
                if (src >= 0 && src < ro.count) ro.copy_src = src;
                _GUI_Redraw(&objs().copy_src);
            }
            return 1;
        }
    }
    return 0;
}
}  // namespace

void PAGE_ShowReorderList(uint8_t* list, uint8_t count, uint8_t selected, uint8_t capacity,
                          ReorderNameCB name_cb, ReorderDoneCB done_cb) {
    ro = {};
    ro.list = list;
    ro.count = count > REORDER_MAX_ITEMS ? REORDER_MAX_ITEMS : count;
    ro.capacity = capacity > REORDER_MAX_ITEMS ? REORDER_MAX_ITEMS : capacity;
    // Taken from the argument, because the next line raises a capacity of 0 to the count. A list
    // of fixed length gets no + and - buttons.
    const bool resizable = capacity != 0;
    if (ro.capacity < ro.count) ro.capacity = ro.count;
    ro.current = selected < ro.count ? selected : 0;
    ro.copy_src = ro.current;
    ro.name_cb = name_cb;
    ro.done_cb = done_cb;
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    // Whatever the array held is replaced by starting positions counted from 1: 3 items with a
    // capacity of 5 give 1 2 3 0 0.
    for (int i = 0; i < ro.capacity; i++) ro.list[i] = i < ro.count ? static_cast<uint8_t>(i + 1) : 0;

    ReorderObjs& gui = PAGE_ClearObjs<ReorderObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateButtonPlateText(&gui.up, 2, 0, 12, 2, &plain, nullptr, up_cb, _tr("Up"));
    GUI_CreateButtonPlateText(&gui.down, 16, 0, 12, 2, &plain, nullptr, down_cb, _tr("Dn"));
    GUI_CreateTextSelectPlate(&gui.copy_src, 2, 2, 16, 2, &plain, nullptr, copy_src_cb, nullptr);
    GUI_CreateButtonPlateText(&gui.copy_to, 2, 4, 16, 2, &plain, nullptr, copy_to_cb, _tr("Copy To"));
    uint16_t save_y = 6;
    if (resizable) {
        GUI_CreateButtonPlateText(&gui.insert, 2, 6, 12, 2, &plain, nullptr, insert_cb, "+");
        GUI_CreateButtonPlateText(&gui.remove, 16, 6, 12, 2, &plain, nullptr, remove_cb, "-");
        save_y = 8;
    }
    GUI_CreateButtonPlateText(&gui.save, 2, save_y, 16, 2, &plain, nullptr, save_cb, _tr("Save"));
    GUI_CreateListBoxPlateText(&gui.list, 30, 0, 34, 26, ro.capacity, static_cast<int16_t>(ro.current),
                               &plain, LISTBOX_KEY_RIGHTLEFT, list_string_cb, list_select_cb, nullptr,
                               nullptr);
    GUI_SetSelectable(&gui.list, false);
    BUTTON_RegisterCallback(&ro.action, BUTTON_NAV_MASK, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            action_cb, nullptr);
    GUI_SetSelected(&gui.up);
}
