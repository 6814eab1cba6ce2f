// Decoding of the sensor lists in AFHDS-2A receiver answers into FrSky-kind
// telemetry values.
#pragma once

#include <cstdint>
#include <span>

// Answer types that carry telemetry.
constexpr uint8_t AFHDS2A_TELEM_FIXED = 0xAA;     // entries of 4 (or 6) bytes
constexpr uint8_t AFHDS2A_TELEM_VARIABLE = 0xAC;  // entries with their own length

// Decodes one received answer (byte 0 its type, sensor entries from byte 9).
// Bytes beyond `answer` read as 0 and an entry running past its end ends the
// list, so short or garbage answers are harmless.
void AFHDS2A_ParseTelemetry(std::span<const uint8_t> answer);
