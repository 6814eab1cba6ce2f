// Feeds arbitrary bytes to the FrSky hub stream parser and decoder in two
// halves (a frame may span packets), then shows every value it may have stored.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/records.h"
#include "fuzz/telemetry_check.h"
#include "model/model_reset.h"
#include "model/telemetry.h"
#include "protocol/frsky_hub_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MODEL_Reset();
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_FRSKY);
    FrskyHubStream s;
    FrskyTelemetry t;
    const std::span<const uint8_t> all(data, size);
    FRSKY_ParseHubStream(s, t, all.first(size / 2));
    t.now_ms = 1000;
    FRSKY_ParseHubStream(s, t, all.subspan(size / 2));
    CheckTelemetryTexts();
    return 0;
}
