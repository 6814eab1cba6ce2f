// The deadline-driven tick on a fake one-shot host timer: where the timer is
// armed, when the handler runs, and that what the firmware sees is what a
// tick every millisecond gives.
#include "emulator/common/tick_wake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/tick_stats.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "tests/support/clean_firmware.h"

namespace {
// The virtual clock runs no ticks of its own here (its CLOCK_Init is never
// called): only the fake timer below fires them.
struct FakeTimer {
    static inline bool armed;
    static inline uint32_t wake;
    static inline int arms;
    static void arm(uint32_t ms) {
        armed = true;
        wake = ms;
        arms++;
    }
    static void disarm() { armed = false; }
    // Keeping the timer out: on and off in pairs, never inside the tick.
    static inline int excluded, exclusions, bad_exclusions;
    static void exclude(bool on) {
        if (TICKWAKE_InTick() || (on == (excluded > 0))) bad_exclusions++;
        excluded += on ? 1 : -1;
        if (on) exclusions++;
    }
};

int proto_calls;
uint16_t proto_result;
std::vector<uint32_t> proto_times;
uint16_t proto_cb() {
    proto_calls++;
    proto_times.push_back(CLOCK_getms());
    return proto_result;
}

class TickWake : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        HEADLESS_Reset(GetParam());
        txtest::ResetFirmware();
        priority_ready.store(0);
        FakeTimer::armed = false;
        FakeTimer::arms = 0;
        FakeTimer::excluded = FakeTimer::exclusions = FakeTimer::bad_exclusions = 0;
        proto_calls = 0;
        proto_result = 5;
        proto_times.clear();
        start = CLOCK_getms();
        TICKWAKE_Start(TickTimer{FakeTimer::arm, FakeTimer::disarm, FakeTimer::exclude}, start);
    }
    void TearDown() override {
        TICKWAKE_Stop();
        EXPECT_EQ(FakeTimer::bad_exclusions, 0);
        EXPECT_EQ(FakeTimer::excluded, 0);
    }

    uint32_t now() const { return CLOCK_getms(); }
    uint32_t wake() const { return FakeTimer::wake - start; }  // relative to the start
    // Moves the clock `ms` on, firing the timer whenever it falls due; each
    // wake-up's time (relative to the start) and whether the mixer ran on it
    // are recorded.
    void run(uint32_t ms) {
        const uint32_t until = now() + ms;
        while (FakeTimer::armed && !CLOCK_Reached(now(), until + 1) &&
               CLOCK_Reached(until, FakeTimer::wake)) {
            if (!CLOCK_Reached(now(), FakeTimer::wake)) HEADLESS_Advance(FakeTimer::wake - now());
            FakeTimer::armed = false;
            priority_ready.store(0);
            TICKWAKE_Fire();
            wakes.push_back(now() - start);
            mixer.push_back(priority_ready.load() & 1);
        }
        if (!CLOCK_Reached(now(), until)) HEADLESS_Advance(until - now());
    }
    // The host stops for `ms`: the clock moves on, the timer does not fire.
    void stall(uint32_t ms) { HEADLESS_Advance(ms); }
    int mixer_runs() const {
        int n = 0;
        for (bool m : mixer) n += m;
        return n;
    }

    uint32_t start = 0;
    std::vector<uint32_t> wakes;
    std::vector<bool> mixer;
};

TEST_P(TickWake, NothingArmedLeavesTheTimerIdle) {
    EXPECT_FALSE(FakeTimer::armed);
    run(1000);
    EXPECT_TRUE(wakes.empty());
}

TEST_P(TickWake, TheNextWakeUpIsTheEarliestArmedDeadline) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    ASSERT_TRUE(FakeTimer::armed);
    EXPECT_EQ(wake(), 100u);
    CLOCK_StartTimer(40, proto_cb);
    EXPECT_EQ(wake(), 40u);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 7);
    EXPECT_EQ(wake(), 7u);
    // A disabled deadline and a callback-less timer do not count.
    CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
    run(7);
    EXPECT_EQ(wake(), 40u);
}

TEST_P(TickWake, ReArmingEarlierFromTheForegroundMovesTheTimer) {
    CLOCK_StartTimer(50, proto_cb);
    EXPECT_EQ(wake(), 50u);
    run(5);
    CLOCK_StartTimer(10, proto_cb);  // due at 15
    EXPECT_EQ(wake(), 15u);
    // Later: the armed wake-up stays; it finds nothing due and moves on.
    CLOCK_StartTimer(30, proto_cb);  // due at 35
    EXPECT_EQ(wake(), 15u);
    run(31);
    EXPECT_EQ(proto_calls, 1);
    EXPECT_EQ(proto_times[0] - start, 35u);
    EXPECT_EQ(wakes, (std::vector<uint32_t>{15, 35}));
}

