// The millisecond clock, its interrupt and the protocol timer.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <atomic>
#include <cstdint>

enum {
    MEDIUM_PRIORITY = 0,  // 5 ms: mixer, then bit 0 of priority_ready
    LOW_PRIORITY = 1,     // 100 ms: bit 1 of priority_ready
    TIMER_ENABLE = 2,     // the protocol timer
};
enum {
    MEDIUM_PRIORITY_MSEC = 5,
    LOW_PRIORITY_MSEC = 100,
};
// Bit 0: the mixer has just recomputed the channels (every 5 ms).
// Bit 1: the 100 ms work is due. Set by the clock tick, cleared by the loop.
extern std::atomic<uint8_t> priority_ready;

void CLOCK_Init();
uint32_t CLOCK_getms();
void CLOCK_SetMsecCallback(int index, uint32_t msec);
void CLOCK_ClearMsecCallback(int index);
void CLOCK_StartTimer(unsigned delay, uint16_t (*cb)());
void CLOCK_StopTimer();
void CLOCK_StartWatchdog();
void CLOCK_ResetWatchdog();
// True once `deadline` has been reached: a signed difference, so the 32-bit
// wrap of the millisecond clock neither freezes nor floods a time-out.
constexpr bool CLOCK_Reached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}
void _usleep(uint32_t usec);

// Waits until the next tick of the millisecond clock has run (used by the
// foreground's busy-waits so they neither spin a core nor stop virtual time).
void CLOCK_WaitForTick();
// The 5 ms work the tick runs before it sets the MEDIUM_PRIORITY bit (app/
// binds the mixer); nullptr: none.
void CLOCK_SetMediumPriorityCallback(void (*cb)());
