// List boxes: the visible strings drawn by the box itself, the highlighted
// entry moved by its own button handler.
#include "gui/listbox.h"

#include "core/theme.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {

// A box made without a style record uses Left and Right whatever its key_style says.
bool left_right_keys(const GuiListbox* lb) {
    return lb->key_style == LISTBOX_KEY_RIGHTLEFT || lb->style_default;
}

// False for selected -1, which means no entry is highlighted.
bool has_entry(const GuiListbox* lb) { return lb->selected >= 0 && lb->selected < lb->item_count; }

// Moves the view by one row for dir 1 or -1 and by a whole page beyond that, then pulls the
// selection back into view. Returns the new first row for the scrollbar. GUI_ListBoxSelect runs
// select_cb, so a key step that scrolls reports the entry here and again in moved().
uint8_t scroll_cb(GuiListbox* lb, int dir) {
    const int page = lb->entries_per_page;
    // The highest first row that still fills the page: 10 entries with 4 per page give 6. A list
    // that fits gives 0.
    const int last_start = lb->item_count > page ? lb->item_count - page : 0;
    int pos = lb->cur_pos;
    int selected = lb->selected;
    if (dir > 0) {
        pos += dir > 1 ? page : 1;
        if (pos > last_start) pos = last_start;
        if (selected < pos) selected = pos;
    } else if (dir < 0) {
        pos -= dir < -1 ? page : 1;
        if (pos < 0) pos = 0;
        if (selected >= pos + page) selected = pos + page - 1;
    }
    lb->cur_pos = static_cast<uint8_t>(pos);
    GUI_ListBoxSelect(lb, static_cast<uint16_t>(selected));
    return lb->cur_pos;
}

void moved(GuiListbox* lb) {
    if (lb->select_cb) lb->select_cb(lb, static_cast<uint16_t>(lb->selected), lb->cb_data);
    _GUI_Redraw(lb);
}

// Moves the highlight by one entry for each event and scrolls only when it leaves the view. The
// direction keys return 1 even at the ends of the list, where nothing changes; 0 is left for
// events that the box does not act on.
int press_cb(uint32_t button, uint8_t, void* data) {
    auto* lb = static_cast<GuiListbox*>(data);
    const bool lr = left_right_keys(lb);
    const uint32_t next = lr ? BUT_RIGHT_M : BUT_DOWN_M;
    const uint32_t prev = lr ? BUT_LEFT_M : BUT_UP_M;
    if (button & next) {
        // With nothing selected (-1) and a list that is not empty, this step lands on entry 0.
        if (lb->selected < lb->item_count - 1) {
            lb->selected++;
            // With cur_pos 0 and 4 rows, moving to entry 4 scrolls the view to rows 1 to 4.
            if (lb->selected >= lb->cur_pos + lb->entries_per_page)
                GUI_SetScrollbar(&lb->scrollbar, scroll_cb(lb, 1));
            moved(lb);
        }
        return 1;
    }
    if (button & prev) {
        if (lb->selected > 0) {
            lb->selected--;
            if (lb->selected < lb->cur_pos) GUI_SetScrollbar(&lb->scrollbar, scroll_cb(lb, -1));
            moved(lb);
        }
        return 1;
    }
    // Unlike the direction keys, Enter acts only while this box is the selected object.
    if (button & BUT_ENTER_M) {
        if (objSELECTED != lb) return 0;
        // Nothing to confirm: no entry 0 stands in for a missing selection.
        if (!has_entry(lb)) return 1;
        // Enter prefers longpress_cb and falls back to select_cb when there is none.
        GuiListboxSelectCallback cb = lb->longpress_cb ? lb->longpress_cb : lb->select_cb;
        if (cb) cb(lb, static_cast<uint16_t>(lb->selected), lb->cb_data);
        return 1;
    }
    return 0;
}
}  // namespace

