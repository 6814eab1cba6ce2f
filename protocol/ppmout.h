// PPM output: the channels as a pulse train on the trainer port.
#pragma once

#include <cstdint>

#include "protocol/interface.h"

// Option numbers of the PPM option table.
enum PpmOption : int { PPM_CENTER_PW = 0, PPM_DELTA_PW, PPM_NOTCH_PW, PPM_FRAME_SIZE };

// The pulse widths (µs) last handed to the pulse output, 0-terminated.
const volatile uint16_t* PPMOUT_Pulses();
