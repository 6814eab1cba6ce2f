// The DEVO receivers' protocol on the CYRF6936. Its one entry point is
// DEVO_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"

// The emulator build fabricates a telemetry packet at the end of every receive
// window, so the telemetry screens move without a radio. On by default; tests
// that feed received packets turn it off.
void DEVO_SetTelemetrySimulation(bool on);
