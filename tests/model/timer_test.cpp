// Model timers and the inactivity alarm on the virtual clock.
#include "model/timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "tests/model/model_fixture.h"

namespace {

// Whole vectors of these pairs are compared with an expected list, so a missing, extra, early or
// misplaced sound fails the test. The vector is shared by the tests, hence the clear in SetUp.
std::vector<std::pair<int, Music>> played;  // (update number, event)
// Counts passes from 1, since run() raises it before TIMER_Update; `record` stamps sounds with it.
int update_number;
int waiting;

void record(Music m) { played.emplace_back(update_number, m); }
int waiting_for_safe() { return waiting; }
// The initialisers are positional: the sound callback first, then the query for the safety wait.
// The object has static lifetime, so the pointer handed to TIMER_SetActions stays valid.
constexpr TimerActions test_actions = {record, waiting_for_safe};

class Timers : public ModelTest {
protected:
    // Also called again inside loops over cases, so whatever one case leaves in the log, the
    // counter or the wait flag has to be put back here.
    void SetUp() override {
        ModelTest::SetUp();
        played.clear();
        update_number = 0;
        waiting = 0;
        // The first value is where pre-alerts begin, 30 s before time-up. The other two, both 10
        // s, space the alerts before and after zero.
        Transmitter.countdown_timer_settings = {30000, 10000, 10000};
        TIMER_SetActions(&test_actions);
    }
    void TearDown() override {
        TIMER_SetActions(nullptr);
        ModelTest::TearDown();
    }
    // `n` passes of the 100 ms work, the mixer cycle before each.
    static void run(int n) {
        for (int i = 0; i < n; i++) {
            // The order matters: the clock moves first so that the pass has 100 ms to account for,
            // then the mixer refreshes the switches and channels that the timers read.
            HEADLESS_Advance(100);
            MIXER_CalcChannels();
            update_number++;
            TIMER_Update();
        }
    }
    static void set(unsigned i, TimerType type, uint8_t src = 0, uint16_t time = 0) {
        Model.timers[i].type = type;
        Model.timers[i].src = src;
        Model.timers[i].time = time;
        // Reset comes last because the starting value depends on the fields above: a countdown
        // with time 60 starts at 60000 ms, a permanent timer at the value stored in the model.
        TIMER_Reset(i);
    }
};

TEST(TimerText, SetStringAndName) {
    const struct {
        int32_t ms;
        const char* text;
    } cases[] = {
        {65000, "01:05"},        {-5000, "-00:05"},         {3725000, "01:02:05"}, {0, "00:00"},
        {999, "00:00"},          {-999, "-00:00"},          {3599999, "59:59"},    {3600000, "01:00:00"},
        {359999900, "99:59:59"}, {INT32_MIN, "-596:31:23"},
    };
    // The longest case needs 11 characters and the terminator. INT32_MIN is 2147483 whole seconds,
    // or 596 h 31 min 23 s, and its magnitude does not fit in an int32_t. Parts of a second are
    // cut toward zero but the sign stays, so -999 gives "-00:00".
    char buf[24];
    for (const auto& c : cases) EXPECT_STREQ(TIMER_SetString(buf, c.ms), c.text) << c.ms;
    EXPECT_STREQ(TIMER_Name(buf, 0), "Timer1");
    EXPECT_STREQ(TIMER_Name(buf, 3), "Timer4");
}

TEST_F(Timers, StopwatchRunsWhileItsSwitchIsOn) {
    set(0, TIMER_STOPWATCH, GEAR1);
    run(10);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    run(11);  // the first pass starts it
    EXPECT_EQ(TIMER_GetValue(0), 1000);
    EMU_SetSwitch(EmuSwitch::GEAR, 0);
    run(30);
    EXPECT_EQ(TIMER_GetValue(0), 1000);  // paused, value kept
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    // One pass to restart and five that count: 1000 + 500.
    run(6);
    EXPECT_EQ(TIMER_GetValue(0), 1500);
    EXPECT_TRUE(played.empty());
}

TEST_F(Timers, ByHand) {
    set(1, TIMER_STOPWATCH);
    run(5);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    TIMER_StartStop(1);
    // Started by hand, the timer counts from the call itself, so five passes give the full 500 ms.
    // A start by switch is only noticed in a pass, which then counts nothing.
    run(5);
    EXPECT_EQ(TIMER_GetValue(1), 500);
    TIMER_StartStop(1);
    run(5);
    EXPECT_EQ(TIMER_GetValue(1), 500);
    TIMER_Reset(1);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    // only a permanent timer takes a value
    TIMER_SetValue(1, 1234);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    TIMER_StartStop(9);  // no such timer
    EXPECT_EQ(TIMER_GetValue(9), 0);
}

TEST_F(Timers, CountdownPreAlertsAndTimeUp) {
    set(0, TIMER_COUNTDOWN, 0, 60);
    EXPECT_EQ(TIMER_GetValue(0), 60000);
    TIMER_StartStop(0);
    // Pass k leaves 60000 - 100 k. Pass 300 leaves exactly 30000 and warns, while time-up waits
    // for pass 601, the first to leave a value below zero.
    run(950);
    // pass k sees 60000 - 100 (k - 1): pre-alerts as 30, 20 and 10 s are
    // passed, time-up as 0 is passed, then every 10 s below zero
    const std::vector<std::pair<int, Music>> expected = {
        {300, MUSIC_TIMER_WARNING}, {400, MUSIC_TIMER_WARNING}, {500, MUSIC_TIMER_WARNING},
        {601, MUSIC_ALARM1},        {700, MUSIC_ALARM1},        {800, MUSIC_ALARM1},
        {900, MUSIC_ALARM1},
    };
    EXPECT_EQ(played, expected);
    EXPECT_EQ(TIMER_GetValue(0), 60000 - 95000);
}

TEST_F(Timers, ShortCountdownHasNoPreAlert) {
    set(2, TIMER_COUNTDOWN, 0, 10);
    TIMER_StartStop(2);
    // The timer starts at 10 s, already below the 30 s mark, and passes no pre-alert. Pass 150
    // leaves -5000, short of the first repeat at -10000. The alarm goes by index: timer 2 plays
    // MUSIC_ALARM3.
    run(150);
    const std::vector<std::pair<int, Music>> expected = {{101, MUSIC_ALARM3}};
    EXPECT_EQ(played, expected);
}

TEST_F(Timers, NoAlertsWhenTheIntervalsAreOff) {
    // Zero turns off the pre-alerts and the repeats, but not the time-up alarm. 800 passes reach
    // -20 s, where two repeats would have sounded with the usual settings.
    Transmitter.countdown_timer_settings = {0, 0, 0};
    set(3, TIMER_COUNTDOWN, 0, 60);
    TIMER_StartStop(3);
    run(800);
    const std::vector<std::pair<int, Music>> expected = {{601, MUSIC_ALARM4}};
    EXPECT_EQ(played, expected);
}

TEST_F(Timers, ProportionalSpeed) {
    const struct {
        const char* what;
        int32_t thr;
        TimerType type;
        // In ms. A 25 % throttle takes 250 ms off the 30 s countdown in one second; the
        // stopwatches ignore the time of 30.
        int32_t after_one_second;
    } cases[] = {
        {"half throttle, half speed", 5000, TIMER_STOPWATCH_PROP, 500},
        {"the magnitude counts", -5000, TIMER_STOPWATCH_PROP, 500},
        {"full throttle", 10000, TIMER_STOPWATCH_PROP, 1000},
        {"0.99 % is 0 %", 99, TIMER_STOPWATCH_PROP, 0},
        {"countdown, 25 %", 2500, TIMER_COUNTDOWN_PROP, 30000 - 250},
    };
    for (const auto& c : cases) {
        // The fixture has run this once already; running it per case gives each one an empty log
        // and a new pass count.
        SetUp();
        EMU_SetAnalog(3, c.thr);
        set(0, c.type, THR, 30);
        TIMER_StartStop(0);  // nothing for the proportional types
        run(10);
        EXPECT_EQ(TIMER_GetValue(0), c.after_one_second) << c.what;
    }
}

TEST_F(Timers, ProportionalSpeedIsCappedAtFullDeflection) {
    EMU_SetAnalog(3, 10000);
    load_lines({{0, THR, MUX_REPLACE, 125, 25}});  // 150 %
    set(0, TIMER_STOPWATCH_PROP, CH1);
    run(10);
    // Without the cap, 150 % would give 1500.
    EXPECT_EQ(TIMER_GetValue(0), 1000);
}

TEST_F(Timers, PpmInputSourceIsReadFromRaw) {
    set(0, TIMER_STOPWATCH_PROP, static_cast<uint8_t>(PPM1 + 7));
    raw[PPM1 + 7] = -7500;  // no capture runs: the mixer leaves it alone
    run(10);
    EXPECT_EQ(TIMER_GetValue(0), 750);
}

TEST_F(Timers, ProportionalWithoutSourceRunsAtSpeedZero) {
    set(0, TIMER_STOPWATCH_PROP);
    // Source 0 does not mean "by hand" here as it does for the plain stopwatch: the speed is read
    // from the source, and no source is 0 %.
    run(10);
    EXPECT_EQ(TIMER_GetValue(0), 0);
}

TEST_F(Timers, PermanentTimerWrapsAndIsKeptInTheModel) {
    Model.timers[1].val = 359999800;
    set(1, TIMER_PERMANENT);
    EXPECT_EQ(TIMER_GetValue(1), 359999800);
    TIMER_StartStop(1);
    // 359999800 + 100 reaches 359999900, and the timer starts over from 0.
    run(1);
    EXPECT_EQ(TIMER_GetValue(1), 0);  // above 99:59:59.9: back to 0
    EXPECT_EQ(Model.timers[1].val, 0);
    run(3);
    EXPECT_EQ(Model.timers[1].val, 300);
    TIMER_SetValue(1, 5000);
    EXPECT_EQ(TIMER_GetValue(1), 5000);
    EXPECT_EQ(Model.timers[1].val, 5000);
}

TEST_F(Timers, ResetSource) {
    set(0, TIMER_COUNTDOWN, 0, 20);
    // set() leaves this field alone, so it can be filled in afterwards.
    Model.timers[0].resetsrc = GEAR1;
    TIMER_StartStop(0);
    run(10);
    EXPECT_EQ(TIMER_GetValue(0), 19000);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    run(1);
    EXPECT_EQ(TIMER_GetValue(0), 20000);
    run(5);  // reset keeps it stopped
    EXPECT_EQ(TIMER_GetValue(0), 20000);
}

TEST_F(Timers, FrozenWhileTheProtocolWaitsForSafety) {
    set(0, TIMER_STOPWATCH, GEAR1);
    set(1, TIMER_STOPWATCH_PROP, THR);
    EMU_SetAnalog(3, 10000);
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    waiting = 1;
    run(50);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    waiting = 0;
    // The switched stopwatch uses this pass to start. The proportional one adds just this pass's
    // 100 ms, not the 5000 ms spent waiting.
    run(1);
    EXPECT_EQ(TIMER_GetValue(0), 0);    // started now
    EXPECT_EQ(TIMER_GetValue(1), 100);  // the wait is not counted
}

// ---- the inactivity alarm ----------------------------------------------------------

class PowerAlarm : public Timers {
protected:
    void SetUp() override {
        Timers::SetUp();
        Transmitter.power_alarm = 10;
    }
    static int shutdowns() {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise, so timer alarms are left out of the
        // count.
        for (const auto& p : played) n += p.second == MUSIC_SHUTDOWN;
        return n;
    }
};

TEST_F(PowerAlarm, SoundsEveryTwoSecondsAfterTenMinutesUntouched) {
    run(6000);  // armed at the first pass (100 ms) for 10 minutes
    EXPECT_EQ(shutdowns(), 0);
    // The deadline is 100 + 600000 = 600100 ms and must be exceeded, so pass 6001 is silent and
    // 6002 sounds. Likewise 2000 ms after that is pass 6022, and 6023 sounds. The next would be
    // 6107, beyond this run.
    run(100);
    // passes at 600.2 s, then each just over 2 s after the last
    const std::vector<std::pair<int, Music>> expected = {
        {6002, MUSIC_SHUTDOWN}, {6023, MUSIC_SHUTDOWN}, {6044, MUSIC_SHUTDOWN},
        {6065, MUSIC_SHUTDOWN}, {6086, MUSIC_SHUTDOWN},
    };
    EXPECT_EQ(played, expected);
    EMU_SetAnalog(1, 1000);  // a stick moved by 10 %
    run(5000);
    EXPECT_EQ(shutdowns(), 5);
}

TEST_F(PowerAlarm, Activity) {
    const struct {
        const char* what;
        void (*act)();
        bool active;
    } cases[] = {
        {"aileron 10 %", [] { EMU_SetAnalog(1, -1000); }, true},
        {"aileron 9.99 %", [] { EMU_SetAnalog(1, 999); }, false},
        {"rudder", [] { EMU_SetAnalog(4, 5000); }, true},
        {"the other vertical stick", [] { EMU_SetAnalog(2, 1000); }, true},
        {"throttle held anywhere", [] { EMU_SetAnalog(3, 9000); }, false},
        {"a knob", [] { EMU_SetAnalog(5, 9000); }, false},
        {"a button held", [] { EMU_SetButton(17, true); }, true},
    };
    for (const auto& c : cases) {
        SetUp();
        c.act();
        run(1);
        run(6000);
        // What is judged is passes 6002 to 6051. An alarm armed in pass 1 sounds in 6002, while a
        // stick or button still held as activity keeps putting it off.
        played.clear();
        run(50);
        EXPECT_EQ(shutdowns() == 0, c.active) << c.what;
        EMU_SetButton(17, false);
    }
}

TEST_F(PowerAlarm, ThrottleMovementCountsInTheStickMode) {
    Transmitter.mode = 2;  // throttle on hardware input 2; input 3 is the other vertical stick
    EMU_SetAnalog(2, -10000);
    run(5990);
    EMU_SetAnalog(2, -8999);  // moved by 1001
    // The movement in pass 5991 starts a new ten minutes, so nothing sounds around pass 6002. The
    // throttle then rests, and resting does not count, so the next 6000 passes do reach the alarm.
    run(100);
    EXPECT_EQ(shutdowns(), 0);
    run(6000);
    EXPECT_GT(shutdowns(), 0);
    played.clear();
    // Off centre by more than 1000, this stick silences an alarm that is already repeating.
    EMU_SetAnalog(3, 1200);
    run(100);
    EXPECT_EQ(shutdowns(), 0);
}

TEST_F(PowerAlarm, OffWhenZero) {
    Transmitter.power_alarm = 0;
    // 700 s, well past the ten minutes that the other tests use.
    run(7000);
    EXPECT_EQ(shutdowns(), 0);
}

}  // namespace
