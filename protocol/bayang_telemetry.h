// Decoding of the Bayang receivers' answers into DSM-kind telemetry values.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t BAYANG_ANSWER_SIZE = 15;
constexpr uint8_t BAYANG_ANSWER_TYPE = 0x85;

// Decodes one answer: exactly BAYANG_ANSWER_SIZE bytes, byte 0 the answer
// type, byte 14 the sum of bytes 0-13. Anything else changes no value and
// answers false.
bool BAYANG_ParseTelemetry(std::span<const uint8_t> answer);
