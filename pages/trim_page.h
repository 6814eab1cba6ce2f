// The trims page (page 19) and its editor: the order and texts of a trim's
// step values.
#pragma once

#include <cstdint>

// Steps a trim's `step` in the selector's order 191, 192, 193, 194, 1 ... 190.
uint8_t TRIMPAGE_StepValue(uint8_t step, int dir, bool* changed);
// "On/Off", "Toggle", "Momentary", "3 Pos", whole percent from 100 on, else
// tenths ("0.1"). Returns `buf` (at least 12 bytes) or a constant text.
const char* TRIMPAGE_StepText(char* buf, uint8_t step);
