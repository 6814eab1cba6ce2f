// Every telemetry text for arbitrary stored values, kinds and unit settings:
// nothing may overrun the caller's buffer or overflow on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/records.h"
#include "core/system_reset.h"
#include "model/telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    SYSTEM_Reset();  // no translation loaded
    TELEMETRY_Reset();
    TELEMETRY_SetType(data[0] % 4);
    Transmitter.telem = data[1];
    data += 2;
    size -= 2;
    size_t n = size < sizeof(Telemetry) ? size : sizeof(Telemetry);
    memcpy(&Telemetry, data, n);
    Telemetry.kind &= 3;
    char buf[TELEM_STR_SIZE + 1];
    for (unsigned id = 0; id <= 70; id++) {
        buf[TELEM_STR_SIZE] = 'X';
        TELEMETRY_GetValueStr(buf, id);
        if (strlen(buf) >= TELEM_STR_SIZE || buf[TELEM_STR_SIZE] != 'X') abort();
        TELEMETRY_Name(buf, id);
        if (strlen(buf) >= TELEM_STR_SIZE) abort();
        TELEMETRY_ShortName(buf, id);
        if (strlen(buf) >= TELEM_STR_SIZE) abort();
        int32_t v = 0;
        if (size >= 4) memcpy(&v, data + (id % (size - 3)), 4);
        TELEMETRY_GetValueStrByValue(buf, id, v);
        if (strlen(buf) >= TELEM_STR_SIZE) abort();
        TELEMETRY_GetMinValue(id);
        TELEMETRY_GetMaxValue(id);
    }
    return 0;
}