GuiObject* GUI_CreateListBoxPlateText(GuiListbox* obj, uint16_t x, uint16_t y, uint16_t width,
                                      uint16_t height, int item_count, int16_t selected,
                                      const LabelDesc* desc, uint8_t key_style,
                                      GuiListboxStrCallback string_cb, GuiListboxSelectCallback select_cb,
                                      GuiListboxSelectCallback longpress_cb, void* data) {
    *obj = GuiListbox{};
    // The box is one unit narrower than asked, because the scrollbar takes the last column at x +
    // width - 1.
    gui_init_object(obj, x, y, width ? width - 1 : 0, height, GuiType::Listbox, OBJ_SELECTABLE);
    if (item_count < 0) item_count = 0;
    if (item_count > GUI_MAX_ITEMS) item_count = GUI_MAX_ITEMS;
    if (desc) {
        obj->desc = *desc;
    } else {
        // This flag also decides the keys through left_right_keys, so it must be set before the
        // button mask is chosen below.
        obj->style_default = 1;
        obj->desc.font =
            Display.listbox.font ? Display.listbox.font : Display.labels[DEFAULT_FONT_INDEX].font;
    }
    // The font is switched only to measure a character, then put back so that creating a box does
    // not disturb other drawing.
    const uint8_t old_font = LCD_SetFont(obj->desc.font);
    uint16_t w = 0, h = 0;
    LCD_GetCharDimensions('A', &w, &h);
    LCD_SetFont(old_font);
    // At least 1, since this divides the height here and the touch position later.
    obj->text_height = static_cast<uint8_t>(h ? h : 1);
    // Without a style record two extra units count towards the rows: height 10 with text height 3
    // gives 4 rows instead of 3.
    int page = desc ? height / obj->text_height : (height + 2) / obj->text_height;

    // A selection past the end would reach the callbacks as an entry that does not exist.
    if (selected >= item_count) selected = static_cast<int16_t>(item_count - 1);
    // An empty list always ends up here with -1, no selection.
    if (selected < -1) selected = -1;
    int positions;
    if (page >= item_count) {
        page = item_count;
        obj->cur_pos = 0;
        positions = item_count + 1;
    } else {
        const int m = item_count - page;
        // Centres the selection where possible. With 20 entries, 5 per page and entry 10 selected,
        // m is 15 and the view starts at 10 - 2 = 8. Entry 1 would give -1 and is held at 0;
        // entries from 15 on start the view at 15.
        int pos = selected < 0 ? 0 : selected >= m ? m : selected - page / 2;
        obj->cur_pos = static_cast<uint8_t>(pos < 0 ? 0 : pos);
        // One position for each possible first row, 0 to m.
        positions = m + 1;
    }
    obj->entries_per_page = static_cast<uint8_t>(page);
    obj->item_count = static_cast<uint8_t>(item_count);
    obj->selected = selected;
    obj->key_style = key_style;
    obj->string_cb = string_cb;
    obj->select_cb = select_cb;
    obj->longpress_cb = longpress_cb;
    obj->cb_data = data;
    GUI_CreateScrollbar(&obj->scrollbar, width ? x + width - 1 : x, y, height,
                        static_cast<uint8_t>(positions > GUI_MAX_ITEMS ? GUI_MAX_ITEMS : positions), obj,
                        nullptr, nullptr);
    GUI_SetScrollbar(&obj->scrollbar, obj->cur_pos);
    // When everything fits, page was lowered to item_count above, so this hides the bar for those
    // lists.
    if (page >= item_count) GUI_SetHidden(&obj->scrollbar, true);
    // The mask must name the same key pair that press_cb tests; both take it from left_right_keys.
    const uint32_t mask = left_right_keys(obj) ? BUTTON_LR_ENTER_MASK : BUTTON_UD_ENTER_MASK;
    // The handler gets the box itself as its data, and the listener lives inside the box, so the
    // box must stay in place while it is registered.
    BUTTON_RegisterCallback(&obj->action, mask, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb,
                            obj);
    return obj;
}

// The null style record brings the default font, the extra row allowance and the Left and Right
// keys.
GuiObject* GUI_CreateListBox(GuiListbox* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             int item_count, int16_t selected, GuiListboxStrCallback string_cb,
                             GuiListboxSelectCallback select_cb, GuiListboxSelectCallback longpress_cb,
                             void* data) {
    return GUI_CreateListBoxPlateText(obj, x, y, width, height, item_count, selected, nullptr,
                                      LISTBOX_KEY_RIGHTLEFT, string_cb, select_cb, longpress_cb, data);
}

// Does not check the range or move cur_pos: the caller passes a valid entry, and one outside the
// view is selected without being shown. The callback runs before the redraw is requested.
void GUI_ListBoxSelect(GuiListbox* obj, uint16_t selected) {
    obj->selected = static_cast<int16_t>(selected);
    if (obj->select_cb) obj->select_cb(obj, selected, obj->cb_data);
    _GUI_Redraw(obj);
}

void GUI_DrawListbox(GuiObject* obj, bool) {
    auto* lb = static_cast<GuiListbox*>(obj);
    const GuiBox& b = obj->box;
    LCD_SetFont(lb->desc.font);
    uint16_t mark_w = 0, mark_h = 0;
    LCD_GetCharDimensions(GUI_MARKER_CHAR, &mark_w, &mark_h);
    // Creation and scrolling keep cur_pos at or below item_count - entries_per_page, so idx stays
    // inside the list.
    for (int i = 0; i < lb->entries_per_page; i++) {
        const int idx = lb->cur_pos + i;
        const char* text = lb->string_cb ? lb->string_cb(static_cast<uint8_t>(idx), lb->cb_data) : nullptr;
        if (!text) text = "";
        const int row_y = b.y + i * lb->text_height;
        int x = b.x;
        if (idx == lb->selected) {
            LCD_PrintCharXY(x, row_y, GUI_MARKER_CHAR);
            x += mark_w;
        }
        LCD_PrintStringXY(x, row_y, text);
        uint16_t w = 0, h = 0;
        LCD_GetStringDimensions(text, &w, &h);
        const int end = x + w;
        // Only the rest of the row after the text is cleared, which removes the tail of a longer
        // text drawn there before. In a box at x 2, 20 wide, a text ending at 7 clears 15 units.
        if (end < b.x + b.width)
            GUI_DrawBackground(static_cast<uint16_t>(end), static_cast<uint16_t>(row_y),
                               static_cast<uint16_t>(b.x + b.width - end), lb->text_height);
    }
}

// Touching a new entry selects it and runs select_cb; touching the highlighted one calls
// longpress_cb, and only for a long press. Returns 0 when no entry was hit.
int GUI_TouchListbox(GuiObject* obj, const GuiPoint* point, int8_t long_press) {
    auto* lb = static_cast<GuiListbox*>(obj);
    if (!point || point->y < obj->box.y) return 0;
    // With rows 2 units high and cur_pos 3, a point 5 units below the top is row 2, entry 5.
    const int row = (point->y - obj->box.y) / lb->text_height;
    const int idx = lb->cur_pos + row;
    if (row >= lb->entries_per_page || idx >= lb->item_count) return 0;
    if (idx == lb->selected) {
        if (long_press > 0 && lb->longpress_cb)
            lb->longpress_cb(obj, static_cast<uint16_t>(idx), lb->cb_data);
        return 1;
    }
    lb->selected = static_cast<int16_t>(idx);
    if (lb->select_cb) lb->select_cb(obj, static_cast<uint16_t>(idx), lb->cb_data);
    _GUI_Redraw(obj);
    return 1;
}
