// Feeds arbitrary receiver packets to the DSM telemetry decoder (with and
// without the flight-log filter), then shows every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/dsm_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DSM);
    DSM_ResetTelemetry();
    // Back-to-back packets, as a receiver would send them.
    const bool filter = size && (data[0] & 1);
    for (size_t at = 0; at < size; at += DSM_PACKET_SIZE)
        DSM_ParseTelemetry(
            std::span<const uint8_t>(data + at, size - at < DSM_PACKET_SIZE ? size - at : DSM_PACKET_SIZE),
            filter);
    CheckTelemetryTexts();
    return 0;
}
