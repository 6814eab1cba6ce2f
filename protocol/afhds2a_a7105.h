// FlySky's second-generation two-way receivers on the A7105. Its one entry
// point is AFHDS2A_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"

// Option numbers of the AFHDS-2A table (Model.protocol_opts).
enum Afhds2aOption : int {
    AFHDS2A_OPT_OUTPUTS = 0,    // "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS"
    AFHDS2A_OPT_SERVO_HZ = 1,   // 50..400
    AFHDS2A_OPT_LQI_OUT = 2,    // "None", "Ch5" .. "Ch14"
    AFHDS2A_OPT_FREQ_TUNE = 3,  // -300..300
    AFHDS2A_OPT_RX_ID = 4,      // receiver identifier bytes 0 (high) and 1
    AFHDS2A_OPT_RX_ID2 = 5,     // bytes 2 (high) and 3
};
