// The DSM receivers' telemetry packets: one 16-byte packet a type, decoded
// into `Telemetry`. Takes bytes, so tests and the fuzz target feed buffers.
#pragma once

#include <cstdint>
#include <span>

constexpr int DSM_PACKET_SIZE = 16;

// Decodes one received telemetry packet into `Telemetry`. Only a whole
// packet is decoded; answers false for a short packet or an unknown type.
// `flog_filter`: drop flight-log packets whose counters jump implausibly.
bool DSM_ParseTelemetry(std::span<const uint8_t> packet, bool flog_filter);

// Forgets the GPS altitude high byte remembered from the last 0x17 packet
// (done on every start).
void DSM_ResetTelemetry();
