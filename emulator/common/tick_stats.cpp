/*
 * Gathers timing figures for ticks, mixer slots, protocol callbacks and host timer deliveries, and
 * turns them into a printed report. The recording calls update one shared Stats record, using
 * counters and fixed histograms so that no samples are stored. TICKSTATS_Reset comes first, since
 * it clears the record and sets the clock. TICKSTATS_Summary derives the percentiles and means
 * from the record without changing it, and TICKSTATS_Print formats them.
 */
#include "emulator/common/tick_stats.h"

#include <atomic>

#include "hal/clock.h"

namespace {
// One bin per microsecond up to 20 ms; longer intervals share the last bin
// (the maximum is kept exactly).
constexpr uint32_t BINS = 20000;
// Delivery delays: 10 us bins up to 10 ms.
constexpr uint32_t DELIVERY_BIN_US = 10;
constexpr uint32_t DELIVERY_BINS = 1000;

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
    uint64_t deliveries, deliveries_over_half, max_delivery_us, behind_delivery;
    // A wake-up came late enough to cross a millisecond since the last slot
    // that ran in its deadline's millisecond: the slots behind until then
    // (the late one and those caught up after it) are the host's delay.
    bool host_delayed;
    // Start-up holds the first tick: the slots armed before it are caught up
    // one a millisecond, and counted apart, up to the first slot on time.
    bool steady;
    uint64_t caught_up_at_start;
    uint32_t delivery_bins[DELIVERY_BINS];
};
Stats st;
// The pointer is also the request flag: null means no report is wanted.
std::atomic<const char*> report_program;

// Without a microsecond clock the times are whole milliseconds, so measured intervals are
// multiples of 1000.
uint64_t now_us() { return st.micros ? st.micros() : uint64_t{CLOCK_getms()} * 1000; }

// The smallest value at or below which `fraction` of the counted ones lie, in
// milliseconds; the last bin stands for the exact maximum.
double percentile(const uint32_t* bins, uint32_t nbins, uint32_t bin_us, uint64_t max_us, uint64_t count,
                  double fraction) {
    if (!count) return 0;
    // Adding just under 1 rounds the rank up: half of 5 samples is 2.5, so the third smallest is
    // wanted.
    const auto wanted = static_cast<uint64_t>(fraction * static_cast<double>(count) + 0.999999);
    uint64_t seen = 0;
    for (uint32_t i = 0; i < nbins; i++) {
        seen += bins[i];
        // Other bins report their lower edge: delivery bin 37 stands for 370 to 379 us and gives
        // 0.37 ms.
        if (seen >= wanted) return i == nbins - 1 ? static_cast<double>(max_us) / 1000 : i * bin_us / 1000.0;
    }
    return static_cast<double>(max_us) / 1000;
}

double interval_percentile(double fraction) {
    return percentile(st.bins, BINS, 1, st.max_interval_us, st.intervals, fraction);
}

double delivery_percentile(double fraction) {
    return percentile(st.delivery_bins, DELIVERY_BINS, DELIVERY_BIN_US, st.max_delivery_us, st.deliveries,
                      fraction);
}
}  // namespace

void TICKSTATS_Reset(uint64_t (*micros)()) {
    st = Stats{};
    // Set after the clearing, which would otherwise wipe it.
    st.micros = micros;
}

void TICKSTATS_Delivery(uint64_t late_us, bool crossed) {
    st.deliveries++;
    if (late_us >= 500) st.deliveries_over_half++;
    // Only set here; TICKSTATS_MixerSlot clears it at the next slot on time.
    if (crossed) st.host_delayed = true;
    if (late_us > st.max_delivery_us) st.max_delivery_us = late_us;
    const uint64_t bin = late_us / DELIVERY_BIN_US;
    // A delay of 12345 us would be bin 1234, beyond the array, so it is counted in bin 999.
    st.delivery_bins[bin < DELIVERY_BINS ? bin : DELIVERY_BINS - 1]++;
}

void TICKSTATS_Wake() {
    const uint64_t us = now_us();
    if (!st.wakes++) st.first_wake_us = us;
    st.last_wake_us = us;
}

