/*
 * Keeps virtual time in a counter that moves on only when a call asks for it, so a run does not
 * depend on the host's clock. Outside a tick, waits go through step_one_ms, which adds one
 * millisecond and fires the tick once the armed wake-up is reached; the tick then arms the next
 * one through arm(). No tick can fire until CLOCK_Init has started them.
 */
#include <cstdlib>

#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/tick_stats.h"
#include "emulator/common/tick_wake.h"
#include "emulator/common/tone.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "hal/sound.h"

namespace {
uint32_t now_ms;
uint32_t us_remainder;
HeadlessIdle idle_hook;
HeadlessExit exit_hook;
ToneGenerator tone;
HeadlessSoundHook sound_hook;

// The virtual one-shot timer: the tick runs on the first millisecond that
// reaches the wake-up it was armed for.
bool timer_armed;
uint32_t timer_wake;

void arm(uint32_t wake_ms) {
    timer_armed = true;
    timer_wake = wake_ms;
}
void disarm() { timer_armed = false; }

void step_one_ms() {
    now_ms++;
    if (timer_armed && CLOCK_Reached(now_ms, timer_wake)) {
        // Cleared before the call, because TICKWAKE_Fire arms the next wake-up through arm();
        // clearing it afterwards would lose that wake-up.
        timer_armed = false;
        TICKWAKE_Fire();
    }
}
}  // namespace

void HEADLESS_Reset(uint32_t start_ms) {
    now_ms = start_ms;
    us_remainder = 0;
    TICKWAKE_Stop();
    timer_armed = false;
    CLOCK_ResetState();
    EMU_ResetInputs();
    tone.reset();
}

void HEADLESS_Advance(uint32_t ms) {
    while (ms--) step_one_ms();
}

void HEADLESS_SetIdle(HeadlessIdle idle) { idle_hook = idle; }
void HEADLESS_SetExit(HeadlessExit on_exit) { exit_hook = on_exit; }

void HEADLESS_Exit(int status) {
    if (exit_hook) exit_hook(status);
    // Reached when the hook returns too, so control never goes back to the caller.
    std::exit(status);
}

void CLOCK_Init() {
    CLOCK_ResetState();
    TICKSTATS_Reset();
    // The tick starts 100 ms after CLOCK_Init.
    TICKWAKE_Start(TickTimer{arm, disarm, nullptr}, now_ms + 100);
}

uint32_t CLOCK_getms() { return now_ms; }

void CLOCK_WaitForTick() { step_one_ms(); }

void _usleep(uint32_t usec) {
    // Parts of a millisecond carry over between calls: two sleeps of 600 us advance 0 ms, then 1
    // ms, and leave 200 us.
    us_remainder += usec;
    const uint32_t ms = us_remainder / 1000;
    us_remainder %= 1000;
    if (TICKWAKE_InTick())
        now_ms += ms;  // an interrupt cannot be interrupted by the next tick
    else
        HEADLESS_Advance(ms);
}

void PWR_Sleep() {
    if (idle_hook)
        idle_hook();
    else
        step_one_ms();
}

int PWR_CheckPowerSwitch() { return EMU_PowerDown() ? 1 : 0; }

void PWR_Shutdown(int status) { HEADLESS_Exit(status); }

// No sound device: the buzzer's tone generator runs only when a test renders it.
void SOUND_Init() {}
void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    tone.set_frequency(frequency, volume);
    if (sound_hook) sound_hook();
}
void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)()) { tone.start(msec, next_note_cb); }
void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)()) {
    tone.start(msec, next_note_cb);
}
void SOUND_Stop() { tone.stop(); }

ToneGenerator& HEADLESS_Tone() { return tone; }
void HEADLESS_SetSoundHook(HeadlessSoundHook hook) { sound_hook = hook; }
