// Feeds arbitrary acknowledgement payloads to the CRTP answer decoders (log
// table items, log data, link answers), then shows every value they may have
// stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/cflie_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DSM);
    const std::span<const uint8_t> answer(data, size);
    if (static_cast<uint8_t>(CFLIE_TocItem(answer)) > 3) __builtin_trap();
    CFLIE_LogTelemetry(answer);
    CFLIE_AckTelemetry(answer);
    CheckTelemetryTexts();
    return 0;
}
