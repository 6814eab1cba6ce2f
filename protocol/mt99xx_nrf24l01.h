// The MT99XX family of small quadcopters (five receiver formats) through the
// XN297 emulation, on the toy-protocol skeleton. Its one entry point is
// MT99XX_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"
