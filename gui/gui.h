// The retained GUI: objects, drawing and refresh, selection and buttons.
#pragma once

#include <cstdint>

void GUI_HandleButtons(uint8_t enable);
void GUI_DrawScreen();
void GUI_RefreshScreen();
