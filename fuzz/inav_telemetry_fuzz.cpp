// Feeds arbitrary acknowledgement payloads to the iNAV de-whitening and frame
// decoder, then shows every value they may have stored.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/inav_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DSM);
    std::vector<uint8_t> payload(data, data + size);
    INAV_UpdateTelemetry(payload);
    INAV_Whiten(payload);
    INAV_UpdateTelemetry(payload);
    CheckTelemetryTexts();
    return 0;
}
