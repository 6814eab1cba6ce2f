// Geometry of the main screen's layout elements.
#include <algorithm>
#include <cstring>

#include "config/model_config.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"

namespace {
struct Size {
    uint16_t w, h;
};
// clang-format off
constexpr Size elem_size[ELEM_LAST] = {
    {12, 2},   // small box
    {12, 2},   // big box
    {8, 11},   // toggle
    {2, 9},    // bar graph
    {2, 18},   // vertical trim
    {22, 2},   // horizontal trim
    {6, 4},    // model icon
    {10, 2},   // battery
    {10, 2},   // transmit power
};
// clang-format on

// The model icon's size in pixels, read from its file once per page: a page
// build asks for every element in order from the first, which starts a new
// read; the other model-icon elements of that pass reuse it.
struct IconSize {
    bool read;
    bool ok;
    uint16_t w, h;
    char name[sizeof Model.icon];
};
IconSize icon_size;

bool model_icon_size(uint16_t* w, uint16_t* h) {
    if (!icon_size.read || std::strncmp(icon_size.name, Model.icon, sizeof icon_size.name) != 0) {
        icon_size.ok = LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &icon_size.w, &icon_size.h);
        std::memcpy(icon_size.name, Model.icon, sizeof icon_size.name);
        icon_size.read = true;
    }
    *w = icon_size.w;
    *h = icon_size.h;
    return icon_size.ok;
}

bool at_end(const LayoutElement& e) { return (e.x == 0 && e.y == 0) || e.type >= ELEM_LAST; }

unsigned kind_of(unsigned type) {
    if (type == ELEM_BIGBOX) return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM) return ELEM_VTRIM;
    return type;
}
}  // namespace

void GetElementSize(unsigned type, uint16_t* width, uint16_t* height) {
    const Size s = type < ELEM_LAST ? elem_size[type] : Size{0, 0};
    *width = s.w;
    *height = s.h;
}

bool GetWidgetLoc(const LayoutElement* elem, uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height) {
    if (elem == &Model.layout.elem[0]) icon_size.read = false;
    if (at_end(*elem)) return false;
    *x = elem->x;
    *y = elem->y;
    GetElementSize(elem->type, width, height);
    if (elem->type == ELEM_MODELICO) {
        uint16_t w = 0, h = 0;
        if (Model.icon[0] && model_icon_size(&w, &h)) {
            // Pixels to whole display units.
            *width = static_cast<uint16_t>((w + LCD_UNIT_W - 1) / LCD_UNIT_W);
            *height = static_cast<uint16_t>((h + LCD_UNIT_H - 1) / LCD_UNIT_H);
        }
        *height = *y >= LCD_HEIGHT ? 0 : std::min<uint16_t>(*height, static_cast<uint16_t>(LCD_HEIGHT - *y));
        if (*x + *width > LCD_WIDTH) *width = *x >= LCD_WIDTH ? 0 : static_cast<uint16_t>(LCD_WIDTH - *x);
    }
    return true;
}

int MAINPAGE_FindNextElem(unsigned type, int from) {
    for (int i = from < 0 ? 0 : from; i < NUM_ELEMS; i++) {
        const LayoutElement& e = Model.layout.elem[i];
        if (at_end(e)) return -1;
        if (kind_of(e.type) == kind_of(type)) return i;
    }
    return -1;
}

int MAINPAGE_ElementCount() {
    int n = 0;
    while (n < NUM_ELEMS && !at_end(Model.layout.elem[n])) n++;
    return n;
}

int create_element(unsigned type) {
    for (int i = 0; i < NUM_ELEMS; i++) {
        LayoutElement& e = Model.layout.elem[i];
        if (e.x != 0 || e.y != 0) continue;
        e = {};
        e.type = type < ELEM_LAST ? type : static_cast<unsigned>(ELEM_SMALLBOX);
        uint16_t w, h;
        GetElementSize(e.type, &w, &h);
        e.x = (LCD_WIDTH - w) / 2;
        e.y = (16 - h) / 2 + 10;
        return i;
    }
    return -1;
}
