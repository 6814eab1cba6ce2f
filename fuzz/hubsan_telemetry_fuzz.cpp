// Feeds arbitrary receiver packets to the Hubsan battery-report decoder, then
// shows every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/hubsan_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DEVO);
    HUBSAN_ParseTelemetry(std::span<const uint8_t>(data, size));
    CheckTelemetryTexts();
    return 0;
}
