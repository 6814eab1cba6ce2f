// The millisecond interrupt on the virtual clock: periods, catch-up, the
// protocol timer's contract and the 32-bit wrap.
#include "emulator/common/clock_tick.h"

#include <gtest/gtest.h>

#include "app/main.h"
#include "core/records.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "tests/support/clean_firmware.h"

namespace {
int proto_calls;
uint16_t proto_result;
uint32_t proto_times[64];

uint16_t proto_cb() {
    if (proto_calls < 64) proto_times[proto_calls] = CLOCK_getms();
    proto_calls++;
    return proto_result;
}
int other_calls;
uint16_t other_cb() {
    other_calls++;
    return 10;
}

class ClockTick : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        HEADLESS_Reset(GetParam());
        txtest::ResetFirmware();
        priority_ready.store(0);
        proto_calls = other_calls = 0;
        proto_result = 5;
        CLOCK_Init();
        HEADLESS_Advance(100);  // the tick starts 100 ms after CLOCK_Init
    }
    // The mixer runs on every medium-priority slot; count them through the
    // bit it leaves in priority_ready.
    int count_mixer_runs(uint32_t ms) {
        int runs = 0;
        for (uint32_t i = 0; i < ms; i++) {
            priority_ready.fetch_and(static_cast<uint8_t>(~1u));
            HEADLESS_Advance(1);
            if (priority_ready.load() & 1) runs++;
        }
        return runs;
    }
};

TEST_P(ClockTick, NothingIsFlaggedBeforeTheCallbacksAreArmed) {
    HEADLESS_Advance(500);
    EXPECT_EQ(priority_ready.load(), 0);
}

TEST_P(ClockTick, MediumEveryFiveAndLowFirstAfterAHundred) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    EXPECT_EQ(count_mixer_runs(50), 10);
    uint32_t waited = 50;
    while (!(priority_ready.load() & 2) && waited < 1000) {
        HEADLESS_Advance(1);
        waited++;
    }
    EXPECT_EQ(waited, 100u);
}

uint16_t stall_cb() {
    _usleep(50000);  // inside a tick: time moves on, no tick runs meanwhile
    CLOCK_StopTimer();
    return 0;
}

TEST_P(ClockTick, AStallIsCaughtUpOnePeriodPerTick) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    HEADLESS_Advance(5);  // deadline now on this tick's slot
    CLOCK_StartTimer(0, stall_cb);
    EXPECT_EQ(count_mixer_runs(1), 1);  // the stalled tick still runs its one period
    // Ten periods were missed: each following tick runs one of them...
    EXPECT_EQ(count_mixer_runs(9), 9);
    // ...until caught up, then one per 5 ms again.
    const int next = count_mixer_runs(20);
    EXPECT_GE(next, 4);
    EXPECT_LE(next, 6);
}

TEST_P(ClockTick, ProtocolTimerAddsItsResultToTheDeadline) {
    const uint32_t start = CLOCK_getms();
    CLOCK_StartTimer(3, proto_cb);
    HEADLESS_Advance(20);
    ASSERT_EQ(proto_calls, 4);  // at +3, +8, +13, +18
    EXPECT_EQ(proto_times[0] - start, 3u);
    EXPECT_EQ(proto_times[1] - start, 8u);
    EXPECT_EQ(proto_times[3] - start, 18u);
}

TEST_P(ClockTick, AZeroResultRunsAgainOnTheNextTick) {
    proto_result = 0;
    CLOCK_StartTimer(1, proto_cb);
    HEADLESS_Advance(5);
    EXPECT_EQ(proto_calls, 5);
}

TEST_P(ClockTick, StopThenTickCallsNothing) {
    CLOCK_StartTimer(1, proto_cb);
    CLOCK_StopTimer();
    HEADLESS_Advance(10);
    EXPECT_EQ(proto_calls, 0);
}

TEST_P(ClockTick, StartReplacesTheCallback) {
    CLOCK_StartTimer(1, proto_cb);
    CLOCK_StartTimer(1, other_cb);
    HEADLESS_Advance(5);
    EXPECT_EQ(proto_calls, 0);
    EXPECT_EQ(other_calls, 1);
}

TEST_P(ClockTick, ALateProtocolCallbackRunsOncePerTick) {
    proto_result = 1;
    CLOCK_StartTimer(1, proto_cb);
    // Fall 30 ms behind inside a tick: the callback does not run 30 times at once.
    struct Stall {
        static uint16_t cb() {
            _usleep(30000);
            CLOCK_StartTimer(0, proto_cb);
            return 1;
        }
    };
    CLOCK_StartTimer(0, Stall::cb);
    HEADLESS_Advance(1);
    proto_calls = 0;
    HEADLESS_Advance(3);
    EXPECT_EQ(proto_calls, 3);
}

// Just below the 32-bit wrap, just below the sign change, and at 0.
INSTANTIATE_TEST_SUITE_P(StartTimes, ClockTick, ::testing::Values(0u, 0xFFFFFF00u, 0x7FFFFFC0u));

TEST(ClockReached, ComparesBySignedDifference) {
    struct Case {
        uint32_t now, deadline;
        bool reached;
    };
    const Case cases[] = {
        {100, 100, true},       {99, 100, false},        {101, 100, true},
        {5, 0xFFFFFFF0u, true}, {0xFFFFFFF0u, 5, false}, {0x80000000u, 0x7FFFFFFFu, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLOCK_Reached(c.now, c.deadline), c.reached) << c.now << " " << c.deadline;
}
}  // namespace
