#include "emulator/common/tick_stats.h"

#include <atomic>

#include "hal/clock.h"

namespace {
// One bin per microsecond up to 20 ms; longer intervals share the last bin
// (the maximum is kept exactly).
constexpr uint32_t BINS = 20000;

struct Stats {
    uint64_t (*micros)();
    uint64_t wakes;
    uint64_t first_wake_us, last_wake_us;
    uint64_t slots, behind;
    uint64_t last_slot_us;
    uint64_t intervals, max_interval_us;
    uint64_t early, late;
    uint64_t callbacks, late_callbacks, late_sum_ms;
    uint32_t max_late_ms;
    uint32_t bins[BINS];
};
Stats st;
std::atomic<const char*> report_program;

uint64_t now_us() { return st.micros ? st.micros() : uint64_t{CLOCK_getms()} * 1000; }

double percentile(uint64_t count, double fraction) {
    if (!count) return 0;
    // The smallest interval at or below which `fraction` of them lie.
    const auto wanted = static_cast<uint64_t>(fraction * static_cast<double>(count) + 0.999999);
    uint64_t seen = 0;
    for (uint32_t i = 0; i < BINS; i++) {
        seen += st.bins[i];
        if (seen >= wanted) return i == BINS - 1 ? static_cast<double>(st.max_interval_us) / 1000 : i / 1000.0;
    }
    return static_cast<double>(st.max_interval_us) / 1000;
}
}  // namespace

void TICKSTATS_Reset(uint64_t (*micros)()) {
    st = Stats{};
    st.micros = micros;
}

void TICKSTATS_Wake() {
    const uint64_t us = now_us();
    if (!st.wakes++) st.first_wake_us = us;
    st.last_wake_us = us;
}

void TICKSTATS_MixerSlot(uint32_t late_ms) {
    const uint64_t us = now_us();
    if (late_ms) st.behind++;
    if (st.slots++) {
        const uint64_t interval = us - st.last_slot_us;
        st.intervals++;
        st.bins[interval < BINS ? interval : BINS - 1]++;
        if (interval > st.max_interval_us) st.max_interval_us = interval;
        constexpr uint64_t period_us = MEDIUM_PRIORITY_MSEC * 1000;
        if (interval + 500 <= period_us) st.early++;
        if (interval >= period_us + 500) st.late++;
    }
    st.last_slot_us = us;
}

void TICKSTATS_Protocol(uint32_t late_ms) {
    st.callbacks++;
    if (!late_ms) return;
    st.late_callbacks++;
    st.late_sum_ms += late_ms;
    if (late_ms > st.max_late_ms) st.max_late_ms = late_ms;
}

TickStatsSummary TICKSTATS_Summary() {
    TickStatsSummary s{};
    s.wakes = st.wakes;
    s.seconds = static_cast<double>(st.last_wake_us - st.first_wake_us) / 1e6;
    s.slots = st.slots;
    s.behind = st.behind;
    s.p50_ms = percentile(st.intervals, 0.50);
    s.p99_ms = percentile(st.intervals, 0.99);
    s.max_ms = static_cast<double>(st.max_interval_us) / 1000;
    s.early = st.early;
    s.late = st.late;
    s.callbacks = st.callbacks;
    s.late_callbacks = st.late_callbacks;
    s.max_late_ms = st.max_late_ms;
    s.mean_late_ms = st.late_callbacks ? static_cast<double>(st.late_sum_ms) / static_cast<double>(st.late_callbacks) : 0;
    return s;
}

void TICKSTATS_Print(FILE* out, const char* program) {
    const TickStatsSummary s = TICKSTATS_Summary();
    fprintf(out, "%s: ticks run: %llu in %.1f s (%.1f a second)\n", program, static_cast<unsigned long long>(s.wakes),
            s.seconds, s.seconds > 0 ? static_cast<double>(s.wakes) / s.seconds : 0.0);
    fprintf(out, "%s: mixer slots: %llu (%llu after their deadline's millisecond); interval p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
            "%llu intervals half a millisecond or more short, %llu over\n",
            program, static_cast<unsigned long long>(s.slots), static_cast<unsigned long long>(s.behind), s.p50_ms,
            s.p99_ms, s.max_ms, static_cast<unsigned long long>(s.early), static_cast<unsigned long long>(s.late));
    fprintf(out, "%s: protocol callbacks: %llu, %llu late (mean %.1f ms, max %u ms)\n", program,
            static_cast<unsigned long long>(s.callbacks), static_cast<unsigned long long>(s.late_callbacks),
            s.mean_late_ms, s.max_late_ms);
}

void TICKSTATS_AskReport(const char* program) { report_program.store(program); }

void TICKSTATS_ReportIfAsked() {
    if (const char* program = report_program.exchange(nullptr)) TICKSTATS_Print(stderr, program);
}
