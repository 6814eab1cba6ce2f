// The millisecond tick driven by deadlines: instead of waking every
// millisecond, the platform's one-shot timer is armed for the earliest armed
// deadline (the mixer slot, the 100 ms flag, the protocol timer). A tick at
// which nothing is due does nothing, so skipping it cannot be seen. After a
// tick that left a deadline due (a stall being caught up, a protocol callback
// that returned 0) the next wake-up is the next millisecond, so the handler
// still runs once per millisecond until every deadline has caught up.
#pragma once

#include <cstdint>

// The platform's one-shot timer.
struct TickTimer {
    // Call TICKWAKE_Fire once when CLOCK_getms() reaches `wake_ms`; a time
    // already passed fires at once. Replaces an earlier arming.
    void (*arm)(uint32_t wake_ms);
    void (*disarm)();
    // Around a re-arm from the foreground: keeps TICKWAKE_Fire out while on
    // (the host blocks the tick signal). May be null.
    void (*exclude)(bool on);
};

// Ticks may run from `first_tick_ms` on; the timer is armed as soon as a
// deadline is. Takes over CLOCK_SetArmHook.
void TICKWAKE_Start(const TickTimer& timer, uint32_t first_tick_ms);
// No more ticks: the timer is disarmed and a late TICKWAKE_Fire does nothing.
void TICKWAKE_Stop();

// The timer fired: runs one tick (ALARMhandler) and arms the next wake-up.
void TICKWAKE_Fire();

// True while the tick runs.
bool TICKWAKE_InTick();
