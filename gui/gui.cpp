// The object list, removal, dirty-flag refresh and the selection order.
#include "gui/gui.h"

#include "core/buttons.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

// Keeps every GUI object in one linked list, headed by objHEAD and chained through `next`, and
// draws, removes and selects by walking it. New objects go to the tail, so list order is both the
// drawing order and the Down order. Changes only set a dirty bit or raise FullRedraw; the drawing
// happens when a refresh walks the list and clears the bits. Rows of a scrollable hang on its own
// list and are reached through it. A modal object narrows refresh and selection to itself and what
// follows it. GUI_Init puts the shared pointers into their starting state.
GuiObject* objHEAD;
GuiObject* objSELECTED;
GuiObject* objTOUCHED;
GuiDialog* objDIALOG;
GuiObject* objModalButton;
void (*select_notify)(GuiObject* obj);
// REDRAW_PARTIAL draws dirty objects only. REDRAW_FULL repaints the screen unless a dialog is
// showing, REDRAW_FULL_FORCED even then.
uint8_t FullRedraw;

namespace {
// The last dialog drawn: repaired by the first refresh after it is gone.
uint8_t dlg_active;
// A copy of the box rather than a pointer, so the area is still known once the dialog's record has
// been unlinked or reused.
GuiBox dlg;

bool is_hidden(const GuiObject* obj) { return obj->flags & OBJ_HIDDEN; }
bool is_selectable(const GuiObject* obj) { return obj->flags & OBJ_SELECTABLE; }
void set_dirty(GuiObject* obj) { obj->flags |= OBJ_DIRTY; }
void clear_dirty(GuiObject* obj) { obj->flags &= static_cast<uint8_t>(~OBJ_DIRTY); }

// Accepts null, so callers can pass a search result straight in.
GuiScrollable* as_scrollable(GuiObject* obj) {
    return obj && obj->type == GuiType::Scrollable ? static_cast<GuiScrollable*>(obj) : nullptr;
}

// Compares addresses and never reads through `obj`, so a pointer that is no longer linked can be
// asked about.
bool in_list(const GuiObject* list, const GuiObject* obj) {
    for (const GuiObject* o = list; o; o = o->next)
        if (o == obj) return true;
    return false;
}

// A row list marked dirty along with its scrollable: hidden rows only lose the bit.
void mark_rows(GuiScrollable* s) {
    for (GuiObject* o = s->head; o; o = o->next) {
        if (is_hidden(o))
            clear_dirty(o);
        else
            set_dirty(o);
    }
}

// Inclusive on purpose of the comparison: a box at x = 0 with width 10 touches one starting at x =
// 10. Boxes that merely share an edge count.
bool boxes_touch(const GuiBox& a, const GuiBox& b) {
    return a.x + a.width >= b.x && a.x <= b.x + b.width && a.y + a.height >= b.y && a.y <= b.y + b.height;
}

void _gui_draw_background(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    if (x == 0 && y == 0 && w == LCD_WIDTH && h == LCD_HEIGHT)
        LCD_Clear(0);
    else
        LCD_FillRect(x, y, w, h, 0);
}

// The Up order inside the list from `from` (none: the modal object or the
// head) up to `until`: the last visible selectable object before it.
GuiObject* last_selectable(GuiObject* from, const GuiObject* until) {
    // When `until` is null or not met on the way, the walk runs to the end and yields the last
    // candidate of the whole stretch; GUI_GetPrevSelectable wraps around with that.
    GuiObject* found = nullptr;
    for (GuiObject* o = from; o && o != until; o = o->next)
        if (!is_hidden(o) && is_selectable(o)) found = o;
    return found;
}

GuiObject* enter_scrollable_from_above(GuiObject* obj) {
    GuiScrollable* s = as_scrollable(obj);
    if (!s) return obj;
    GuiObject* row = GUI_ScrollableGetNextSelectable(s, nullptr);
    return row ? row : obj;  // a list without selectable rows holds the selection itself
}

// Counterpart for Up: the selection enters a scrollable at its last selectable row. Null passes
// through unchanged.
GuiObject* enter_scrollable_from_below(GuiObject* obj) {
    GuiScrollable* s = as_scrollable(obj);
    if (!s) return obj;
    GuiObject* row = GUI_ScrollableGetPrevSelectable(s, nullptr);
    return row ? row : obj;
}
}  // namespace

