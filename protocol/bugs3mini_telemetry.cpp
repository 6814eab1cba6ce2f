#include "protocol/bugs3mini_telemetry.h"

#include "model/telemetry.h"
#include "protocol/checksum.h"

namespace {
// Volt1 in hundredths from the battery bits of byte 11; the two models
// report them differently.
int32_t battery(uint8_t bits, Bugs3MiniFormat format) {
    if (format == Bugs3MiniFormat::H3) return (bits & 0x40) ? 710 : (bits & 0x80) ? 640 : 840;
    return (bits & 0x80) ? 840 : (bits & 0x40) ? 710 : 640;
}
}  // namespace

bool BUGS3MINI_UpdateTelemetry(std::span<const uint8_t> answer, Bugs3MiniFormat format) {
    if (answer.size() < BUGS3MINI_ANSWER_SIZE) return false;
    if (answer[0] != PROTO_Sum8(answer.subspan(1, 11), 0x6D)) return false;
    Telemetry.value[TELEM_FRSKY_RSSI] = answer[3];
    Telemetry.value[TELEM_FRSKY_VOLT1] = battery(answer[11], format);
    TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
    TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
    return true;
}
