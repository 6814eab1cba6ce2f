/*
 * Display calls without output; LCD_SetFont returns 0 whatever font is asked for.
 */
#include "gui/lcd.h"
void LCD_Clear(unsigned int) {}
void LCD_DrawUSBLogo(int, int) {}
uint8_t LCD_SetFont(unsigned int) { return 0; }
void LCD_SetFontColor(uint16_t) {}
