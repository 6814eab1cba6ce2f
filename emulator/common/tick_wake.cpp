#include "emulator/common/tick_wake.h"

#include <atomic>

#include "emulator/common/clock_tick.h"
#include "emulator/common/tick_stats.h"
#include "hal/clock.h"

namespace {
// Written by the foreground only while the timer's handler is kept out, and
// by the handler itself: plain loads and stores in either.
TickTimer host;
std::atomic<bool> running;
std::atomic<bool> in_tick;
std::atomic<bool> armed;
std::atomic<uint32_t> wake;
uint32_t first_tick;

uint32_t not_before_first(uint32_t ms) { return CLOCK_Reached(ms, first_tick) ? ms : first_tick; }

// Arms the timer for the earliest deadline from `not_before` on, or disarms
// it when nothing is armed. With `only_earlier` an armed wake-up is moved
// only towards now: a later one finds nothing due and re-arms by itself.
void schedule(uint32_t not_before, bool only_earlier) {
    uint32_t due;
    if (!CLOCK_NextDue(not_before_first(not_before), due)) {
        if (only_earlier) return;
        armed.store(false);
        host.disarm();
        return;
    }
    if (only_earlier && armed.load() && CLOCK_Reached(due, wake.load())) return;
    wake.store(due);
    armed.store(true);
    host.arm(due);
}

void on_deadline_armed() {
    // Inside the tick the end of the tick re-arms.
    if (!running.load() || in_tick.load()) return;
    if (host.exclude) host.exclude(true);
    schedule(CLOCK_getms(), true);
    if (host.exclude) host.exclude(false);
}
}  // namespace

void TICKWAKE_Start(const TickTimer& timer, uint32_t first_tick_ms) {
    host = timer;
    first_tick = first_tick_ms;
    in_tick.store(false);
    armed.store(false);
    running.store(true);
    CLOCK_SetArmHook(on_deadline_armed);
    schedule(CLOCK_getms(), false);
}

void TICKWAKE_Stop() {
    if (!running.exchange(false)) return;
    CLOCK_SetArmHook(nullptr);
    armed.store(false);
    host.disarm();
}

void TICKWAKE_Fire() {
    if (!running.load()) return;
    armed.store(false);
    const uint32_t start = CLOCK_getms();
    if (CLOCK_Reached(start, first_tick)) {
        in_tick.store(true);
        TICKSTATS_Wake();
        ALARMhandler();
        in_tick.store(false);
    }
    // A tick that ran long wakes again at once if something is due by then;
    // otherwise no sooner than the next millisecond.
    const uint32_t end = CLOCK_getms();
    schedule(CLOCK_Reached(end, start + 1) ? end : start + 1, false);
}

bool TICKWAKE_InTick() { return in_tick.load(); }
