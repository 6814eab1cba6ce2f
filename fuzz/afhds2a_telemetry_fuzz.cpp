// Feeds arbitrary receiver answers to the AFHDS-2A sensor decoder, then shows
// every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "model/telemetry.h"
#include "protocol/afhds2a_telemetry.h"

// Translation is not under test here.
const char* _tr(const char* text) { return text; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(&Telemetry, 0, sizeof Telemetry);
    TELEMETRY_SetType(TELEM_FRSKY);
    AFHDS2A_ParseTelemetry(std::span<const uint8_t>(data, size));
    char buf[TELEM_STR_SIZE + 1];
    for (unsigned n = 0; n <= TELEM_GPS_LAST; n++) {
        buf[TELEM_STR_SIZE] = 'X';
        TELEMETRY_GetValueStr(buf, n);
        if (strlen(buf) >= TELEM_STR_SIZE || buf[TELEM_STR_SIZE] != 'X') __builtin_trap();
    }
    return 0;
}
