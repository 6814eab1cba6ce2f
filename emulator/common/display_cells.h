// What a display cell shows, for reading the screen back as text (private to
// the display module).
#pragma once

#include <cstdint>

inline constexpr uint16_t CELL_EMPTY = 0xFFFF;    // nothing drawn since the clear
inline constexpr uint16_t CELL_COVERED = 0xFFFE;  // part of a character whose corner is elsewhere
inline constexpr uint16_t CELL_GRAPHIC = 0xFFFD;  // canvas, icon or custom character
// Anything else: the OSD code of the character whose top-left corner is here.

uint16_t DISPLAY_Cell(int x, int y);  // x < 66, y < 26
