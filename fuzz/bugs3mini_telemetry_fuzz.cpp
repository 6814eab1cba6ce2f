// Feeds arbitrary receiver answers to the Bugs3Mini telemetry decoder in both
// formats, then shows every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/bugs3mini_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    const std::span<const uint8_t> answer(data, size);
    BUGS3MINI_UpdateTelemetry(answer, Bugs3MiniFormat::Mini);
    BUGS3MINI_UpdateTelemetry(answer, Bugs3MiniFormat::H3);
    CheckTelemetryTexts();
    return 0;
}
