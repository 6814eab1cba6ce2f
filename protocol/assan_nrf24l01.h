// The ASSAN receivers on the nRF24L01 (entry point ASSAN_Cmds in
// protocol/interface.h), and a way in for tests.
#pragma once

#include <cstdint>

// Puts the state machine in `state` (tests: the states no call sequence
// reaches).
void ASSAN_ForceState(uint8_t state);
