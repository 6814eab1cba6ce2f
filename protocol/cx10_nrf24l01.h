// The CX10 family of small quadcopters (eight receiver formats) through the
// XN297 emulation, on the toy-protocol skeleton. Its one entry point is
// CX10_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"
