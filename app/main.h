// Start-up, the cooperative event loop and the shutdown path.
#pragma once

#include <cstdint>

#include "hal/power.h"

// The firmware's main: never returns (the process ends in PWR_Shutdown).
[[noreturn]] void firmware_main();
void Init();
void EventLoop();
void medium_priority_cb();
void VIDEO_Update();
void TOUCH_Handler();
// Resets the event loop's own state (the video statics) for a fresh start.
void MAIN_Init();
// What power-off and closing the window do before the end: ends a range test
// (so the model's own power is saved), then saves the model and the settings
// where they changed. 1 when nothing was lost; 0 when a save failed (each
// failure is reported on standard error).
int MAIN_SaveBeforePowerOff();
