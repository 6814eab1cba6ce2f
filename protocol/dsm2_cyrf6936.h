// The DSM2 and DSMX receivers' protocol on the CYRF6936; Model.protocol says
// which. Its one entry point is DSM2_Cmds (protocol/interface.h).
#pragma once

#include <cstdint>
#include <span>

#include "protocol/interface.h"

constexpr int DSM_PACKET_SIZE = 16;

// Decodes one received telemetry packet into `Telemetry`. Only a whole
// packet is decoded; answers false for a short packet or an unknown type.
// `flog_filter`: drop flight-log packets whose counters jump implausibly.
bool DSM_ParseTelemetry(std::span<const uint8_t> packet, bool flog_filter);

// Forgets the GPS altitude high byte remembered from the last 0x17 packet
// (done on every start).
void DSM_ResetTelemetry();
