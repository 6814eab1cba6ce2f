// The FrSky S.Port telemetry stream: frames start with 0x7E, 0x7D escapes
// the next byte (XOR 0x20); a frame is the sensor id, the frame type, a
// 16-bit data id and a 32-bit value, both little-endian. Data ids below 256
// carry hub values.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/frsky_telemetry.h"

constexpr uint8_t FRSKY_SPORT_START = 0x7E;
constexpr uint8_t FRSKY_SPORT_ESCAPE = 0x7D;
constexpr int FRSKY_SPORT_FRAME = 8;

struct FrskySportStream {
    enum class State : uint8_t { Idle, Start, Data, Escape };
    State state = State::Idle;
    uint8_t count = 0;
    uint8_t frame[FRSKY_SPORT_FRAME] = {};
};

// One collected frame; frame types other than 0x10 are ignored.
void FRSKY_ProcessSportPacket(FrskyTelemetry& t, std::span<const uint8_t, FRSKY_SPORT_FRAME> frame);
// One byte of the stream. A 0x7E always starts a new frame, so a frame cut
// short is dropped whole and the parser recovers at the next start.
void FRSKY_ParseSportByte(FrskySportStream& s, FrskyTelemetry& t, uint8_t b);
void FRSKY_ParseSportStream(FrskySportStream& s, FrskyTelemetry& t, std::span<const uint8_t> bytes);
