// The H8-3D family of small quadcopters (four receiver formats) through the
// XN297 emulation, on the toy-protocol skeleton. Its one entry point is
// H8_3D_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"
