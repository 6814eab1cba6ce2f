// The millisecond interrupt's state and handler, shared by both platforms.
// A platform supplies CLOCK_getms and runs ALARMhandler on its millisecond
// ticks; a tick at which nothing is due does nothing, so a platform may skip
// it (tick_wake.h wakes only for the earliest armed deadline).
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

// The earliest armed deadline, taken no earlier than `not_before`: a deadline
// already reached there gives `not_before`. False when nothing is armed (the
// protocol timer counts only once it has a callback).
bool CLOCK_NextDue(uint32_t not_before, uint32_t& due);

// Called after the foreground arms a deadline (CLOCK_SetMsecCallback,
// CLOCK_StartTimer), so a platform that sleeps until the next deadline can
// wake sooner. Null: nothing is called.
void CLOCK_SetArmHook(void (*hook)());

// Set at the end of window creation; the first CLOCK_ResetWatchdog clears it
// and puts the emulated controls in their start positions.
extern std::atomic<uint8_t> stick_reset_pending;