// Drops the list without visiting its records, so their flags and links stay as they were;
// gui_init_object overwrites both when a record is used again.
void GUI_Init() {
    GUI_HandleButtons(0);
    GUI_HandleModalButtons(0);
    objHEAD = nullptr;
    objSELECTED = nullptr;
    objTOUCHED = nullptr;
    objDIALOG = nullptr;
    objModalButton = nullptr;
    select_notify = nullptr;
    FullRedraw = REDRAW_PARTIAL;
    dlg_active = 0;
    dlg = {};
    gui_dialog_reset();
}

void GUI_Reset() {
    GUI_Init();
    LCD_ForgetImages();
    _lcd_init();
}

// ---- the object list ---------------------------------------------------------

void connect_object(GuiObject* obj) {
    // Added to the flags the caller has set. The dirty bit makes the next refresh draw the new
    // object.
    obj->flags |= OBJ_USED | OBJ_DIRTY;
    obj->next = nullptr;
    if (!objHEAD) {
        objHEAD = obj;
        return;
    }
    GuiObject* last = objHEAD;
    while (last->next) last = last->next;
    // A record created again while still linked (its link was just cleared)
    // already ends the list: linking it after itself would make a loop.
    if (last != obj) last->next = obj;
}

void gui_init_object(GuiObject* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height, GuiType type,
                     uint8_t flags) {
    // Type and flags must be in place before connect_object, which only adds bits. Assigning the
    // flags also discards hidden or dirty bits left from an earlier use of the record.
    obj->box = {x, y, width, height};
    obj->type = type;
    obj->flags = flags;
    connect_object(obj);
}

// Finds rows too, but looks only one level deep: a scrollable inside a row list is not searched.
bool GUI_IsObjectInList(const GuiObject* obj) {
    if (!obj) return false;
    for (GuiObject* o = objHEAD; o; o = o->next) {
        if (o == obj) return true;
        if (GuiScrollable* s = as_scrollable(o); s && in_list(s->head, obj)) return true;
    }
    return false;
}

// Null and objects outside the main list are ignored, so removing twice does nothing, and neither
// does passing a scrollable's row. The cleanup by type runs while the object is still linked, and
// may remove other objects through this same function.
void GUI_RemoveObj(GuiObject* obj) {
    if (!obj || !in_list(objHEAD, obj)) return;
    switch (obj->type) {
        case GuiType::Image:
        case GuiType::XYGraph: LCD_UnmapWindow(); break;
        case GuiType::Dialog:
            GUI_HandleModalButtons(0);
            // Everything behind a dialog belongs to it. With A, dialog, B, C this removes B and C,
            // and the unlinking below then leaves A.
            if (obj->next) GUI_RemoveHierObjects(obj->next);
            objDIALOG = nullptr;
            objModalButton = nullptr;
            break;
        case GuiType::Listbox: {
            auto* lb = static_cast<GuiListbox*>(obj);
            // The action is a member of the record, so it is unregistered before the record can be
            // used for something else.
            BUTTON_UnregisterCallback(&lb->action);
            // Its scrollbar lives in its record: left linked, a reused record
            // would cut the list short.
            GUI_RemoveObj(&lb->scrollbar);
            break;
        }
        case GuiType::Keyboard: BUTTON_UnregisterCallback(&static_cast<GuiKeyboard*>(obj)->action); break;
        case GuiType::Scrollable: {
            auto* s = static_cast<GuiScrollable*>(obj);
            // The rows are on the scrollable's own list, which the unlinking below does not touch.
            GUI_RemoveScrollableObjs(s);
            GUI_RemoveObj(&s->scrollbar);
            break;
        }
        default: break;
    }
    // Otherwise GUI_SetSelected would later write a dirty bit into a removed record. The select
    // callback is not told.
    if (obj == objTOUCHED) objTOUCHED = nullptr;
    if (obj == objSELECTED) objSELECTED = nullptr;
    obj->flags &= static_cast<uint8_t>(~OBJ_USED);
    if (objHEAD == obj) {
        // `next` is read only here because the nested removals may have changed it, for example
        // when the scrollbar came right after its list.
        objHEAD = obj->next;
    } else {
        for (GuiObject* o = objHEAD; o; o = o->next) {
            if (o->next == obj) {
                o->next = obj->next;
                break;
            }
        }
    }
    // FullRedraw is set after this, as the last step, so that it replaces whatever the nested
    // removals left in it.
    obj->next = nullptr;
    // A removed dialog is repaired by the dialog memory, not a full redraw.
    if (obj->type == GuiType::Dialog)
        FullRedraw = REDRAW_PARTIAL;
    else
        FullRedraw = objHEAD ? REDRAW_FULL : REDRAW_FULL_FORCED;
}

