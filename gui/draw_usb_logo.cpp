// The USB screen: the product name centred on the display.
#include "core/translate.h"
#include "gui/lcd.h"

void LCD_DrawUSBLogo(int lcd_width, int lcd_height) {
    LCD_SetFont(FONT_LARGE);
    LCD_SetFontColor(0xFFFF);
    const char* text = _tr("Volantrix\n   USB");
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    LCD_PrintStringXY((lcd_width - w) / 2, lcd_height / 2 - 1, text);
}
