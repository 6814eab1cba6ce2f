// Feeds arbitrary receiver packets to the Bugs3 answer decoder, then
// shows every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/bugs3_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    BUGS3_ParseTelemetry(std::span<const uint8_t>(data, size));
    CheckTelemetryTexts();
    return 0;
}
