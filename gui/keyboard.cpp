// The on-screen keyboard: letters, digits and symbols, or a number pad.
#include "gui/keyboard.h"

#include <cstdint>
#include <cstring>

#include "core/music.h"
#include "core/theme.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// Command keys below 32; 32 is the space key.
enum : uint8_t { KEY_SPECIAL = 1, KEY_ALPHA = 2, KEY_DONE = 6, KEY_DEL = 8, KEY_CAPS = 9, KEY_SPACE = 32 };

constexpr int ROWS = 4;
// Indexed by kb->layout, so the order must match the KeyboardType values. Command keys are escapes
// of the enum values above: "\x01\x20\x06" is the symbol switch, space and DONE. A hex escape
// swallows all hex digits after it, so a digit or a letter A to F cannot directly follow one.
constexpr const char* layouts[3][ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01\x20\x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02\x20\x06"},
};

constexpr uint8_t FLAG_CAPS = 0x01;
constexpr uint8_t FLAG_CURSOR = 0x02;
// The text takes display rows 4 and 5, above the first key row at y = 10.
constexpr uint16_t TEXT_X = 4, TEXT_Y = 4, TEXT_W = 62, TEXT_H = 2;

const char* row_keys(const GuiKeyboard* kb, int row) { return layouts[kb->layout][row]; }
// Command keys count as positions too, so they take part in the movement along a row.
int row_len(const GuiKeyboard* kb, int row) { return static_cast<int>(strlen(row_keys(kb, row))); }
uint8_t key_at(const GuiKeyboard* kb, int row, int col) {
    return static_cast<uint8_t>(row_keys(kb, row)[col]);
}
bool printable(uint8_t key) { return key > KEY_SPACE; }

bool is_letter(uint8_t key) { return key >= 'A' && key <= 'Z'; }
// The layouts hold capitals only; without FLAG_CAPS 'Q' is shown and typed as 'q'. Other
// characters pass unchanged.
char shown_char(const GuiKeyboard* kb, uint8_t key) {
    return (is_letter(key) && !(kb->flags & FLAG_CAPS)) ? static_cast<char>(key - 'A' + 'a')
                                                        : static_cast<char>(key);
}

GuiBox key_box(const GuiKeyboard* kb, int row, int col) {
    switch (key_at(kb, row, col)) {
        case KEY_SPECIAL:
        case KEY_ALPHA: return {0, 16, 12, 2};
        case KEY_DONE: return {55, 16, 12, 2};
        case KEY_DEL: return {57, 14, 10, 2};
        case KEY_CAPS: return {0, 14, 10, 2};
        case KEY_SPACE: return {10, 16, 47, 2};
        default: break;
    }
    // Character keys: rows centred, keys 4 units apart.
    int first = -1, last = -1;
    for (int j = 0; j < row_len(kb, row); j++) {
        if (!printable(key_at(kb, row, j))) continue;
        if (first < 0) first = j;
        last = j;
    }
    // Only the printable keys are centred. In the row of Z to M, first is 1 and last is 7: seven
    // keys take 28 units, so on a screen 66 wide Z starts at (66 - 28) / 2 = 19 and X at 23, with
    // y = (2 + 5) * 2 = 14.
    const int x = (col - first) * 4 + (LCD_WIDTH - (last - first + 1) * 4) / 2;
    return {static_cast<uint16_t>(x), static_cast<uint16_t>((row + 5) * 2), 6, 2};
}

// Prints over what is there without clearing the box. An unpressed key prints a blank in the
// marker's place, which is how the old highlight goes away. The font colour stays changed, so
// callers set it back.
void draw_key(const GuiKeyboard* kb, int row, int col, bool pressed) {
    const uint8_t key = key_at(kb, row, col);
    char label[8];
    switch (key) {
        case KEY_DONE: strcpy(label, "DONE"); break;
        case KEY_SPACE: strcpy(label, "SPACE"); break;
        case KEY_DEL: strcpy(label, "DEL"); break;
        case KEY_SPECIAL: strcpy(label, "012"); break;
        case KEY_ALPHA: strcpy(label, "ABC"); break;
        case KEY_CAPS:
            label[0] = 29;
            label[1] = '\0';
            break;
        default:
            label[0] = shown_char(kb, key);
            label[1] = '\0';
            break;
    }
    const auto& theme = Display.keyboard;
    uint16_t fg, bg;
    if (key == KEY_DONE) {
        fg = theme.fg_key3;
        bg = theme.bg_key3;
    } else if (printable(key) || key == KEY_SPACE) {
        fg = theme.fg_key1;
        bg = theme.bg_key1;
    } else {
        fg = theme.fg_key2;
        bg = theme.bg_key2;
    }
    LCD_SetFont(theme.font ? theme.font : Display.labels[DEFAULT_FONT_INDEX].font);
    LCD_SetFontColor(pressed ? bg : fg);
    const GuiBox b = key_box(kb, row, col);
    uint16_t w = 0, h = 0;
    LCD_GetStringDimensions(label, &w, &h);
    LCD_PrintCharXY(b.x, b.y, pressed ? GUI_MARKER_CHAR : ' ');
    LCD_PrintStringXY(b.x + (b.width - w) / 2, b.y + (b.height - h) / 2, label);
}

