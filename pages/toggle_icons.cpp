// Toggle icons: rows of 8 x 11-pixel icons in media/toggle0.pbm ...
// toggle3.pbm, numbered across the files in order. Icon n is loaded into
// user glyph n + 4 (the glyphs below 4 are the canvases), and that is the
// glyph its text shows.
#include "core/tfp_format.h"
#include "gui/cell_glyphs.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"
#include "pages/page_memory.h"

namespace {
constexpr int NUM_ICON_FILES = 4;
constexpr int ICON_W = 8;
constexpr int ICON_H = 11;
constexpr int GLYPH_BASE = 4;
constexpr int MAX_ICONS = CELL_GLYPH_FIRST - GLYPH_BASE;  // the glyphs above are the bars'

bool loaded;
uint8_t icon_counts[NUM_ICON_FILES];
char glyph_text[3];

void icon_file(char* buf, size_t size, int file) { tfp_snprintf(buf, size, "media/toggle%d.pbm", file); }
}  // namespace

void TGLICO_Init() {
    loaded = false;
    for (uint8_t& c : icon_counts) c = 0;
}

void TGLICO_LoadFonts() {
    if (loaded) return;
    loaded = true;
    int n = 0;
    for (int f = 0; f < NUM_ICON_FILES; f++) {
        char path[24];
        icon_file(path, sizeof(path), f);
        uint16_t w = 0, h = 0;
        int count = LCD_ImageDimensions(path, &w, &h) ? w / ICON_W : 0;
        if (count > MAX_ICONS - n) count = MAX_ICONS - n;
        icon_counts[f] = static_cast<uint8_t>(count);
        for (int i = 0; i < count; i++, n++) LCD_LoadFont(n, path, ICON_W * i, 0, ICON_W, ICON_H);
    }
}

int get_toggle_icon_count() {
    int total = 0;
    for (uint8_t c : icon_counts) total += c;
    return total;
}

bool TGLICO_IsValid(int icon) { return icon >= 0 && icon < get_toggle_icon_count(); }

const char* TGLICO_font_cb(GuiObject*, const void* data) {
    const int icon = PAGE_DataInt(data);
    if (!TGLICO_IsValid(icon)) return "";
    // Two-byte UTF-8 of the custom-character code point of glyph icon + 4.
    const unsigned cp = LCD_CUSTOM_CHAR + GLYPH_BASE + static_cast<unsigned>(icon);
    glyph_text[0] = static_cast<char>(0xC0 | (cp >> 6));
    glyph_text[1] = static_cast<char>(0x80 | (cp & 0x3F));
    glyph_text[2] = '\0';
    return glyph_text;
}
