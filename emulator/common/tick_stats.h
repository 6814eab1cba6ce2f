// What the millisecond tick did, for `--stats`: wake-ups, the interval
// between mixer slots, protocol callbacks that ran late. Recorded from the
// tick itself (a signal handler on the host), so the storage is fixed and
// nothing here allocates or locks.
#pragma once

#include <cstdint>
#include <cstdio>

// Clears every counter; `micros` is the clock the intervals are measured on
// (null: CLOCK_getms() in whole milliseconds).
void TICKSTATS_Reset(uint64_t (*micros)() = nullptr);

// How long after its armed time the host delivered a wake-up, and whether
// that delay took it into a later millisecond than the one it was armed in
// (called by the host platform before the tick runs; the virtual clock has
// no such delay).
void TICKSTATS_Delivery(uint64_t late_us, bool crossed);
void TICKSTATS_Wake();  // the tick ran
// A medium-priority slot runs `late_ms` after its deadline (more than 0 only
// while a stall is caught up).
void TICKSTATS_MixerSlot(uint32_t late_ms);
void TICKSTATS_Protocol(uint32_t late_ms);  // the protocol callback is run

struct TickStatsSummary {
    uint64_t wakes;
    double seconds;  // from the first wake-up to the last
    uint64_t slots;
    uint64_t caught_up_at_start;  // behind their deadline before the first slot on time
    // From the first slot on time: slots run in a later millisecond than their deadline's
    uint64_t behind;
    // ... of which the host delivered the wake-up late enough to cross the
    // millisecond (the host's delay, not the tick's).
    uint64_t behind_delivery;
    // Between two slots, on the platform's clock:
    double p50_ms, p99_ms, max_ms;
    uint64_t early, late;  // intervals half a millisecond or more short of 5 ms, or over
    uint64_t callbacks, late_callbacks;
    uint32_t max_late_ms;
    double mean_late_ms;  // of the late ones
    // The host's delivery of wake-ups (all 0 where none was recorded):
    uint64_t deliveries;
    double delivery_p50_ms, delivery_p99_ms, delivery_max_ms;
    uint64_t deliveries_over_half;  // half a millisecond or more after their time
};
TickStatsSummary TICKSTATS_Summary();

// The summary as a few lines, each starting with `program`.
void TICKSTATS_Print(FILE* out, const char* program);

// `--stats`: TICKSTATS_ReportIfAsked prints to standard error once.
void TICKSTATS_AskReport(const char* program);
void TICKSTATS_ReportIfAsked();
