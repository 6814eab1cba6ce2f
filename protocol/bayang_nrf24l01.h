// The Bayang multirotor receivers' protocol (five formats, optional telemetry
// and analog auxiliary channels) through the XN297 emulation, on the
// toy-protocol skeleton. Its one entry point is Bayang_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"
