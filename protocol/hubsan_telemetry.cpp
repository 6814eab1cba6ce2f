/*
 * Checks length, type and byte sum before storing, so a rejected report leaves the last voltage
 * and its update mark untouched.
 */
#include "protocol/hubsan_telemetry.h"

#include "model/telemetry.h"
#include "protocol/checksum.h"

bool HUBSAN_ParseTelemetry(std::span<const uint8_t> packet) {
    if (packet.size() != HUBSAN_PACKET_SIZE) return false;
    if (packet[0] != 0xE1 && packet[0] != 0xE7) return false;
    if (PROTO_Sum8(packet) != 0) return false;
    Telemetry.value[TELEM_DEVO_VOLT1] = packet[13];
    TELEMETRY_SetUpdated(TELEM_DEVO_VOLT1);
    return true;
}