uint16_t restart_cb() {
    proto_calls++;
    CLOCK_StartTimer(7, proto_cb);  // from inside the tick: re-armed at its end
    return 0;
}

TEST_P(TickWake, ForegroundReArmsKeepTheTimerOutTheTickDoesNot) {
    CLOCK_StartTimer(4, restart_cb);
    EXPECT_EQ(FakeTimer::exclusions, 1);
    run(4);
    EXPECT_EQ(FakeTimer::exclusions, 1);
    EXPECT_EQ(wake(), 11u);
    run(7);
    EXPECT_EQ(proto_calls, 2);
}

TEST_P(TickWake, PeriodsWakeOnlyWhenDue) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    run(200);
    // 40 mixer slots and two 100 ms flags on the same slots: 40 wake-ups.
    EXPECT_EQ(wakes.size(), 40u);
    EXPECT_EQ(mixer_runs(), 40);
    for (size_t i = 0; i < wakes.size(); i++) EXPECT_EQ(wakes[i], 5 * (i + 1));
}

TEST_P(TickWake, AStallIsCaughtUpOneMixerPassPerMillisecond) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    run(10);  // slots at 5 and 10
    ASSERT_EQ(mixer_runs(), 2);
    wakes.clear();
    mixer.clear();
    stall(50);  // the slot due at 15 is reached only at 60
    run(3);
    run(20);
    // Ten wake-ups in a row, one millisecond apart, each one mixer pass.
    ASSERT_GE(wakes.size(), 10u);
    EXPECT_EQ(wakes[0], 60u);
    for (size_t i = 0; i < 10; i++) {
        EXPECT_EQ(wakes[i], 60u + i) << i;
        EXPECT_TRUE(mixer[i]) << i;
    }
    // No period is skipped: every slot from 15 to 80 has run, and the
    // handler is back on the 5 ms grid.
    EXPECT_EQ(mixer_runs(), (80 - 15) / 5 + 1);
    EXPECT_EQ(wake(), 85u);
}

TEST_P(TickWake, AZeroResultRunsAgainOneMillisecondLater) {
    proto_result = 0;
    CLOCK_StartTimer(3, proto_cb);
    run(7);
    EXPECT_EQ(proto_times, (std::vector<uint32_t>{start + 3, start + 4, start + 5, start + 6, start + 7}));
    EXPECT_EQ(wake(), 8u);
}

TEST_P(TickWake, StopThenTickCallsNothing) {
    CLOCK_StartTimer(2, proto_cb);
    CLOCK_StopTimer();
    run(10);
    EXPECT_EQ(proto_calls, 0);
    // With the tick itself stopped a late firing does nothing either.
    CLOCK_StartTimer(2, proto_cb);
    TICKWAKE_Stop();
    EXPECT_FALSE(FakeTimer::armed);
    HEADLESS_Advance(5);
    TICKWAKE_Fire();
    EXPECT_EQ(proto_calls, 0);
}

uint16_t long_cb() {
    _usleep(30000);  // the handler itself runs 30 ms
    return 100;
}

TEST_P(TickWake, ALongTickWakesAtOnceWhenSomethingIsDue) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    CLOCK_StartTimer(5, long_cb);
    run(5);
    // The tick at 5 ended at 35 with slots 10 ... 35 due: the next wake-up is 35.
    ASSERT_EQ(wakes.size(), 1u);
    EXPECT_EQ(wake(), 35u);
}

TEST_P(TickWake, NoTickBeforeTheFirstOne) {
    TICKWAKE_Stop();
    TICKWAKE_Start(TickTimer{FakeTimer::arm, FakeTimer::disarm, nullptr}, start + 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    EXPECT_EQ(wake(), 100u);
    run(100);
    // Slots 5 ... 100 were due by then: they are caught up from 100 on.
    EXPECT_EQ(wakes, (std::vector<uint32_t>{100}));
    EXPECT_EQ(wake(), 101u);
}

// Just below the 32-bit wrap, just below the sign change, and at 0.
INSTANTIATE_TEST_SUITE_P(StartTimes, TickWake, ::testing::Values(0u, 0xFFFFFFF0u, 0x7FFFFFF0u));

TEST(ClockNextDue, EarliestByDistanceAcrossTheWrap) {
    HEADLESS_Reset(0xFFFFFFF0u);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);  // past the wrap
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    uint32_t due = 0;
    ASSERT_TRUE(CLOCK_NextDue(0xFFFFFFF0u, due));
    EXPECT_EQ(due, 0xFFFFFFF5u);
    CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
    ASSERT_TRUE(CLOCK_NextDue(0xFFFFFFF0u, due));
    EXPECT_EQ(due, 0x54u);
    // Reached already: not before the given time.
    ASSERT_TRUE(CLOCK_NextDue(0x60u, due));
    EXPECT_EQ(due, 0x60u);
    CLOCK_ClearMsecCallback(LOW_PRIORITY);
    EXPECT_FALSE(CLOCK_NextDue(0x60u, due));
}
}  // namespace

