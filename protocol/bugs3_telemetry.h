// The Bugs3 receivers' answers: signal strength and a battery state, stored
// as FrSky-kind values.
#pragma once

#include <cstdint>
#include <span>

constexpr size_t BUGS3_ANSWER_SIZE = 16;

// A 16-byte answer sets the signal strength from byte 3 and Volt1 to 8.40 V
// when byte 10 is 0xFF, else 6.00 V. Answers true when stored; any other
// length is ignored.
bool BUGS3_ParseTelemetry(std::span<const uint8_t> answer);
