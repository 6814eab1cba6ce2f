// Graphics in character cells: a fixed set of custom characters (a full
// cell, cells filled partly from the bottom or from the left, a scrollbar's
// track) for bars and scrollbars, which draw outside any canvas. Each is one
// unit (12 x 18 pixels) and may sit on any unit, odd ones included.
#pragma once

#include <cstdint>

// The custom characters from here to 255 are these glyphs; icons stay below.
inline constexpr unsigned CELL_GLYPH_FIRST = 224;
inline constexpr int CELL_PIXELS_W = 12;
inline constexpr int CELL_PIXELS_H = 18;

enum class TrackPart : uint8_t { Top, Middle, Bottom };

// Defines the glyphs in the display's custom-character RAM (at start-up).
void LCD_DefineCellGlyphs();
unsigned CELL_Full();
unsigned CELL_FromBottom(int rows);   // the lowest `rows` pixel rows lit (1-17)
unsigned CELL_FromLeft(int columns);  // the leftmost `columns` pixel columns lit (1-11)
unsigned CELL_Track(TrackPart part);  // a scrollbar's outline: its sides, and its end
// Shows glyph `glyph` in the unit cell (x, y).
void LCD_DrawCell(int x, int y, unsigned glyph);
// Blanks the unit cell (x, y): text cannot, off the two-unit text grid.
void LCD_ClearCell(int x, int y);
