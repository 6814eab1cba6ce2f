// Shared between the files of the mixer module only.
#pragma once

#include <cstdint>

constexpr int32_t MIXER_VALUE_MAX = 32767;
constexpr int32_t MIXER_VALUE_MIN = -32768;

// Value of source `src` in `values` (raw) as a switch sees it: low 7 bits
// select, bit 7 negates; numbers beyond the last source read 0.
int32_t mixer_switch_value(const int32_t* values, unsigned src);
// Trim value applied to source `src` (the first trim on it), else 0.
int32_t mixer_get_trim(unsigned src);
// A 100 ms tone at the transmitter's volume.
void mixer_tone(unsigned frequency);
// Forgets the trim tone timing (MIXER_Init).
void mixer_trim_init();
