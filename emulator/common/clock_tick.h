// The millisecond interrupt's state and handler, shared by both platforms.
// A platform supplies CLOCK_getms and calls ALARMhandler once per 1 ms tick.
#pragma once

#include <atomic>
#include <cstdint>

void ALARMhandler();

// Resets the handler's state (deadlines, enables, callback) to power-on.
void CLOCK_ResetState();

// What the tests and the platforms may look at.
struct ClockState {
    uint32_t msec_cbtime[3];
    uint8_t timer_enable;
    bool has_callback;
};
ClockState CLOCK_GetState();

// Set at the end of window creation; the first CLOCK_ResetWatchdog clears it
// and puts the emulated controls in their start positions.
extern std::atomic<uint8_t> stick_reset_pending;
