// The V202 (and JXD-506) toy receivers' protocol on the nRF24L01, built on the
// toy-protocol skeleton. Its one entry point is V202_Cmds (protocol/interface.h).
#pragma once

#include "protocol/interface.h"
