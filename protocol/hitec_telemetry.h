// Decoding of the Hitec receivers' telemetry answers into FrSky-kind values
// and the GPS fields.
#pragma once

#include <cstdint>
#include <span>

// A telemetry answer is 15 bytes: byte 5 the frame type, bytes 6-11 its
// data, byte 13 the signal strength, byte 14 the link quality (bit 7 the
// chip's CRC flag).
constexpr size_t HITEC_TELEM_LEN = 15;

// Decodes one answer. A shorter one is ignored; bytes past the 15th are not
// read; an unknown frame type still gives the signal values.
void HITEC_ParseTelemetry(std::span<const uint8_t> pkt);