void draw_text(const GuiKeyboard* kb) {
    LCD_SetFontColor(Display.labels[DEFAULT_FONT_INDEX].font_color);
    GUI_DrawLabelHelper(TEXT_X, TEXT_Y, TEXT_W, TEXT_H, kb->text ? kb->text : "", nullptr, false);
}

void draw_keys(const GuiKeyboard* kb) {
    // The row is compared as well as the character, and the highlight follows lastchar rather than
    // last_col, which may point elsewhere on the bottom row.
    for (int r = 0; r < ROWS; r++)
        for (int c = 0; c < row_len(kb, r); c++)
            draw_key(kb, r, c, r == kb->last_row && key_at(kb, r, c) == kb->lastchar);
    LCD_SetFontColor(Display.labels[DEFAULT_FONT_INDEX].font_color);
}

// The remainder of a negative number is negative in C++, hence the second step: wrap(-1, 10) gives
// -1, then 9, and wrap(10, 10) gives 0.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// The position of the current key in its row (the bottom row's keys do not
// sit under the stored column).
int current_col(const GuiKeyboard* kb) {
    const char* keys = row_keys(kb, kb->last_row);
    const char* p = strchr(keys, kb->lastchar);
    // strchr also finds the terminating zero, so a lastchar of 0 is ruled out; it and a key
    // missing from the row both give column 0.
    return p && kb->lastchar ? static_cast<int>(p - keys) : 0;
}

// Moves the highlight by one key and redraws just the two keys concerned. last_col remembers the
// column while the cursor passes through shorter rows.
void navigate_item(GuiKeyboard* kb, int dx, int dy) {
    MUSIC_Play(MUSIC_KEY_PRESSING);
    // Read before anything changes, so that the old key can be drawn unpressed at the end.
    const int old_row = kb->last_row, old_col = current_col(kb);
    if (!(kb->flags & FLAG_CURSOR)) {
        kb->last_row = 0;
        kb->last_col = 0;
        kb->lastchar = key_at(kb, 0, 0);
        kb->flags |= FLAG_CURSOR;
    }
    int row = kb->last_row;
    if (dx) {
        const int len = row_len(kb, row);
        // On the bottom row of the letter and symbol layouts last_col is left alone. From M
        // (column 7) Down reaches DONE, Left reaches space, and Up returns to M.
        if (row < ROWS - 1 || kb->layout == KEYBOARD_NUM) {
            kb->last_col = static_cast<uint8_t>(wrap(kb->last_col + dx, len));
            kb->lastchar = key_at(kb, row, kb->last_col);
        } else {
            kb->lastchar = key_at(kb, row, wrap(current_col(kb) + dx, len));
        }
    }
    if (dy) {
        row = wrap(row + dy, ROWS);
        kb->last_row = static_cast<uint8_t>(row);
        const int len = row_len(kb, row);
        // A shorter row gives its last key and last_col is kept: P (column 9) goes down to L
        // (column 8), and Up leads back to P.
        kb->lastchar = key_at(kb, row, kb->last_col < len ? kb->last_col : len - 1);
    }
    // The old key is drawn first, so if the move ends on the same key it is left highlighted.
    draw_key(kb, old_row, old_col, false);
    draw_key(kb, kb->last_row, current_col(kb), true);
    LCD_SetFontColor(Display.labels[DEFAULT_FONT_INDEX].font_color);
}

// Drops the last character, a whole UTF-8 sequence.
bool delete_last(char* text) {
    // For the bytes 61 C3 A9 the loop steps back over the continuation byte A9, and the cut falls
    // on C3, leaving 61. An empty text returns false.
    size_t n = strlen(text);
    if (!n) return false;
    while (n > 1 && (static_cast<uint8_t>(text[n - 1]) & 0xC0) == 0x80) n--;
    text[n - 1] = '\0';
    return true;
}

// The number layout's text as a value: its leading digits, saturated.
int64_t text_value(const char* text) {
    int64_t v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        // One more than INT32_MAX is above any max_size, so a further digit is refused, and ten
        // times it still fits 64 bits.
        if (v > INT32_MAX) return INT32_MAX + int64_t{1};
    }
    return v;
}

