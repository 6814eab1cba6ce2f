// Feeds arbitrary received packets to the DEVO telemetry decoder.
// Input: a flag byte (bit 0 X350 coordinates, bit 1 take the identifier from
// the packet so the decoder's body is reached), 16 packet bytes, 6 identifier
// bytes, 4 bytes of the transmitter ID; missing bytes read as 0.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/telemetry_check.h"
#include "model/telemetry.h"
#include "protocol/devo_telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t in[1 + 16 + 6 + 4] = {};
    memcpy(in, data, size < sizeof in ? size : sizeof in);
    std::array<uint8_t, 16> packet;
    memcpy(packet.data(), in + 1, 16);
    const uint8_t* mfg = in + 17;
    uint32_t id;
    if (in[0] & 2)
        id = (packet[13] ^ mfg[0]) | (packet[14] ^ mfg[1]) << 8 |
             static_cast<uint32_t>(packet[15] ^ mfg[2]) << 16;
    else
        memcpy(&id, in + 23, 4);
    const auto format = (in[0] & 1) ? DevoGpsFormat::DecimalDegrees : DevoGpsFormat::DegreesMinutes;
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DEVO);
    DEVO_ParseTelemetry(DevoPacket(packet), mfg, id, format);
    CheckTelemetryTexts();
    return 0;
}
