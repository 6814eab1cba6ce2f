// The whole firmware in this process on the headless platform: start-up up to
// the first idle wait, and the power-off path.
#include <gtest/gtest.h>

#include <csetjmp>
#include <filesystem>

#include "app/main.h"
#include "core/records.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "tests/support/headless_run.h"

namespace {
std::jmp_buf back_to_test;
int idle_calls;
uint32_t first_idle_ms;
ClockState first_idle_clock;
uint32_t power_off_ms;
uint32_t exit_ms;
int exit_status;
bool play_shutdown_tune;

void on_idle() {
    if (idle_calls++ == 0) {
        first_idle_ms = CLOCK_getms();
        first_idle_clock = CLOCK_GetState();
    }
    if (idle_calls == 50) {
        Transmitter.music_shutdown = play_shutdown_tune;
        power_off_ms = CLOCK_getms();
        EMU_SetPowerDown();
    }
    if (idle_calls > 100000) std::longjmp(back_to_test, 2);  // never shut down
    HEADLESS_Advance(1);
}

void on_exit(int status) {
    exit_status = status;
    exit_ms = CLOCK_getms();
    std::longjmp(back_to_test, 1);
}

class Firmware : public ::testing::Test {
protected:
    txtest::FileSystemCopy files{true};
    void SetUp() override {
        idle_calls = 0;
        exit_status = -1;
        HEADLESS_Reset(1000);
        HEADLESS_SetIdle(on_idle);
        HEADLESS_SetExit(on_exit);
    }
    void TearDown() override {
        HEADLESS_SetIdle(nullptr);
        HEADLESS_SetExit(nullptr);
    }
    int run_firmware() {
        const int how = setjmp(back_to_test);
        if (how == 0) firmware_main();
        return how;
    }
};

TEST_F(Firmware, StartsWaitsForTheFirst100msTickAndShutsDownAtOnce) {
    play_shutdown_tune = false;
    ASSERT_EQ(run_firmware(), 1);
    // The callbacks were armed after start-up had loaded everything; the first
    // idle wait comes only after the first low-priority flag.
    EXPECT_TRUE(first_idle_clock.timer_enable & (1 << LOW_PRIORITY));
    EXPECT_TRUE(first_idle_clock.timer_enable & (1 << MEDIUM_PRIORITY));
    const uint32_t armed_at = first_idle_clock.msec_cbtime[LOW_PRIORITY] - 2 * LOW_PRIORITY_MSEC;
    EXPECT_GE(first_idle_ms - armed_at, 100u);
    EXPECT_LT(first_idle_ms - armed_at, 500u);  // the module check may wait for its chips
    EXPECT_EQ(exit_status, 0);
    // Without the shutdown tune the next pass exits.
    EXPECT_LE(exit_ms - power_off_ms, 5u);
}

TEST_F(Firmware, TheShutdownTuneDelaysTheExitBy700ms) {
    play_shutdown_tune = true;
    ASSERT_EQ(run_firmware(), 1);
    EXPECT_EQ(exit_status, 0);
    EXPECT_GE(exit_ms - power_off_ms, 700u);
    EXPECT_LE(exit_ms - power_off_ms, 706u);
}

TEST_F(Firmware, HoldingEnterAtStartShowsUsbModeUntilPowerOff) {
    play_shutdown_tune = true;
    EMU_SetButton(16, true);  // Enter
    ASSERT_EQ(run_firmware(), 1);
    // USB mode: the clock callbacks were never armed and no tune delayed the exit.
    EXPECT_EQ(first_idle_clock.timer_enable & 3, 0);
    EXPECT_LE(exit_ms - power_off_ms, 2u);
}
}  // namespace
