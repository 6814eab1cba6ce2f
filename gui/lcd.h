// The display as the firmware sees it: a character-cell video display of
// 66 x 26 units (one unit is 12 x 18 frame-buffer pixels), text in three
// built-in fonts, custom characters, and a 72 x 72-pixel canvas that becomes
// a block of custom characters when it is closed.
//
// The display controller half (pixel stream, custom-character RAM, canvas,
// character mapping) is the hardware layer, hal/display.h. Fonts, text
// and the canvas graphics are firmware (gui/).
#pragma once

#include <cstdint>
#include <cstdio>

#include "hal/display.h"

// ---- fonts and text (firmware) -------------------------------------------
enum { FONT_DEFAULT = 1, FONT_LARGE = 2, FONT_TINY = 3 };

void _lcd_init();                       // sets up the built-in fonts; called after LCD_Init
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
// Images are read once and kept until this (called when a page's objects go).
void LCD_ForgetImages();
bool LCD_ImageIsTransparent();
// Defines custom character n + 4 from the w x h (8 x 11) window at (xoff, yoff)
// of an icon sheet, framed by a one-pixel border.
void LCD_LoadFont(int n, const char* path, int xoff, int yoff, int w = 8, int h = 11);
