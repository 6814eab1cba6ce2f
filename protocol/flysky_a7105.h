// FlySky's older one-way receivers (and the WLToys variants built on them) on
// the A7105. Its one entry point is FLYSKY_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"

// Option numbers of the Flysky table (Model.protocol_opts).
enum FlyskyOption : int {
    FLYSKY_OPT_WLTOYS = 0,     // "Off", "V9x9", "V6x6", "V912", "CX20"
    FLYSKY_OPT_FREQ_TUNE = 1,  // -300..300
};
enum FlyskyWltoys : int16_t {
    WLTOYS_OFF = 0,
    WLTOYS_V9X9 = 1,
    WLTOYS_V6X6 = 2,
    WLTOYS_V912 = 3,
    WLTOYS_CX20 = 4
};
