// Feeds arbitrary receiver packets to the LOLI telemetry decoder, then shows
// every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/loli_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    LOLI_UpdateTelemetry(std::span<const uint8_t>(data, size));
    CheckTelemetryTexts();
    return 0;
}
