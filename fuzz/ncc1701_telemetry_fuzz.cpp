// Feeds arbitrary receiver answers to the NCC1701 answer check and telemetry,
// then shows every value they may have stored.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/ncc1701_crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    std::vector<uint8_t> answer(data, data + size);
    if (NCC1701_DecryptAnswer(answer)) NCC1701_UpdateTelemetry(answer);
    // The telemetry step alone takes any bytes too.
    NCC1701_UpdateTelemetry(std::span<const uint8_t>(data, size));
    CheckTelemetryTexts();
    return 0;
}