// Removes `obj` and everything behind it; does nothing if it is not in the main list.
void GUI_RemoveHierObjects(GuiObject* obj) {
    if (!obj) return;
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
        return;
    }
    // The predecessor stays linked, so the loop can take its `next` again after each removal, even
    // when one call removes several objects.
    GuiObject* prev = objHEAD;
    while (prev && prev->next != obj) prev = prev->next;
    if (!prev) return;
    while (prev->next) GUI_RemoveObj(prev->next);
    FullRedraw = REDRAW_FULL;
}

void GUI_RemoveAllObjects() {
    while (objHEAD) GUI_RemoveObj(objHEAD);
    LCD_ForgetImages();  // the next page reads its images afresh
    FullRedraw = REDRAW_FULL_FORCED;
}

// An unchanged state costs no redraw. Marking a newly hidden object dirty is what makes the next
// refresh clear its box.
void GUI_SetHidden(GuiObject* obj, bool hidden) {
    if (static_cast<bool>(obj->flags & OBJ_HIDDEN) == hidden) return;
    if (hidden)
        obj->flags |= OBJ_HIDDEN;
    else
        obj->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    set_dirty(obj);
}

bool GUI_IsEmpty() { return objHEAD == nullptr; }

// ---- drawing -----------------------------------------------------------------

void _GUI_Redraw(GuiObject* obj) {
    if (obj) set_dirty(obj);
}

void GUI_RedrawAllObjects() {
    for (GuiObject* o = objHEAD; o; o = o->next) {
        // A hidden object loses its bit, so the next refresh does not clear its box either.
        if (is_hidden(o)) {
            clear_dirty(o);
            continue;
        }
        set_dirty(o);
        if (GuiScrollable* s = as_scrollable(o)) mark_rows(s);
    }
}

// Draws without looking at the hidden or dirty bits; the callers decide. Clearing the bit comes
// last.
void GUI_DrawObject(GuiObject* obj) {
    switch (obj->type) {
        case GuiType::Button: GUI_DrawButton(obj); break;
        case GuiType::Label: GUI_DrawLabel(obj); break;
        case GuiType::Image: GUI_DrawImage(obj); break;
        case GuiType::Dialog: GUI_DrawDialog(obj); break;
        case GuiType::XYGraph: GUI_DrawXYGraph(obj); break;
        case GuiType::BarGraph: GUI_DrawBarGraph(obj); break;
        case GuiType::TextSelect: GUI_DrawTextSelect(obj); break;
        case GuiType::Listbox: GUI_DrawListbox(obj, true); break;
        case GuiType::Keyboard: GUI_DrawKeyboard(obj); break;
        case GuiType::Scrollbar: GUI_DrawScrollbar(obj); break;
        case GuiType::Scrollable: GUI_DrawScrollable(obj); break;
        case GuiType::Rect: GUI_DrawRect(obj); break;
    }
    clear_dirty(obj);
}

void GUI_DrawObjects() {
    for (GuiObject* o = objHEAD; o; o = o->next) {
        if (is_hidden(o))
            clear_dirty(o);
        else
            GUI_DrawObject(o);
    }
}

void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    if (w == 0 || h == 0) return;
    const bool whole = x == 0 && y == 0 && w == LCD_WIDTH && h == LCD_HEIGHT;
    // A full redraw clears everything anyway.
    if (FullRedraw != REDRAW_PARTIAL && !whole) return;
    // Keep the clear on the screen (pixel boxes of canvas objects reach past it).
    if (x >= LCD_WIDTH || y >= LCD_HEIGHT) return;
    // The check above keeps the subtraction positive. At x = LCD_WIDTH - 10 a width of 50 becomes
    // 10.
    if (w > LCD_WIDTH - x) w = LCD_WIDTH - x;
    if (h > LCD_HEIGHT - y) h = LCD_HEIGHT - y;
    // With a dialog open, a partial clear goes through the dialog code instead of plainly filling
    // the area.
    if (FullRedraw == REDRAW_PARTIAL && objDIALOG)
        GUI_DialogDrawBackground(x, y, w, h);
    else
        _gui_draw_background(x, y, w, h);
}