// max_size is the largest value on the number pad but the greatest length in bytes on the other
// layouts. The text is edited in the caller's buffer, which needs room for the terminator too.
void kb_update_string(GuiKeyboard* kb, uint8_t key) {
    if (!kb->text) return;
    if (key == KEY_DEL) {
        if (!delete_last(kb->text)) return;
    } else if (kb->layout == KEYBOARD_NUM) {
        // In 64 bits no digit can wrap the value round past max.
        const int64_t v = text_value(kb->text) * 10 + (key - '0');
        // With max_size 250 and the text "25", the key 0 gives 250 and is taken, while 1 gives 251
        // and is ignored.
        if (v > kb->max_size) return;
        char digits[12];
        int n = 0;
        int64_t rest = v;
        // Digits come out lowest first and are copied back reversed. Rebuilding from the value
        // drops leading zeros, so "0" followed by 5 becomes "5"; the do loop still writes one
        // digit for 0.
        do {
            digits[n++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest);
        for (int i = 0; i < n; i++) kb->text[i] = digits[n - 1 - i];
        kb->text[n] = '\0';
    } else {
        const size_t len = strlen(kb->text);
        if (kb->max_size <= 0 || len >= static_cast<size_t>(kb->max_size)) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        kb->text[len] = shown_char(kb, key);
        kb->text[len + 1] = '\0';
    }
    draw_text(kb);
}

void finish(GuiKeyboard* kb, int result) {
    // Without a callback the keyboard stays up and keeps its listener.
    if (!kb->CallBack) return;
    if (kb->cb_data) {
        int* out = static_cast<int*>(kb->cb_data);
        // cb_data, if given, must point to an int. Exit stores 0 whatever it held; DONE stores 1
        // only over zero or less, so a caller's 5 survives DONE.
        if (result == 0 || *out <= 0) *out = result;
    }
    // The listener record lives inside the keyboard, so it is unregistered before the callback,
    // which may discard the object. Nothing here uses kb afterwards.
    BUTTON_UnregisterCallback(&kb->action);
    // The keyboard is gone: a hold of this button must not act on the screen below.
    BUTTON_InterruptLongPress();
    kb->CallBack(kb, kb->cb_data);
}

// Returns 1 for every event, so a navigation button never counts as unhandled while the keyboard
// listens.
int press_cb(uint32_t button, uint8_t flags, void* data) {
    auto* kb = static_cast<GuiKeyboard*>(data);
    if (flags & BUTTON_RELEASE) return 1;
    // Holding Enter on DEL empties the text; this has to precede the plain Enter branch. Other
    // long presses act like a normal press.
    if ((flags & BUTTON_LONGPRESS) && (button & BUT_ENTER_M) && kb->lastchar == KEY_DEL) {
        if (kb->text) kb->text[0] = '\0';
        draw_text(kb);
        return 1;
    }
    if (button & BUT_EXIT_M) {
        finish(kb, 0);
        return 1;
    }
    if (button & BUT_RIGHT_M) {
        navigate_item(kb, 1, 0);
    } else if (button & BUT_LEFT_M) {
        navigate_item(kb, -1, 0);
    } else if (button & BUT_UP_M) {
        navigate_item(kb, 0, -1);
    } else if (button & BUT_DOWN_M) {
        navigate_item(kb, 0, 1);
    } else if (button & BUT_ENTER_M) {
        switch (kb->lastchar) {
            case KEY_CAPS:
                kb->flags ^= FLAG_CAPS;
                draw_keys(kb);
                break;
            case KEY_SPECIAL:
            case KEY_ALPHA: {
                // Taken before the layout changes, since current_col looks lastchar up in the
                // current layout's row.
                const int col = current_col(kb);
                kb->layout = kb->layout == KEYBOARD_ALPHA ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
                // The same place on the other layout holds its switch key.
                kb->lastchar = key_at(kb, kb->last_row, col);
                _GUI_Redraw(kb);
                break;
            }
            case KEY_DONE: finish(kb, 1); break;
            default: kb_update_string(kb, kb->lastchar); break;
        }
    }
    return 1;
}
}  // namespace

// The record is wiped first, its link included, so it must not still be in the list. The text
// pointer is kept and not copied, so the buffer has to outlive the keyboard.
GuiObject* GUI_CreateKeyboard(GuiKeyboard* obj, KeyboardType type, char* text, int32_t max_size,
                              GuiKeyboardDoneCallback CallBack, void* cb_data) {
    *obj = GuiKeyboard{};
    gui_init_object(obj, 0, 0, 0, 0, GuiType::Keyboard, OBJ_MODAL);
    // A request for the symbol layout starts on letters as well.
    obj->layout = type == KEYBOARD_NUM ? KEYBOARD_NUM : KEYBOARD_ALPHA;
    obj->text = text;
    obj->max_size = max_size;
    obj->CallBack = CallBack;
    obj->cb_data = cb_data;
    obj->flags = FLAG_CURSOR;
    obj->lastchar = key_at(obj, 0, 0);
    // A text already longer than max_size is kept whole: the limit only
    // refuses further typing (the caller's buffer holds what it gave).
    BUTTON_RegisterCallback(&obj->action, BUTTON_NAV_MASK, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            press_cb, obj);
    return obj;
}

void GUI_DrawKeyboard(GuiObject* obj) {
    auto* kb = static_cast<GuiKeyboard*>(obj);
    LCD_Clear(0);
    draw_keys(kb);
    draw_text(kb);
}

// Keys are worked through press_cb alone. As takes_touch gives the keyboard every point, a touch
// ends here unhandled and does not reach objects after it.
int GUI_TouchKeyboard(GuiObject*, const GuiPoint*, int8_t) { return 0; }
