// The telemetry alarms on the virtual clock: firing, repeating, muting,
// falling silent when values stop, and the order alarms are examined in.
#include <gtest/gtest.h>

#include <vector>

#include "core/records.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "tests/support/clean_firmware.h"
#include "tests/support/local_model_hooks.h"

namespace {

// The protocol that runs is the test's: DEVO telemetry, switched on.
class Alarms : public ::testing::Test {
protected:
    txtest::LocalModelHooks hooks;

    void Start(uint32_t start_ms) {
        HEADLESS_Reset(start_ms);
        CLOCK_Init();
        txtest::ResetModelFloor();
        hooks.telemetry_state = 1;
        hooks.telemetry_resets = 0;
        TELEMETRY_SetType(TELEM_DEVO);
    }
    void SetUp() override { Start(1000); }
    void Watch(int i, int value, int32_t level, bool below = false) {
        Model.telem_alarm[i] = static_cast<uint8_t>(value);
        Model.telem_alarm_val[i] = level;
        if (below) Model.telem_alarm_below |= 1u << i;
    }
    // The event loop's 100 ms passes; while `feeding`, the protocol delivers
    // value n = v before every pass. Returns the times (ms from the start of
    // this run) at which alarm tunes began.
    std::vector<uint32_t> Run(uint32_t ms, int n = 0, int32_t v = 0) {
        std::vector<uint32_t> tunes;
        for (uint32_t now = 100; now <= ms; now += 100) {
            HEADLESS_Advance(100);
            if (n) {
                Telemetry.value[n] = v;
                TELEMETRY_SetUpdated(n);
            }
            const uint32_t before = TELEMETRY_AlarmTunes();
            TELEMETRY_Alarm();
            if (TELEMETRY_AlarmTunes() != before) tunes.push_back(now);
        }
        return tunes;
    }
};

TEST_F(Alarms, SoundsAndRepeatsWhileAboveItsLevel) {
    Watch(0, TELEM_DEVO_VOLT1, 100);
    EXPECT_TRUE(Run(3000, TELEM_DEVO_VOLT1, 100).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
    const auto tunes = Run(12000, TELEM_DEVO_VOLT1, 101);
    ASSERT_GE(tunes.size(), 4u);
    EXPECT_LE(tunes.front(), 700u);
    for (size_t i = 1; i < tunes.size(); i++) {
        EXPECT_GE(tunes[i] - tunes[i - 1], 2000u);
        EXPECT_LE(tunes[i] - tunes[i - 1], 2600u);
    }
    EXPECT_EQ(TELEMETRY_AlarmState(0), 1);
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
    // Back under the level: quiet again.
    EXPECT_TRUE(Run(1000, TELEM_DEVO_VOLT1, 99).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
}

TEST_F(Alarms, BelowDirection) {
    Watch(2, TELEM_DEVO_VOLT2, 100, true);
    EXPECT_TRUE(Run(2000, TELEM_DEVO_VOLT2, 101).empty());
    EXPECT_FALSE(Run(2000, TELEM_DEVO_VOLT2, 100).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(2), 1);
}

TEST_F(Alarms, FallsSilentWhenTheValueStopsArriving) {
    Watch(1, TELEM_DEVO_VOLT1, 100);
    Run(2000, TELEM_DEVO_VOLT1, 500);
    ASSERT_EQ(TELEMETRY_AlarmState(1), 1);
    uint32_t silent_at = 0;
    for (uint32_t t = 100; t <= 15000 && !silent_at; t += 100) {
        Run(100);
        if (TELEMETRY_AlarmState(1) == 0) silent_at = t;
    }
    ASSERT_NE(silent_at, 0u);
    EXPECT_GE(silent_at, 4000u);  // counts as arrived for 5 to 10 s
    EXPECT_LE(silent_at, 10600u);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));
}

TEST_F(Alarms, UpdatedForFiveToTenSecondsAfterArrival) {
    Run(1000);
    TELEMETRY_SetUpdated(TELEM_DEVO_RPM1);
    Run(4900);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_RPM1));
    Run(5200);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DEVO_RPM1));
}

