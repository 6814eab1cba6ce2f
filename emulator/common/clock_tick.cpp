#include "emulator/common/clock_tick.h"

#include "emulator/common/emu_inputs.h"
#include "emulator/common/tick_stats.h"
#include "hal/clock.h"

namespace {
// The handler runs as an interrupt of the main thread (a signal on the host,
// a direct call on the headless platform), so its state is lock-free atomic.
std::atomic<uint32_t> msec_cbtime[3];
std::atomic<uint8_t> timer_enable;
std::atomic<uint16_t (*)()> timer_callback;
std::atomic<void (*)()> arm_hook;
std::atomic<void (*)()> medium_cb;

void deadline_armed() {
    if (void (*hook)() = arm_hook.load()) hook();
}
}  // namespace

std::atomic<uint8_t> stick_reset_pending;
std::atomic<uint8_t> priority_ready;

void CLOCK_SetMediumPriorityCallback(void (*cb)()) { medium_cb.store(cb); }

void CLOCK_ResetState() {
    for (auto& t : msec_cbtime) t.store(0);
    timer_enable.store(0);
    timer_callback.store(nullptr);
    stick_reset_pending.store(0);
}

ClockState CLOCK_GetState() {
    ClockState s{};
    for (int i = 0; i < 3; i++) s.msec_cbtime[i] = msec_cbtime[i].load();
    s.timer_enable = timer_enable.load();
    s.has_callback = timer_callback.load() != nullptr;
    return s;
}

bool CLOCK_NextDue(uint32_t not_before, uint32_t& due) {
    const uint8_t enabled = timer_enable.load();
    bool any = false;
    int32_t best = 0;  // distance from not_before
    for (int i = 0; i < 3; i++) {
        if (!(enabled & (1u << i))) continue;
        if (i == TIMER_ENABLE && !timer_callback.load()) continue;
        const uint32_t deadline = msec_cbtime[i].load();
        const int32_t ahead =
            CLOCK_Reached(not_before, deadline) ? 0 : static_cast<int32_t>(deadline - not_before);
        if (!any || ahead < best) best = ahead;
        any = true;
    }
    if (any) due = not_before + static_cast<uint32_t>(best);
    return any;
}

void CLOCK_SetArmHook(void (*hook)()) { arm_hook.store(hook); }

void CLOCK_SetMsecCallback(int index, uint32_t msec) {
    msec_cbtime[index].store(CLOCK_getms() + msec);
    timer_enable.fetch_or(static_cast<uint8_t>(1u << index));
    deadline_armed();
}

void CLOCK_ClearMsecCallback(int index) { timer_enable.fetch_and(static_cast<uint8_t>(~(1u << index))); }

void CLOCK_StartTimer(unsigned delay, uint16_t (*cb)()) {
    timer_callback.store(cb);
    msec_cbtime[TIMER_ENABLE].store(CLOCK_getms() + delay);
    timer_enable.fetch_or(1u << TIMER_ENABLE);
    deadline_armed();
}

void CLOCK_StopTimer() { timer_enable.fetch_and(static_cast<uint8_t>(~(1u << TIMER_ENABLE))); }

void CLOCK_StartWatchdog() {}

void CLOCK_ResetWatchdog() {
    if (stick_reset_pending.exchange(0)) set_stick_positions();
}

void ALARMhandler() {
    const uint8_t enabled = timer_enable.load();
    // Protocol timer: at most one call per tick, however late it is. A result
    // of 0 leaves the deadline as it is, so it runs again on the next tick.
    uint16_t (*cb)() = timer_callback.load();
    if (cb && (enabled & (1u << TIMER_ENABLE)) &&
        CLOCK_Reached(CLOCK_getms(), msec_cbtime[TIMER_ENABLE].load())) {
        TICKSTATS_Protocol(CLOCK_getms() - msec_cbtime[TIMER_ENABLE].load());
        const uint16_t us = cb();
        // The delay is meant in microseconds but is added to the millisecond
        // deadline unchanged: the emulator runs protocols slowly on purpose.
        if (us) msec_cbtime[TIMER_ENABLE].fetch_add(us);
    }
    // The fixed periods advance from their previous deadline: after a stall
    // every missed period still runs, one per tick.
    if ((timer_enable.load() & (1u << MEDIUM_PRIORITY)) &&
        CLOCK_Reached(CLOCK_getms(), msec_cbtime[MEDIUM_PRIORITY].load())) {
        TICKSTATS_MixerSlot(CLOCK_getms() - msec_cbtime[MEDIUM_PRIORITY].load());
        if (void (*cb)() = medium_cb.load()) cb();
        priority_ready.fetch_or(1u << MEDIUM_PRIORITY);
        msec_cbtime[MEDIUM_PRIORITY].fetch_add(MEDIUM_PRIORITY_MSEC);
    }
    if ((timer_enable.load() & (1u << LOW_PRIORITY)) &&
        CLOCK_Reached(CLOCK_getms(), msec_cbtime[LOW_PRIORITY].load())) {
        priority_ready.fetch_or(1u << LOW_PRIORITY);
        msec_cbtime[LOW_PRIORITY].fetch_add(LOW_PRIORITY_MSEC);
    }
}
