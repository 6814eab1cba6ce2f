// Button events: press, long press, repeat and release, offered to a chain of
// handlers.
#pragma once

void BUTTON_Handler();
