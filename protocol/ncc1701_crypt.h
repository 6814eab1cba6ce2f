// The NCC1701 receivers' packet protection: a fixed whitening sequence over
// the payload and a CRC-16 with a final XOR of its own each way. Answers are
// checked and decoded here, apart from the chip, so a buffer can be fed in.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t NCC1701_PACKET_SIZE = 16;
constexpr uint8_t NCC1701_ANSWER_SIZE = 13;

// Whitens bytes 0-13 of a packet in place and closes it with the CRC in
// bytes 14-15 (high byte first).
void NCC1701_CryptPacket(std::span<uint8_t, NCC1701_PACKET_SIZE> packet);

// Checks a received answer (bytes 0-10 whitened data, 11-12 the CRC) and
// de-whitens bytes 0-10 in place. An answer shorter than 13 bytes, or whose
// CRC does not match, is invalid (its bytes are then left as they were).
bool NCC1701_DecryptAnswer(std::span<uint8_t> answer);

// Telemetry from a decoded answer: the signal value 100 while byte 6 is 0,
// else 0. Answers shorter than 7 bytes change nothing.
void NCC1701_UpdateTelemetry(std::span<const uint8_t> answer);
