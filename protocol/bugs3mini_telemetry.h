// The Bugs 3 Mini and Bugs 3H receivers' answers: signal strength and a
// battery level, FrSky-kind values. Decoded apart from the chip so a buffer
// can be fed in.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t BUGS3MINI_ANSWER_SIZE = 12;

enum class Bugs3MiniFormat : uint8_t { Mini = 0, H3 = 1 };

// Decodes one data-phase answer: byte 0 must equal 0x6D plus bytes 1-11
// (8-bit sum); answers shorter than 12 bytes or failing the check change
// nothing. Answers whether it was taken.
bool BUGS3MINI_UpdateTelemetry(std::span<const uint8_t> answer, Bugs3MiniFormat format);
