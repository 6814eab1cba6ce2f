// Scrollable row lists: only the rows in view exist as objects, in the
// scrollable's own list; moving past an edge of the view rebuilds them.
#include "gui/scrollable.h"

#include "gui/gui.h"
#include "gui/gui_internal.h"

namespace {
// Makes the rows' list the current one while it lives, so creation, drawing
// and removal work on it.
class RowList {
public:
    explicit RowList(GuiObject* head) : saved_(objHEAD) { objHEAD = head; }
    ~RowList() { objHEAD = saved_; }
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

private:
    GuiObject* saved_;
};

int row_lines(const GuiScrollable* s, int row) {
    const int n = s->size_cb ? s->size_cb(row, s->cb_data) : 1;
    return n < 1 ? 1 : n;  // a row always takes room, so every walk ends
}

int selectable_index(const GuiScrollable* s, const GuiObject* obj) {
    if (!obj) return -1;
    int i = 0;
    for (const GuiObject* o = s->head; o && o != s->overflow; o = o->next) {
        if (!(o->flags & OBJ_SELECTABLE)) continue;
        if (o == obj) return i;
        i++;
    }
    return -1;
}

GuiObject* selectable_at(const GuiScrollable* s, int idx) {
    if (idx < 0) return nullptr;
    for (GuiObject* o = s->head; o && o != s->overflow; o = o->next) {
        if (!(o->flags & OBJ_SELECTABLE)) continue;
        if (idx-- == 0) return o;
    }
    return nullptr;
}

GuiObject* last_object(GuiObject* list) {
    while (list && list->next) list = list->next;
    return list;
}

GuiObject* last_selectable(const GuiScrollable* s) {
    return s->num_selectable ? selectable_at(s, s->num_selectable - 1) : nullptr;
}

// The first row to show when asked for `row`, moving in `dir`.
int adjust_row(const GuiScrollable* s, int row, int dir) {
    if (row < 0) row = 0;
    if (row > s->item_count) row = s->item_count;
    const int room = s->max_visible_rows;
    int lines = 0, r = row;
    while (r < s->item_count) {
        const int l = row_lines(s, r);
        if (lines + l > room) break;
        lines += l;
        r++;
    }
    if (r < s->item_count) {
        // Row r does not fit. Moving down onto the row just below the view:
        // show it as the last row.
        if (dir > 0 && r <= s->cur_row + s->visible_rows) {
            int start = r;
            lines = row_lines(s, r);
            while (start > 0 && lines + row_lines(s, start - 1) <= room) lines += row_lines(s, --start);
            return start;
        }
        return row;
    }
    // The end of the list is in view: fill free lines from above.
    while (row > 0 && lines + row_lines(s, row - 1) <= room) lines += row_lines(s, --row);
    return row;
}

void update_scrollbar(GuiScrollable* s) {
    if (s->visible_rows >= s->item_count) {
        GUI_SetHidden(&s->scrollbar, true);
        return;
    }
    GUI_SetHidden(&s->scrollbar, false);
    int pos;
    if (s->cur_row == 0)
        pos = 0;
    else if (s->cur_row + s->visible_rows >= s->item_count)
        pos = s->item_count - 1;
    else
        pos = s->cur_row + s->visible_rows / 2;
    GUI_SetScrollbar(&s->scrollbar, static_cast<uint8_t>(pos));
}

// Builds the rows from (about) `row`; returns the index that `keep` now has
// among the selectable row objects, -1 if it is not one of them.
int create_scrollable_objs(GuiScrollable* s, int row, int dir, GuiObject* keep) {
    int idx = selectable_index(s, keep);
    const int old_row = s->cur_row;
    const int old_end = s->cur_row + s->visible_rows;
    const int old_num = s->num_selectable;
    if (row == 0 && dir != 0) row = s->cur_row + dir;
    row = adjust_row(s, row, dir);
    if (!s->head || row != s->cur_row) {
        s->cur_row = static_cast<uint8_t>(row);
        GUI_RemoveScrollableObjs(s);
        int rows = 0, selectable = 0, above = 0, kept = 0;
        GuiObject* head;
        {
            RowList list(nullptr);
            const int bottom = s->box.y + s->box.height;
            int y = s->box.y;
            GuiObject* overflow = nullptr;
            for (int r = row; y < bottom && r < s->item_count && rows < s->max_visible_rows; r++) {
                GuiObject* before = last_object(objHEAD);
                int n = s->row_cb ? s->row_cb(r, r - row, y, s->cb_data) : 0;
                y += s->row_height * row_lines(s, r);
                if (y > bottom) {  // its objects stay, but it does not count
                    overflow = before ? before->next : objHEAD;
                    break;
                }
                if (n < 0) n = 0;
                selectable += n;
                rows++;
                if (r < old_row) above += n;
                if (r < old_end) kept += n;
            }
            head = objHEAD;
            s->overflow = overflow;
        }
        for (GuiObject* o = head; o; o = o->next) o->flags |= OBJ_SCROLLABLE;
        s->head = head;
        s->num_selectable = static_cast<uint8_t>(selectable > GUI_MAX_ITEMS ? GUI_MAX_ITEMS : selectable);
        s->visible_rows = static_cast<uint8_t>(rows);
        // The same object keeps the selection: shift by the rows that came
        // in or went out above.
        if (idx >= 0) {
            if (row < old_row)
                idx += above;
            else if (row > old_row)
                idx -= old_num - kept;
        }
        update_scrollbar(s);
    }
    // One past the last is a place too: the object that scrolled out below
    // the rows that came in, whose predecessor Up takes.
    if (idx < -1) idx = -1;
    if (idx > s->num_selectable) idx = s->num_selectable;
    return idx;
}
}  // namespace

