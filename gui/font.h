// The built-in fonts and the text state behind LCD_SetFont / LCD_Print*.
#pragma once

#include <cstddef>
#include <cstdint>

// The font tables (format in font_build.h): tiny (height 18), default (36)
// and large (54) frame-buffer pixels, all covering OSD codes 0..201.
extern const uint8_t* const tw8816_fon;
extern const uint8_t* const tw8816_2_fon;
extern const uint8_t* const tw8816_3_fon;
extern const size_t tw8816_fon_size;
extern const size_t tw8816_2_fon_size;
extern const size_t tw8816_3_fon_size;

inline constexpr int FONT_MAX_RANGES = 21;  // range pairs kept, terminator included

struct FontDef {
    uint8_t index;   // font number 1..3
    uint8_t height;  // glyph height in frame-buffer pixels
    uint8_t zoom;    // cell size in units
    const uint8_t* data;
    uint16_t range[2 * FONT_MAX_RANGES];  // (first, last) pairs, ended by (0, 0)
};

struct FontGlyph {
    const uint8_t* columns;  // column after column, bytes_per_column each
    int width;               // in columns; 0: nothing to draw
    int bytes_per_column;
};

// Reads a table's header into `font`. Keeps at most FONT_MAX_RANGES - 1 ranges.
void open_font(FontDef* font, const uint8_t* data, uint8_t index);
// Glyph number of OSD code c: its place among all the codes of the ranges;
// 0 for a code in no range.
int font_glyph_index(const FontDef& font, uint32_t c);
FontGlyph font_glyph(const FontDef& font, uint32_t c);
// Prints OSD code c (below 0x300) in the current font and colour at unit
// (x, y): what LCD_PrintCharXY does once the code point is mapped.
void FONT_PrintCodeXY(int x, int y, uint32_t c);
