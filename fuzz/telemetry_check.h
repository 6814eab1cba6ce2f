// What every telemetry-decoder fuzz target checks after a decode: each value
// it may have stored shows without overrunning a value text.
#pragma once

#include <cstring>

#include "model/telemetry.h"

inline void CheckTelemetryTexts() {
    char buf[TELEM_STR_SIZE + 1];
    for (unsigned n = 0; n <= TELEM_GPS_LAST; n++) {
        buf[TELEM_STR_SIZE] = 'X';
        TELEMETRY_GetValueStr(buf, n);
        if (strlen(buf) >= TELEM_STR_SIZE || buf[TELEM_STR_SIZE] != 'X') __builtin_trap();
    }
}
