// The headless platform: a virtual millisecond clock advanced only by the
// foreground's own waits, so the same inputs give the same run, byte for byte.
#pragma once

#include <cstdint>

// Back to power-on: clock at `start_ms`, no ticks armed, controls reset.
void HEADLESS_Reset(uint32_t start_ms = 0);

// Advances virtual time by `ms`, running every 1 ms tick that falls due.
void HEADLESS_Advance(uint32_t ms);

// What PWR_Sleep does when the firmware idles: by default it advances one
// millisecond. The scripted runner installs its own to feed the script.
using HeadlessIdle = void (*)();
void HEADLESS_SetIdle(HeadlessIdle idle);

// What PWR_Shutdown does after flushing: by default exit(status).
using HeadlessExit = void (*)(int status);
void HEADLESS_SetExit(HeadlessExit on_exit);
[[noreturn]] void HEADLESS_Exit(int status);

// The buzzer: the same tone generator as the window's, rendered only by tests.
class ToneGenerator;
ToneGenerator& HEADLESS_Tone();
// Called after every SOUND_SetFrequency (a test's stand-in for a tick that
// comes at that moment); nullptr for none.
using HeadlessSoundHook = void (*)();
void HEADLESS_SetSoundHook(HeadlessSoundHook hook);
