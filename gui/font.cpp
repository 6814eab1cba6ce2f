// Text on the character grid: the current font, colour and position, glyph
// look-up in the font tables and printing through the display's pixel stream.
#include "gui/font.h"

#include <bit>

#include "core/utf8.h"
#include "gui/cell_glyphs.h"
#include "gui/lcd.h"

namespace {

FontDef default_font, large_font, tiny_font;

struct TextState {
    FontDef font;
    int32_t x_start, x, y;
    uint16_t color;
} cur_str;

unsigned get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
unsigned get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

int range_count(const FontDef& font) {
    int n = 0;
    while (n < FONT_MAX_RANGES - 1 && (font.range[2 * n] || font.range[2 * n + 1])) n++;
    return n;
}

// Rounds down to an even unit, also below zero.
int32_t floor_even(int32_t v) { return v & ~int32_t{1}; }

// The glyph's rows as bits, n columns (at most LCD_ROW_BITS) from column
// `from` of its first `width` columns: set bits only are visited, and
// glyphs are mostly clear.
void glyph_rows(const FontGlyph& g, int width, int height, int from, int n, uint64_t* rows) {
    for (int j = 0; j < height; j++) rows[j] = 0;
    const int end = from + n < width ? from + n : width;
    for (int i = from; i < end; i++) {
        const uint8_t* column = g.columns + i * g.bytes_per_column;
        for (int b = 0; b < g.bytes_per_column; b++)
            for (unsigned v = column[b]; v; v &= v - 1) {
                const int j = 8 * b + std::countr_zero(v);
                if (j < height) rows[j] |= uint64_t{1} << (i - from);
            }
    }
}

}  // namespace

void open_font(FontDef* font, const uint8_t* data, uint8_t index) {
    *font = FontDef{};
    font->index = index;
    font->data = data;
    font->height = data[0];
    font->zoom = static_cast<uint8_t>(font->height * 57 / 1024);
    for (int n = 0; n < FONT_MAX_RANGES - 1; n++) {
        const uint16_t first = get16(data + 1 + 4 * n), last = get16(data + 3 + 4 * n);
        if (!first && !last) break;
        font->range[2 * n] = first;
        font->range[2 * n + 1] = last;
    }
}

int font_glyph_index(const FontDef& font, uint32_t c) {
    int counted = 0;
    for (int n = 0; n < range_count(font); n++) {
        const uint32_t first = font.range[2 * n], last = font.range[2 * n + 1];
        if (last < first) continue;
        if (c >= first && c <= last) return counted + static_cast<int>(c - first);
        counted += static_cast<int>(last - first + 1);
    }
    return 0;
}

FontGlyph font_glyph(const FontDef& font, uint32_t c) {
    FontGlyph g{nullptr, 0, (font.height + 7) / 8};
    if (!font.data || !g.bytes_per_column) return g;
    const uint8_t* offsets = font.data + 1 + 4 * (range_count(font) + 1);
    const int index = font_glyph_index(font, c);
    const unsigned start = get24(offsets + 3 * index), end = get24(offsets + 3 * (index + 1));
    if (end <= start) return g;
    g.columns = font.data + start;
    g.width = static_cast<int>((end - start) / g.bytes_per_column);
    return g;
}

void _lcd_init() {
    open_font(&tiny_font, tw8816_fon, FONT_TINY);
    open_font(&default_font, tw8816_2_fon, FONT_DEFAULT);
    open_font(&large_font, tw8816_3_fon, FONT_LARGE);
    cur_str = TextState{};
    cur_str.font = default_font;
    cur_str.color = 0xFFFF;
    LCD_DefineCellGlyphs();
}

uint8_t LCD_SetFont(unsigned int idx) {
    const uint8_t previous = cur_str.font.index;
    cur_str.font = idx == FONT_TINY ? tiny_font : idx == FONT_LARGE ? large_font : default_font;
    return previous;
}

uint8_t LCD_GetFont() { return cur_str.font.index; }

// This transmitter has only the built-in fonts: every theme font name is the default one.
unsigned FONT_GetFromString(const char*) { return FONT_DEFAULT; }

void LCD_SetFontColor(uint16_t color) { cur_str.color = color; }

