// The channel-limit values that both the limits editor and the standard-mode
// screens step and show. Each steps `limit` by `dir` (0 only shows it) and
// returns the text; *changed (when given) tells whether the value moved.
#pragma once

#include "core/records.h"

// "Normal" / "Reversed": stepping right sets, left clears the reverse bit.
const char* LIMITFIELD_Reverse(Limit& limit, int dir, bool* changed);
// "Off" while fail-safe is off (the value is kept), else -125 ... 125.
const char* LIMITFIELD_Failsafe(Limit& limit, int dir, bool* changed);
void LIMITFIELD_ToggleFailsafe(Limit& limit);
// Tenths of a percent, -500 ... 500, shown "-1.5".
const char* LIMITFIELD_Subtrim(Limit& limit, int dir, bool* changed);