void TICKSTATS_MixerSlot(uint32_t late_ms) {
    const uint64_t us = now_us();
    // Start-up slots add to the slot count but not to the intervals or to behind. The first slot
    // on time ends this phase, and its time is the start of the first measured interval.
    if (!st.steady) {
        st.slots++;
        st.last_slot_us = us;
        if (late_ms)
            st.caught_up_at_start++;
        else
            st.steady = true;
        return;
    }
    if (late_ms) {
        st.behind++;
        // One late wake-up can put several slots behind, and each is charged to the host until a
        // slot runs on time.
        if (st.host_delayed) st.behind_delivery++;
    } else {
        st.host_delayed = false;
    }
    if (st.slots++) {
        const uint64_t interval = us - st.last_slot_us;
        st.intervals++;
        st.bins[interval < BINS ? interval : BINS - 1]++;
        if (interval > st.max_interval_us) st.max_interval_us = interval;
        constexpr uint64_t period_us = MEDIUM_PRIORITY_MSEC * 1000;
        // Adding to the interval rather than subtracting it from the period keeps the unsigned sum
        // from wrapping on long intervals. With a period of 5000 us, 4500 counts as early, 5500 as
        // late, and 4501 to 5499 as neither.
        if (interval + 500 <= period_us) st.early++;
        if (interval >= period_us + 500) st.late++;
    }
    st.last_slot_us = us;
}

void TICKSTATS_Protocol(uint32_t late_ms) {
    st.callbacks++;
    // Punctual callbacks stop here, so the mean lateness is taken over the late ones alone.
    if (!late_ms) return;
    st.late_callbacks++;
    st.late_sum_ms += late_ms;
    if (late_ms > st.max_late_ms) st.max_late_ms = late_ms;
}

TickStatsSummary TICKSTATS_Summary() {
    TickStatsSummary s{};
    s.wakes = st.wakes;
    // Measured from the first wake-up to the last, so it is 0 after none or one; TICKSTATS_Print
    // then shows a rate of 0.
    s.seconds = static_cast<double>(st.last_wake_us - st.first_wake_us) / 1e6;
    s.slots = st.slots;
    s.behind = st.behind;
    s.behind_delivery = st.behind_delivery;
    s.caught_up_at_start = st.caught_up_at_start;
    s.p50_ms = interval_percentile(0.50);
    s.p99_ms = interval_percentile(0.99);
    s.max_ms = static_cast<double>(st.max_interval_us) / 1000;
    s.early = st.early;
    s.late = st.late;
    s.callbacks = st.callbacks;
    s.late_callbacks = st.late_callbacks;
    s.max_late_ms = st.max_late_ms;
    s.deliveries = st.deliveries;
    s.delivery_p50_ms = delivery_percentile(0.50);
    s.delivery_p99_ms = delivery_percentile(0.99);
    s.delivery_max_ms = static_cast<double>(st.max_delivery_us) / 1000;
    s.deliveries_over_half = st.deliveries_over_half;
    s.mean_late_ms =
        st.late_callbacks ? static_cast<double>(st.late_sum_ms) / static_cast<double>(st.late_callbacks) : 0;
    return s;
}

void TICKSTATS_Print(FILE* out, const char* program) {
    const TickStatsSummary s = TICKSTATS_Summary();
    fprintf(out, "%s: ticks run: %llu in %.1f s (%.1f a second)\n", program,
            static_cast<unsigned long long>(s.wakes), s.seconds,
            s.seconds > 0 ? static_cast<double>(s.wakes) / s.seconds : 0.0);
    fprintf(out,
            "%s: mixer slots: %llu (%llu caught up at start-up; then %llu after their deadline's "
            "millisecond, %llu of them delivered late by the host); "
            "interval p50 %.3f ms, p99 %.3f ms, max %.3f ms; %llu intervals half a millisecond or more "
            "short, %llu over\n",
            program, static_cast<unsigned long long>(s.slots),
            static_cast<unsigned long long>(s.caught_up_at_start), static_cast<unsigned long long>(s.behind),
            static_cast<unsigned long long>(s.behind_delivery), s.p50_ms, s.p99_ms, s.max_ms,
            static_cast<unsigned long long>(s.early), static_cast<unsigned long long>(s.late));
    // This line is left out when no timer deliveries were recorded.
    if (s.deliveries)
        fprintf(out,
                "%s: host timer delivery after the armed time: p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
                "%llu of %llu half a millisecond or more\n",
                program, s.delivery_p50_ms, s.delivery_p99_ms, s.delivery_max_ms,
                static_cast<unsigned long long>(s.deliveries_over_half),
                static_cast<unsigned long long>(s.deliveries));
    fprintf(out, "%s: protocol callbacks: %llu, %llu late (mean %.1f ms, max %u ms)\n", program,
            static_cast<unsigned long long>(s.callbacks), static_cast<unsigned long long>(s.late_callbacks),
            s.mean_late_ms, s.max_late_ms);
}

// Keeps the pointer itself, so the name must stay valid until the report is printed.
void TICKSTATS_AskReport(const char* program) { report_program.store(program); }

void TICKSTATS_ReportIfAsked() {
    // The exchange withdraws the request as it reads it, so closing the outputs a second time
    // prints no second report.
    if (const char* program = report_program.exchange(nullptr)) TICKSTATS_Print(stderr, program);
}
