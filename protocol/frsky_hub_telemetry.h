// The FrSky hub telemetry stream: frames of 0x5E, a data id (0-0x3F) and a
// 16-bit value low byte first, with 0x5D escaping (the next byte XOR 0x60),
// and the decoder of its values. S.Port also carries hub values (data ids
// below 256) and hands them to the same decoder.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/frsky_telemetry.h"

// Parser state: 0 idle, 1 expecting the id, 2 the low byte, 3 the high byte,
// 4 complete; HUB_ESCAPE added while an escape is pending.
struct FrskyHubStream {
    uint8_t state = 0;
    uint8_t id = 0, low = 0, high = 0;
};
constexpr uint8_t FRSKY_HUB_START = 0x5E;
constexpr uint8_t FRSKY_HUB_ESCAPE = 0x5D;
constexpr uint8_t FRSKY_HUB_ESCAPED = 0x80;

// One hub value; ids above 59 are ignored.
void FRSKY_ProcessHubPacket(FrskyTelemetry& t, uint8_t id, uint16_t v);
// One byte of the stream. A frame is decoded when the 0x5E after it arrives;
// a frame with more or fewer than three bytes is dropped, and the parser
// starts again at the next 0x5E.
void FRSKY_ParseHubByte(FrskyHubStream& s, FrskyTelemetry& t, uint8_t b);
void FRSKY_ParseHubStream(FrskyHubStream& s, FrskyTelemetry& t, std::span<const uint8_t> bytes);
