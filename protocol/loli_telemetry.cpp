/*
 * Turns a received LOLI packet into three telemetry values, storing them all before it marks any
 * as updated.
 */
#include "protocol/loli_telemetry.h"

#include "model/telemetry.h"

void LOLI_UpdateTelemetry(std::span<const uint8_t> packet) {
    if (packet.size() < 5) return;
    Telemetry.value[TELEM_FRSKY_RSSI] = packet[0] * 2;
    // Bytes 0x01 and 0x2C make 300.
    Telemetry.value[TELEM_FRSKY_VOLT1] = packet[1] << 8 | packet[2];
    Telemetry.value[TELEM_FRSKY_VOLT2] = packet[3] << 8 | packet[4];
    for (int v : {TELEM_FRSKY_RSSI, TELEM_FRSKY_VOLT1, TELEM_FRSKY_VOLT2}) TELEMETRY_SetUpdated(v);
}