// `list` is null for a normal refresh and the head of a row list when called for a scrollable.
void _GUI_RefreshScreen(GuiObject* list) {
    GuiObject* modal = GUI_IsModal();
    if (FullRedraw != REDRAW_PARTIAL) {
        // A modal object that is not a dialog does not hold back a full redraw.
        if (!modal || modal->type != GuiType::Dialog || FullRedraw == REDRAW_FULL_FORCED) {
            dlg_active = 0;
            GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
            // Stays off REDRAW_PARTIAL until all objects are drawn, so GUI_DrawBackground skips
            // the clears of single objects on the freshly cleared screen.
            FullRedraw = REDRAW_FULL;
            for (GuiObject* o = objHEAD; o; o = o->next) {
                if (is_hidden(o)) {
                    clear_dirty(o);
                    continue;
                }
                if (o->type == GuiType::Dialog) {
                    dlg_active = 1;
                    dlg = o->box;
                }
                GUI_DrawObject(o);
            }
            FullRedraw = REDRAW_PARTIAL;
            return;
        }
        FullRedraw = REDRAW_PARTIAL;  // a dialog is showing: refresh around it instead
    }
    // The dialog is gone but its picture remains: clear its box, then mark what it covered. Labels
    // are marked wherever they are.
    if (dlg_active && !objDIALOG) {
        dlg_active = 0;
        GUI_DrawBackground(dlg.x, dlg.y, dlg.width, dlg.height);
        for (GuiObject* o = objHEAD; o; o = o->next) {
            if (is_hidden(o)) continue;
            if (boxes_touch(o->box, dlg) || o->type == GuiType::Label) {
                set_dirty(o);
                if (GuiScrollable* s = as_scrollable(o)) mark_rows(s);
            }
        }
    }
    // Objects in front of a modal one are not visited and keep their dirty bits for a later
    // refresh.
    GuiObject* start = list ? list : modal ? modal : objHEAD;
    // Hidden objects are cleared in a pass of their own, before anything is drawn. If A is hidden
    // and B shown in the same place, a single pass could erase B after drawing it.
    for (GuiObject* o = start; o; o = o->next) {
        if (is_hidden(o) && (o->flags & OBJ_DIRTY)) {
            GUI_DrawBackground(o->box.x, o->box.y, o->box.width, o->box.height);
            clear_dirty(o);
        }
    }
    for (GuiObject* o = start; o; o = o->next) {
        if (is_hidden(o)) continue;
        if (GuiScrollable* s = as_scrollable(o); s && s->head) {
            // Row text reaching the last column covers the scrollbar's cells:
            // it is drawn again after its rows.
            for (GuiObject* r = s->head; r; r = r->next)
                if (!is_hidden(r) && (r->flags & OBJ_DIRTY)) {
                    set_dirty(&s->scrollbar);
                    break;
                }
            // FullRedraw is partial by now and any dialog repair is done, so the nested call goes
            // straight to the two passes over the rows. The scrollable itself is drawn only when
            // it has no rows.
            _GUI_RefreshScreen(s->head);
            continue;
        }
        if (!(o->flags & OBJ_DIRTY)) continue;
        // The old content would show through, so its box is cleared first.
        if (o->flags & OBJ_TRANSPARENT) {
            GUI_DrawBackground(o->box.x, o->box.y, o->box.width, o->box.height);
        } else if (o->type == GuiType::Dialog) {
            dlg = o->box;
            dlg_active = 1;
        }
        GUI_DrawObject(o);
    }
}

void GUI_RefreshScreen() {
    _GUI_RefreshScreen(nullptr);
    LCD_ForceUpdate();
}

void GUI_DrawScreen() {
    FullRedraw = REDRAW_FULL_FORCED;
    GUI_RefreshScreen();
}

bool GUI_ObjectNeedsRedraw(GuiObject* obj) { return obj->flags & OBJ_DIRTY; }
bool GUI_IsSelectable(GuiObject* obj) { return is_selectable(obj); }

