// The display theme reader (media/config.ini) over the record of core/theme.h.
#pragma once

#include <cstdint>

#include "core/theme.h"

// The theme's label names, in the order of LabelDescIndex.
extern const char* const LABEL_DESC_NAMES[NUM_LABEL_DESCS];

// Zeroes Display, sets the defaults and reads media/config.ini over them.
// Returns the INI reader's result (0, the first refused line, or -1).
int CONFIG_ReadDisplay();
// Hexadecimal RGB ("ff8000", "0xff8000") as RGB565.
uint16_t get_color(const char* text);