GuiObject* GUI_CreateScrollable(GuiScrollable* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                uint8_t row_height, int item_count, GuiRowCallback row_cb,
                                GuiGetObjCallback getobj_cb, GuiSizeCallback size_cb, void* data) {
    *obj = GuiScrollable{};
    if (item_count < 0) item_count = 0;
    if (item_count > GUI_MAX_ITEMS) item_count = GUI_MAX_ITEMS;
    if (row_height == 0) row_height = 1;
    gui_init_object(obj, x, y, width ? width - 1 : 0, height, GuiType::Scrollable, OBJ_SELECTABLE);
    obj->item_count = static_cast<uint8_t>(item_count);
    obj->row_height = row_height;
    int fit = (height + row_height / 2) / row_height;
    if (fit > item_count) fit = item_count;
    obj->max_visible_rows = static_cast<uint8_t>(fit);
    obj->row_cb = row_cb;
    obj->getobj_cb = getobj_cb;
    obj->size_cb = size_cb;
    obj->cb_data = data;
    GUI_CreateScrollbar(&obj->scrollbar, width ? x + width - 1 : x, y, height, obj->item_count, obj, nullptr,
                        nullptr);
    create_scrollable_objs(obj, 0, 0, nullptr);
    if (!obj->num_selectable) gui_select_direct(obj);
    return obj;
}

void GUI_DrawScrollable(GuiObject* obj) {
    RowList list(static_cast<GuiScrollable*>(obj)->head);
    GUI_DrawObjects();
}

void GUI_RemoveScrollableObjs(GuiObject* obj) {
    auto* s = static_cast<GuiScrollable*>(obj);
    {
        RowList list(s->head);
        GUI_RemoveAllObjects();
    }
    s->head = nullptr;
    s->overflow = nullptr;
}

GuiScrollable* GUI_FindScrollableParent(GuiObject* obj) {
    for (GuiObject* o = objHEAD; o; o = o->next) {
        if (o->type != GuiType::Scrollable) continue;
        auto* s = static_cast<GuiScrollable*>(o);
        for (GuiObject* r = s->head; r; r = r->next)
            if (r == obj) return s;
    }
    return nullptr;
}

GuiObject* GUI_ScrollableGetNextSelectable(GuiScrollable* s, GuiObject* cur) {
    if (!cur) {
        create_scrollable_objs(s, 0, 0, nullptr);
        return selectable_at(s, 0);
    }
    const int idx = selectable_index(s, cur);
    if (idx >= 0 && idx + 1 < s->num_selectable) return selectable_at(s, idx + 1);
    if (s->cur_row + s->visible_rows < s->item_count) {
        const int moved = create_scrollable_objs(s, 0, 1, cur);
        const int take = moved + 1 < s->num_selectable ? moved + 1 : s->num_selectable - 1;
        return selectable_at(s, take);
    }
    return nullptr;  // leave the list downwards
}

GuiObject* GUI_ScrollableGetPrevSelectable(GuiScrollable* s, GuiObject* cur) {
    if (!cur) {
        create_scrollable_objs(s, s->item_count, 0, nullptr);
        return last_selectable(s);
    }
    const int idx = selectable_index(s, cur);
    if (idx > 0) return selectable_at(s, idx - 1);
    if (s->cur_row > 0) {
        const int moved = create_scrollable_objs(s, 0, -1, cur);
        return selectable_at(s, moved > 0 ? moved - 1 : 0);
    }
    return nullptr;  // leave the list upwards
}

GuiObject* GUI_GetScrollableObj(GuiScrollable* s, int row, int col) {
    if (!s->getobj_cb || row < s->cur_row || row >= s->cur_row + s->visible_rows) return nullptr;
    return s->getobj_cb(row - s->cur_row, col, s->cb_data);
}

GuiObject* GUI_ShowScrollableRowCol(GuiScrollable* s, int row, int col) {
    if (row < s->cur_row || row >= s->cur_row + s->visible_rows)
        create_scrollable_objs(s, row, 0, objSELECTED);
    return GUI_GetScrollableObj(s, row, col);
}

GuiObject* GUI_ShowScrollableRowOffset(GuiScrollable* s, int row_offset) {
    if (row_offset < 0) row_offset = 0;
    create_scrollable_objs(s, row_offset >> 8, 0, objSELECTED);
    if (!s->num_selectable) return s;
    int idx = row_offset & 0xFF;
    if (idx > s->num_selectable - 1) idx = s->num_selectable - 1;
    return selectable_at(s, idx);
}

void GUI_ScrollableRecount(GuiScrollable* s) {
    int n = 0;
    for (const GuiObject* o = s->head; o && o != s->overflow; o = o->next)
        if (o->flags & OBJ_SELECTABLE) n++;
    s->num_selectable = static_cast<uint8_t>(n > GUI_MAX_ITEMS ? GUI_MAX_ITEMS : n);
}

int GUI_ScrollableGetObjRowOffset(GuiScrollable* s, GuiObject* obj) {
    const int idx = selectable_index(s, obj);
    return idx < 0 ? -1 : s->cur_row * 256 + idx;
}

int GUI_ScrollableCurrentRow(GuiScrollable* s) { return s->cur_row; }
int GUI_ScrollableVisibleRows(GuiScrollable* s) { return s->visible_rows; }