void GUI_GetSize(GuiObject* obj, uint16_t* width, uint16_t* height) {
    *width = obj->box.width;
    *height = obj->box.height;
}

// An open dialog wins; otherwise the first object that is in use, modal and not hidden.
GuiObject* GUI_IsModal() {
    if (objDIALOG) return objDIALOG;
    for (GuiObject* o = objHEAD; o; o = o->next)
        if ((o->flags & (OBJ_USED | OBJ_MODAL | OBJ_HIDDEN)) == (OBJ_USED | OBJ_MODAL)) return o;
    return nullptr;
}

// ---- selection ---------------------------------------------------------------

GuiObject* GUI_GetSelected() { return objSELECTED; }

// Sets the pointer alone: no callback, and neither object is marked for redraw.
void gui_select_direct(GuiObject* obj) { objSELECTED = obj; }

// Null leaves the selection as it is. Both the old and the new object are marked dirty, and the
// callback already sees the new one in objSELECTED.
GuiObject* GUI_SetSelected(GuiObject* obj) {
    if (!obj) return nullptr;
    if (obj == objSELECTED) return obj;
    if (objSELECTED) set_dirty(objSELECTED);
    objSELECTED = obj;
    if (select_notify) select_notify(obj);
    set_dirty(obj);
    return obj;
}

void GUI_SetSelectable(GuiObject* obj, bool selectable) {
    if (selectable) {
        obj->flags |= OBJ_SELECTABLE;
        return;
    }
    obj->flags &= static_cast<uint8_t>(~OBJ_SELECTABLE);
    // An object that can no longer be selected must not stay selected. The callback is not called,
    // and no other object takes its place.
    if (obj == objSELECTED) {
        objSELECTED = nullptr;
        set_dirty(obj);
    }
}

GuiObject* GUI_Select1stSelectableObj() {
    // Hidden objects count here, unlike in the Up/Down order.
    for (GuiObject* o = objHEAD; o; o = o->next)
        if (is_selectable(o)) return GUI_SetSelected(o);
    return nullptr;
}

// Down order: the next row within the same scrollable, then the objects behind it, then round to
// the start. A null `cur` asks for the first candidate.
GuiObject* GUI_GetNextSelectable(GuiObject* cur) {
    if (!objHEAD) return nullptr;
    GuiObject* after = cur;
    if (cur && (cur->flags & OBJ_SCROLLABLE)) {
        if (GuiScrollable* s = GUI_FindScrollableParent(cur)) {
            if (GuiObject* row = GUI_ScrollableGetNextSelectable(s, cur)) return row;
            // The rows are used up, so the search goes on behind the scrollable in the main list.
            after = s;
        }
    }
    GuiObject* o;
    if (after) {
        o = after->next;
    } else {
        GuiObject* modal = GUI_IsModal();
        o = modal ? modal : objHEAD;
    }
    for (; o; o = o->next)
        if (!is_hidden(o) && is_selectable(o)) return enter_scrollable_from_above(o);
    // Wraps by starting again with null. That call cannot restart once more, so the search ends
    // even when nothing is selectable.
    return cur ? GUI_GetNextSelectable(nullptr) : nullptr;
}

GuiObject* GUI_GetPrevSelectable(GuiObject* cur) {
    if (cur && (cur->flags & OBJ_SCROLLABLE)) {
        if (GuiScrollable* s = GUI_FindScrollableParent(cur)) {
            if (GuiObject* row = GUI_ScrollableGetPrevSelectable(s, cur)) return row;
            // No row above: search as if the scrollable itself were selected.
            cur = s;
        }
    }
    GuiObject* modal = GUI_IsModal();
    GuiObject* found = last_selectable(modal ? modal : objHEAD, cur);
    // Wraps to the last candidate behind `cur`. With A, B, C selectable, Up from A finds nothing
    // before it and gives C.
    if (!found && cur && in_list(objHEAD, cur)) found = last_selectable(cur->next, nullptr);
    // With no other candidate the selection stays put; if `cur` was replaced by its scrollable, it
    // enters that again at the last row.
    if (!found) found = cur;
    return enter_scrollable_from_below(found);
}

// Holds a single callback: a new one replaces the old, and null turns it off.
void GUI_SelectionNotify(void (*notify_cb)(GuiObject* obj)) { select_notify = notify_cb; }