namespace {
// The statistics on the virtual clock: whole milliseconds, so every on-time
// interval is exactly 5 ms.
TEST(TickStats, CountsSlotsIntervalsAndLateCallbacks) {
    HEADLESS_Reset(1000);
    txtest::ResetFirmware();
    CLOCK_Init();
    HEADLESS_Advance(100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    HEADLESS_Advance(100);  // 20 slots on time
    TickStatsSummary s = TICKSTATS_Summary();
    EXPECT_EQ(s.slots, 20u);
    EXPECT_EQ(s.behind, 0u);
    EXPECT_DOUBLE_EQ(s.p50_ms, 5.0);
    EXPECT_DOUBLE_EQ(s.p99_ms, 5.0);
    EXPECT_DOUBLE_EQ(s.max_ms, 5.0);
    EXPECT_EQ(s.early + s.late, 0u);
    EXPECT_EQ(s.wakes, 20u);  // nothing else armed: one wake-up per slot

    // A protocol callback that stalls the tick 20 ms: the slots it held up
    // run behind their deadline, and so does its own next call.
    struct Stall {
        static uint16_t cb() {
            static int calls;
            if (!calls++) _usleep(20000);  // the first call only
            return 1;
        }
    };
    CLOCK_StartTimer(0, Stall::cb);
    HEADLESS_Advance(3);
    CLOCK_StopTimer();
    HEADLESS_Advance(100);
    s = TICKSTATS_Summary();
    EXPECT_GT(s.behind, 3u);
    EXPECT_GE(s.callbacks, 2u);
    EXPECT_GE(s.late_callbacks, 1u);
    EXPECT_GE(s.max_late_ms, 19u);
    // Held up 20 ms, then caught up one a millisecond.
    EXPECT_GE(s.max_ms, 20.0);
    EXPECT_EQ(s.late, 1u);
    EXPECT_GT(s.early, 3u);
    EXPECT_DOUBLE_EQ(s.p50_ms, 5.0);
}
}  // namespace

namespace {
// The host's delays kept apart from the tick's own: slots behind after a
// wake-up the host delivered into a later millisecond are the host's, up to
// the next slot on time.
TEST(TickStats, SlotsBehindAfterALateDeliveryAreTheHosts) {
    TICKSTATS_Reset();
    TICKSTATS_MixerSlot(12);  // caught up after start-up held the first tick
    TICKSTATS_MixerSlot(8);
    TICKSTATS_Delivery(40, false);
    TICKSTATS_MixerSlot(0);
    TICKSTATS_Delivery(1300, true);  // crossed a millisecond
    TICKSTATS_MixerSlot(1);
    TICKSTATS_Delivery(0, false);
    TICKSTATS_MixerSlot(1);  // caught up after it
    TICKSTATS_Delivery(20, false);
    TICKSTATS_MixerSlot(0);
    TICKSTATS_Delivery(30, false);
    TICKSTATS_MixerSlot(2);  // behind on its own
    TickStatsSummary s = TICKSTATS_Summary();
    EXPECT_EQ(s.caught_up_at_start, 2u);
    EXPECT_EQ(s.behind, 3u);
    EXPECT_EQ(s.behind_delivery, 2u);
    EXPECT_EQ(s.slots, 7u);
    EXPECT_EQ(s.deliveries, 5u);
    EXPECT_EQ(s.deliveries_over_half, 1u);
    EXPECT_DOUBLE_EQ(s.delivery_max_ms, 1.3);
    EXPECT_DOUBLE_EQ(s.delivery_p50_ms, 0.03);  // 10 us bins

    // Without deliveries (the virtual clock) the report has no delivery line.
    TICKSTATS_Reset();
    char buf[2048] = {};
    FILE* out = fmemopen(buf, sizeof buf, "w");
    TICKSTATS_Print(out, "t");
    fclose(out);
    EXPECT_EQ(std::string(buf).find("delivery"), std::string::npos);
}
}  // namespace
