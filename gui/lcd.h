// Placeholder until the display module lands.
#pragma once
#include <cstdint>
void LCD_Init();
void LCD_Clear(unsigned int color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
uint8_t LCD_SetFont(unsigned int idx);
void LCD_SetFontColor(uint16_t color);
