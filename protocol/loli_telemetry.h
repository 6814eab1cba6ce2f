// The LOLI receivers' telemetry packet: signal strength and two voltages,
// FrSky-kind values. Decoded apart from the chip so a buffer can be fed in.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t LOLI_PACKET_SIZE = 11;

// Byte 0 the signal strength (stored doubled), bytes 1-2 and 3-4 two 16-bit
// voltages, high byte first. A packet shorter than 5 bytes changes nothing.
void LOLI_UpdateTelemetry(std::span<const uint8_t> packet);
