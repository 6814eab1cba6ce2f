// What the window's input read-outs do when given a value: a typed
// percentage or turns of the mouse wheel. Pure, so it is tested headless;
// the read-out boxes hand the text and the wheel turns in.
#pragma once

#include <cstdint>

// Reads a percentage as typed: "50", "-12.5", "+7,25 %", blanks around it.
// The result is on the -10000..10000 scale (hundredths of a percent,
// rounded; beyond +-100 % it stops at the end). False when the text is
// not a number.
bool READOUT_ParsePercent(const char* text, int32_t& value);

// Sets input n (1..22) as near to `value` as the control allows. A stick
// or knob (1..8) takes it as is; a switch position's read-out (9..22) makes
// that position the switch's own when the value is above 0, and when it is
// 0 or below moves the switch off it, to the neighbouring position (for
// the middle one, position 0).
void READOUT_SetInput(int n, int32_t value);

// The mouse wheel over input n's read-out, `notches` up (+) or down (-):
// a stick or knob moves 1 % a notch, 10 % with Shift; a switch position's
// read-out turned up takes that position, turned down leaves it.
void READOUT_Wheel(int n, int notches, bool shift);
