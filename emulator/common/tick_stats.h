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

void TICKSTATS_Wake();                     // the tick ran
// A medium-priority slot runs `late_ms` after its deadline (more than 0 only
// while a stall is caught up).
void TICKSTATS_MixerSlot(uint32_t late_ms);
void TICKSTATS_Protocol(uint32_t late_ms);  // the protocol callback is run

struct TickStatsSummary {
    uint64_t wakes;
    double seconds;  // from the first wake-up to the last
    uint64_t slots;
    uint64_t behind;  // slots run in a later millisecond than their deadline's
    // Between two slots, on the platform's clock:
    double p50_ms, p99_ms, max_ms;
    uint64_t early, late;  // intervals half a millisecond or more short of 5 ms, or over
    uint64_t callbacks, late_callbacks;
    uint32_t max_late_ms;
    double mean_late_ms;  // of the late ones
};
TickStatsSummary TICKSTATS_Summary();

// The summary as a few lines, each starting with `program`.
void TICKSTATS_Print(FILE* out, const char* program);

// `--stats`: TICKSTATS_ReportIfAsked prints to standard error once.
void TICKSTATS_AskReport(const char* program);
void TICKSTATS_ReportIfAsked();
