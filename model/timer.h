// The four model timers (stopwatches, countdowns, proportional and permanent
// timers) and the transmitter's inactivity alarm, run from the 100 ms work.
#pragma once

#include <cstdint>

#include "core/music.h"

// Resets all four timers and the inactivity alarm (after every model load).
void TIMER_Init();
void TIMER_Reset(unsigned i);
// Starts or stops timer i by hand (not the proportional types).
void TIMER_StartStop(unsigned i);
int32_t TIMER_GetValue(unsigned i);
// Only for a permanent timer: its value, kept in the model too.
void TIMER_SetValue(unsigned i, int32_t value);
// "mm:ss" or "hh:mm:ss", "-" in front when negative; `buf` holds at least
// 24 characters, as for TIMER_Name.
const char* TIMER_SetString(char* buf, int32_t ms);
// "Timer" followed by i + 1.
const char* TIMER_Name(char* buf, unsigned i);
// Every pass of the 100 ms work.
void TIMER_Update();
// The inactivity alarm, from TIMER_Update while power_alarm is set.
void TIMER_Power();

// What the timers reach outside themselves: the sound events and the
// protocol's safety hold. The firmware's own unless a test listens in.
struct TimerActions {
    void (*play)(Music music);
    int (*waiting_for_safe)();
};
void TIMER_SetActions(const TimerActions* actions);  // nullptr: the firmware's
