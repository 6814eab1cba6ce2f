// Feeds arbitrary receiver answers to the Bayang answer decoder, then shows
// every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/bayang_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DSM);
    // Mostly answers of the one valid size, with the sum made right half
    // the time, so the decoding itself is reached.
    uint8_t answer[BAYANG_ANSWER_SIZE] = {};
    if (size >= 1 && (data[0] & 1)) {
        memcpy(answer, data + 1, size - 1 < sizeof answer ? size - 1 : sizeof answer);
        answer[0] = BAYANG_ANSWER_TYPE;
        uint8_t sum = 0;
        for (int i = 0; i < 14; i++) sum = static_cast<uint8_t>(sum + answer[i]);
        answer[14] = sum;
        BAYANG_ParseTelemetry(answer);
    } else {
        BAYANG_ParseTelemetry(std::span<const uint8_t>(data, size));
    }
    CheckTelemetryTexts();
    return 0;
}
