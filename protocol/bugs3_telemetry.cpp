/*
 * Turns a receiver answer into two telemetry values, checking the length first because bytes 3 and
 * 10 are indexed directly.
 */
#include "protocol/bugs3_telemetry.h"

#include "model/telemetry.h"

bool BUGS3_ParseTelemetry(std::span<const uint8_t> answer) {
    if (answer.size() != BUGS3_ANSWER_SIZE) return false;
    Telemetry.value[TELEM_FRSKY_RSSI] = answer[3];
    TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
    Telemetry.value[TELEM_FRSKY_VOLT1] = answer[10] == 0xFF ? 840 : 600;
    TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
    return true;
}