void LCD_SetXY(int x, int y) {
    cur_str.x_start = cur_str.x = x;
    cur_str.y = y;
}

void LCD_PrintCharXY(int x, int y, uint32_t code) {
    const int zoom = cur_str.font.zoom;
    if (!zoom) return;
    const uint32_t c = TW8816_map_char(code);
    if (c >= LCD_CUSTOM_CHAR) {
        LCD_DrawCustomChar(x, y, c & 0xFF, zoom);
        return;
    }
    FONT_PrintCodeXY(x, y, c);
}

void FONT_PrintCodeXY(int x, int y, uint32_t c) {
    const int zoom = cur_str.font.zoom;
    if (!zoom) return;
    const FontGlyph g = font_glyph(cur_str.font, c);
    if (!g.width) return;
    // Text sits on the controller's two-unit grid. A large (three-unit)
    // character stays where it is put: on that grid every other one would
    // cover a third of its neighbour.
    if (zoom != 3) {
        x = floor_even(x);
        y = floor_even(y);
    }
    constexpr int FB_W = LCD_WIDTH * LCD_UNIT_W, FB_H = LCD_HEIGHT * LCD_UNIT_H;
    const int cell_w = LCD_UNIT_W * zoom, cell_h = LCD_UNIT_H * zoom;
    const int px = LCD_UNIT_W * x, py = LCD_UNIT_H * y;
    const int x0 = px < 0 ? 0 : px, y0 = py < 0 ? 0 : py;
    const int x1 = px + cell_w - 1, y1 = py + cell_h - 1;
    if (x1 < 0 || y1 < 0 || x0 >= FB_W || y0 >= FB_H) return;

    LCD_DrawStart(x0, y0, x1, y1, DRAW_NWSE);
    // Each row of the cell in one call: cleared and the glyph's pixels lit
    // together, what clearing the cell and then lighting pixel after pixel gives.
    const int width = g.width < cell_w ? g.width : cell_w;
    const int height = cur_str.font.height < cell_h ? cur_str.font.height : cell_h;
    constexpr int CHUNK = static_cast<int>(LCD_ROW_BITS);
    uint64_t rows[256];  // a font's height is one byte
    for (int i = x0 - px; i < cell_w && px + i < FB_W; i += CHUNK) {
        const int n = cell_w - i < CHUNK ? cell_w - i : CHUNK;
        glyph_rows(g, width, height, i, n, rows);
        for (int j = y0 - py; j < cell_h && py + j < FB_H; j++)
            LCD_DrawRow(static_cast<unsigned>(px + i), static_cast<unsigned>(py + j),
                        static_cast<unsigned>(n), j < height ? rows[j] : 0, cur_str.color);
    }
    LCD_DrawStop();
    LCD_MarkCell(x, y, zoom, c);
}

void LCD_PrintChar(uint32_t code) {
    if (code == '\n') {
        cur_str.x = cur_str.x_start;
        cur_str.y += cur_str.font.zoom;
        return;
    }
    LCD_PrintCharXY(cur_str.x, cur_str.y, code);
    cur_str.x += cur_str.font.zoom;
}

void LCD_PrintString(const char* text) {
    if (!text) return;
    while (*text) {
        uint32_t c;
        text = utf8_to_u32(text, &c);
        if (!text) break;
        LCD_PrintChar(c);
    }
}

void LCD_PrintStringXY(int x, int y, const char* text) {
    LCD_SetXY(x, y);
    LCD_PrintString(text);
}

void LCD_GetCharDimensions(uint32_t, uint16_t* width, uint16_t* height) {
    *width = *height = cur_str.font.zoom;
}

uint16_t LCD_GetStringDimensions(const char* text, uint16_t* width, uint16_t* height) {
    unsigned longest = 0, line = 0, lines = 1;
    while (text && *text) {
        uint32_t c;
        text = utf8_to_u32(text, &c);
        if (!text) break;
        if (c == '\n') {
            lines++;
            line = 0;
        } else if (++line > longest) {
            longest = line;
        }
    }
    *width = static_cast<uint16_t>(longest * cur_str.font.zoom);
    *height = static_cast<uint16_t>(lines * cur_str.font.zoom);
    return *width;
}
