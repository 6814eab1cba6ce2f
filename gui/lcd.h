// The display as the firmware sees it: a character-cell video display of
// 66 x 26 units (one unit is 12 x 18 frame-buffer pixels), text in three
// built-in fonts, custom characters, and a 72 x 72-pixel canvas that becomes
// a block of custom characters when it is closed.
//
// The display controller half (pixel stream, custom-character RAM, canvas,
// character mapping) is the hardware layer: the emulator implements it.
// Fonts, text and the canvas graphics are firmware (gui/).
#pragma once

#include <cstdint>
#include <cstdio>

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

// ---- display controller (hardware layer) ---------------------------------
// Per platform: brings the display up (zeroed, black until the first clear)
// and ends with _lcd_init().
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

// ---- fonts and text (firmware) -------------------------------------------
enum { FONT_DEFAULT = 1, FONT_LARGE = 2, FONT_TINY = 3 };

void _lcd_init();                       // sets up the built-in fonts; called at the end of LCD_Init
uint8_t LCD_SetFont(unsigned int idx);  // returns the previous font number
uint8_t LCD_GetFont();
unsigned FONT_GetFromString(const char* name);
void LCD_SetFontColor(uint16_t color);
void LCD_SetXY(int x, int y);
void LCD_PrintChar(uint32_t code);
void LCD_PrintCharXY(int x, int y, uint32_t code);
void LCD_PrintString(const char* text);
void LCD_PrintStringXY(int x, int y, const char* text);
void LCD_GetCharDimensions(uint32_t code, uint16_t* width, uint16_t* height);
uint16_t LCD_GetStringDimensions(const char* text, uint16_t* width, uint16_t* height);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);

// ---- canvas graphics (firmware); coordinates are canvas pixels -------------
void LCD_DrawFastHLine(int x, int y, int w, unsigned color);
void LCD_DrawFastVLine(int x, int y, int h, unsigned color);
void LCD_DrawDashedHLine(int x, int y, int w, int dash, unsigned color);
void LCD_DrawDashedVLine(int x, int y, int h, int dash, unsigned color);
void LCD_DrawLine(int x0, int y0, int x1, int y1, unsigned color);
void LCD_DrawRect(int x, int y, int w, int h, unsigned color);
// With a canvas open: canvas pixels. Without: blanks the text cells of the
// unit box (x, y, w, h) in the current font.
void LCD_FillRect(int x, int y, int w, int h, unsigned color);
void LCD_DrawRoundRect(int x, int y, int w, int h, int r, unsigned color);
void LCD_FillRoundRect(int x, int y, int w, int h, int r, unsigned color);
void LCD_DrawCircle(int x0, int y0, int r, unsigned color);
void LCD_FillCircle(int x0, int y0, int r, unsigned color);
void LCD_DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned color);
void LCD_FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned color);
// Run-length pixels from the canvas cursor: (byte & 0x7F) pixels each, lit when bit 7 is set.
void LCD_DrawRLE(const uint8_t* data, int len, unsigned color);

// ---- images: binary PBM ("P4") files, white pixels lit ---------------------
int image_read_header(FILE* file, uint16_t* w, uint16_t* h, uint32_t* fg, uint32_t* bg);
int LCD_ImageDimensions(const char* path, uint16_t* w, uint16_t* h);
// The w x h window at (xoff, yoff) of the image, drawn at canvas (x, y);
// w or h below 0: the image's own width or height.
void LCD_DrawWindowedImageFromFile(int x, int y, const char* path, int w, int h, int xoff, int yoff);
void LCD_DrawImageFromFile(int x, int y, const char* path);
bool LCD_ImageIsTransparent();
// Defines custom character n + 4 from the w x h (8 x 11) window at (xoff, yoff)
// of an icon sheet, framed by a one-pixel border.
void LCD_LoadFont(int n, const char* path, int xoff, int yoff, int w = 8, int h = 11);
