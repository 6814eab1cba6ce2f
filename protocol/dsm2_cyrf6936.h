// The DSM2 and DSMX receivers' protocol on the CYRF6936; Model.protocol says
// which. Its one entry point is DSM2_Cmds (protocol/interface.h).
#pragma once

#include "protocol/dsm_telemetry.h"
#include "protocol/interface.h"

// Its telemetry decoder is protocol/dsm_telemetry.h.
