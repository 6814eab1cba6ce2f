// Feeds arbitrary receiver answers to the AFHDS-2A sensor decoder, then shows
// every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/afhds2a_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    AFHDS2A_ParseTelemetry(std::span<const uint8_t>(data, size));
    CheckTelemetryTexts();
    return 0;
}
