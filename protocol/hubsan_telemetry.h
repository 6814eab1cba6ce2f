// The battery reports of the Hubsan quadcopters, stored as DEVO-kind values.
#pragma once

#include <cstdint>
#include <span>

constexpr size_t HUBSAN_PACKET_SIZE = 16;

// A packet of type 0xE1 or 0xE7 whose 16 bytes sum to 0 sets the battery
// voltage (tenths of a volt) from byte 13. Answers true when it was stored;
// any other length, type or sum is ignored.
bool HUBSAN_ParseTelemetry(std::span<const uint8_t> packet);
