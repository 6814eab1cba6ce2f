// The game pad through the game-controller library (no window of its own):
// finds a pad, reads it, hands the readings to the mapping, notices it
// going away and a new one arriving. Apart from the window's toolkit, so the
// tests drive it with the library's virtual pads.
#pragma once

#include "emulator/common/gamepad_map.h"

// Brings the library's game-controller part up, to read pads through `map`.
// False, said once on standard error, when it cannot.
bool PADPOLL_Init(const GamepadMap& map);
// One look: opens a pad if none is open, reads the open one, closes one
// that has gone. Returns the milliseconds until the next look: often while
// a pad is open, about once a second while none is.
int PADPOLL_Step();
// Whether a pad is open.
bool PADPOLL_Connected();
// Closes the pad and the library (for the tests).
void PADPOLL_Quit();

inline constexpr int PADPOLL_READ_MS = 10;
inline constexpr int PADPOLL_SEARCH_MS = 1000;
