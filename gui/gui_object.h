// The header that begins every GUI object record, and the object kinds.
// Positions and sizes are display units (the screen is 66 x 26); images and
// XY graphs keep pixel boxes inside the canvas instead.
#pragma once

#include <cstdint>

struct GuiBox {
    uint16_t x, y;
    uint16_t width, height;  // 0 in a label or button: the size of its text
};

struct GuiPoint {
    uint16_t x, y;
};

// The numbers are fixed; 0, 4 and 5 are not assigned.
enum class GuiType : int32_t {
    Button = 1,
    Label = 2,
    Image = 3,
    Dialog = 6,
    XYGraph = 7,
    BarGraph = 8,
    TextSelect = 9,
    Listbox = 10,
    Keyboard = 11,
    Scrollbar = 12,
    Scrollable = 13,
    Rect = 14,
};

enum GuiFlags : uint8_t {
    OBJ_USED = 0x01,         // linked into a list
    OBJ_HIDDEN = 0x02,       // not drawn, not selected by Up/Down, not touched
    OBJ_MODAL = 0x04,        // input goes to this object and those after it
    OBJ_DIRTY = 0x08,        // redrawn at the next refresh
    OBJ_TRANSPARENT = 0x10,  // box cleared before each redraw
    OBJ_SELECTABLE = 0x20,   // may hold the selection
    OBJ_SCROLLABLE = 0x40,   // a row object owned by a scrollable
};

struct GuiObject {
    GuiBox box;
    GuiObject* next;
    GuiType type;
    uint8_t flags;
};

// Touch press types: a press, or the release that ends it.
constexpr int8_t GUI_TOUCH_PRESS = 0;
constexpr int8_t GUI_TOUCH_RELEASE = -1;
