// The display controller: a character-cell video display of 66 x 26 units
// (one unit is 12 x 18 frame-buffer pixels), custom-character RAM, a
// 72 x 72-pixel canvas that becomes a block of custom characters when it is
// closed, and the mapping of code points to character codes.
// Part of the hardware layer: each platform implements it; fonts, text and
// the canvas graphics over it are firmware (gui/lcd.h).
#pragma once

#include <cstdint>

// ---- geometry -------------------------------------------------------------
inline constexpr int LCD_WIDTH = 66;    // units across
inline constexpr int LCD_HEIGHT = 26;   // units down
inline constexpr int LCD_UNIT_W = 12;   // frame-buffer pixels per unit, across
inline constexpr int LCD_UNIT_H = 18;   // and down
inline constexpr int LCD_CANVAS = 72;   // canvas pixels each way
inline constexpr int LCD_GLYPH_W = 12;  // a custom character's pixels
inline constexpr int LCD_GLYPH_H = 18;
inline constexpr int LCD_GLYPH_BYTES = 27;
inline constexpr uint32_t LCD_CUSTOM_CHAR = 0x300;  // mapped codes from here on are custom characters

// Pixel-stream directions of LCD_DrawStart / LCD_DrawMappedStart.
enum { DRAW_NWSE = 0, DRAW_SWNE = 1 };

// ---- display controller ---------------------------------
// Per platform: brings the display up (zeroed, black until the first clear).
// The fonts over it are the firmware's: start-up calls _lcd_init() next.
void LCD_Init();

// Pixel stream over the frame buffer. Bounds are inclusive; dir DRAW_SWNE
// fills from the bottom row up.
void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir);
void LCD_DrawPixel(unsigned color);  // non-zero: lit
void LCD_DrawPixelXY(unsigned x, unsigned y, unsigned color);
void LCD_DrawStop();
// Runs of a row in one call, for the text printer and the fills: the pixels
// the stream would write there, clipped to the frame buffer, drawn between
// LCD_DrawStart and LCD_DrawStop. They leave the stream's cursor where it is.
inline constexpr unsigned LCD_ROW_BITS = 64;  // pixels one LCD_DrawRow takes at most
// w pixels of row y from x, all lit (non-zero colour) or all background.
void LCD_DrawSpan(unsigned x, unsigned y, unsigned w, unsigned color);
// w pixels of row y from x (w at most LCD_ROW_BITS): pixel x + i is lit when
// bit i of `bits` is set and the colour is non-zero, background otherwise.
void LCD_DrawRow(unsigned x, unsigned y, unsigned w, uint64_t bits, unsigned color);
void LCD_Clear(unsigned int color);  // whole screen to the background (the argument is not used)
void LCD_ForceUpdate();              // shows what was drawn since the last update

// The character in the size x size units at (x, y) is now OSD code `code`;
// the text printer calls it for every glyph so the screen can be read back
// as text.
void LCD_MarkCell(int x, int y, int size, unsigned code);
// Paints custom character n (0..255) as a size x size-unit cell at unit (x, y).
void LCD_DrawCustomChar(int x, int y, unsigned n, unsigned size);

// Unicode code point -> OSD character code; 0x300 and above are custom characters.
uint32_t TW8816_map_char(uint32_t code_point);

// The canvas: drawing goes into it while it is open and appears only when it
// is closed (LCD_SetMappedWindow(0)). Canvas numbers above 3 define custom
// character n from the canvas's first 12 x 18 pixels instead.
void LCD_CreateMappedWindow(unsigned n, int x, int y, int w, int h);
void LCD_SetMappedWindow(unsigned n);
void LCD_UnmapWindow();
unsigned LCD_GetMappedWindow();
void LCD_DrawMappedStart(int x0, int y0, int x1, int y1, int dir);
void LCD_DrawMappedPixel(unsigned color);  // colour 0 leaves the canvas as it is
void LCD_DrawMappedPixelXY(int x, int y, unsigned color);
// What w calls LCD_DrawMappedPixelXY(x + i, y, color) draw, cursor included.
void LCD_DrawMappedSpan(int x, int y, int w, unsigned color);