TEST_F(Alarms, MutedUntilTheValueRisesAgain) {
    Watch(0, TELEM_DEVO_VOLT1, 100);
    Run(1000, TELEM_DEVO_VOLT1, 150);
    ASSERT_EQ(TELEMETRY_AlarmState(0), 1);
    TELEMETRY_MuteAlarm();
    EXPECT_EQ(TELEMETRY_AlarmState(0), 2);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
    EXPECT_TRUE(Run(4000, TELEM_DEVO_VOLT1, 250).empty());  // 150 + 100: not beyond
    EXPECT_FALSE(Run(2000, TELEM_DEVO_VOLT1, 251).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 1);
}

TEST_F(Alarms, MuteOnlyTouchesSoundingAlarms) {
    Watch(0, TELEM_DEVO_VOLT1, 100);
    Watch(1, TELEM_DEVO_VOLT1, 1000);
    Run(1000, TELEM_DEVO_VOLT1, 150);
    TELEMETRY_MuteAlarm();
    EXPECT_EQ(TELEMETRY_AlarmState(0), 2);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 0);
    TELEMETRY_ResetAlarm(0);
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
    TELEMETRY_ResetAlarm(-1);  // ignored
    TELEMETRY_ResetAlarm(TELEM_NUM_ALARMS);
}

// One alarm per call, in turn, and the same alarm at most every 500 ms.
TEST_F(Alarms, OnePerCallAndNotTooOften) {
    Watch(0, TELEM_DEVO_VOLT1, 100);
    Telemetry.value[TELEM_DEVO_VOLT1] = 200;
    TELEMETRY_SetUpdated(TELEM_DEVO_VOLT1);
    HEADLESS_Advance(1000);
    for (int call = 1; call <= 5; call++) {
        TELEMETRY_Alarm();
        EXPECT_EQ(TELEMETRY_AlarmState(0), 0) << call;
    }
    TELEMETRY_Alarm();  // the sixth call examines alarm 0
    EXPECT_EQ(TELEMETRY_AlarmState(0), 1);
    Telemetry.value[TELEM_DEVO_VOLT1] = 50;
    for (int call = 0; call < 6; call++) TELEMETRY_Alarm();
    EXPECT_EQ(TELEMETRY_AlarmState(0), 1);  // examined again only after 500 ms
    HEADLESS_Advance(500);
    for (int call = 0; call < 6; call++) TELEMETRY_Alarm();
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
}

TEST_F(Alarms, NothingWhileTelemetryIsOff) {
    Watch(0, TELEM_DEVO_VOLT1, 100);
    hooks.telemetry_state = 0;
    EXPECT_TRUE(Run(3000, TELEM_DEVO_VOLT1, 500).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
}

TEST_F(Alarms, ExtremeValuesAndLevelsDoNotOverflow) {
    Watch(0, TELEM_DEVO_RPM1, INT32_MAX);
    Watch(1, TELEM_DEVO_RPM1, INT32_MIN);
    EXPECT_FALSE(Run(1200, TELEM_DEVO_RPM1, INT32_MIN + 1).empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 1);
    TELEMETRY_MuteAlarm();
    Watch(1, TELEM_DEVO_RPM1, INT32_MIN, true);
    Run(1200, TELEM_DEVO_RPM1, INT32_MAX - 1);
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 0);
}

TEST_F(Alarms, KeepsWorkingAcrossTheClockWrap) {
    Start(0xFFFFFFFFu - 4000);
    Watch(0, TELEM_DEVO_VOLT1, 100);
    const auto tunes = Run(14000, TELEM_DEVO_VOLT1, 500);
    ASSERT_GE(tunes.size(), 5u);
    for (size_t i = 1; i < tunes.size(); i++) EXPECT_LE(tunes[i] - tunes[i - 1], 2600u);
}

TEST_F(Alarms, HasAlarmLooksAtTheFirstAlarmOfTheValue) {
    Watch(0, TELEM_DEVO_VOLT3, 1000);  // first alarm on Volt3: quiet
    Watch(1, TELEM_DEVO_VOLT3, 10);    // second: sounding
    Run(1500, TELEM_DEVO_VOLT3, 100);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 1);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT3));
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_RPM2));
}

TEST_F(Alarms, ResetValuesAsksTheProtocol) {
    TELEMETRY_ResetValues();
    EXPECT_EQ(hooks.telemetry_resets, 1);
}

}  // namespace
