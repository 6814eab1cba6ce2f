// The style record that labels, buttons and text selectors carry, and that the
// display theme supplies per widget kind.
#pragma once

#include <cstdint>

enum LabelType : int32_t {
    LABEL_NO_BOX = 0,
    LABEL_CENTER = 1,
    LABEL_FILL = 2,
    LABEL_BOX = 3,
    LABEL_UNDERLINE = 4,
    LABEL_SQUAREBOX = 5,
    LABEL_INVERTED = 6,
    LABEL_LISTBOX = 7,  // menu-like rows
    LABEL_TRANSPARENT = 8,
    LABEL_BRACKET = 9,  // text selectors while pressing is enabled
};

struct LabelDesc {
    uint8_t font;  // 0 = the theme's default font
    LabelType style;
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;
};
static_assert(sizeof(LabelDesc) == 16, "LabelDesc is a 16-byte record");
