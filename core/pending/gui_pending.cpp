/*
 * Screen calls that draw nothing, and a button call that ignores its argument.
 */
#include "gui/gui.h"
void GUI_HandleButtons(uint8_t) {}
void GUI_DrawScreen() {}
void GUI_RefreshScreen() {}
