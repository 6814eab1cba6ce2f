// What a script command does on every platform: the controls, the display
// read-outs, the bus trace, the chips' scripted answers and telemetry set by
// hand. The platforms add the timing (wait, press, hold, release, power off).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emulator/common/script_parse.h"
#include "hal/clock.h"

// The timing both platforms give a script: a release is followed by at least
// SCRIPT_RELEASE_SETTLE_MS and by one screen refresh (the 100 ms work, flagged
// by SCRIPT_REFRESH_BIT) before the next command, so that two presses in a row
// are seen as two and what the release did is on the screen the next command
// reads; where no refresh comes (USB mode) it is waited for
// SCRIPT_REFRESH_WAIT_LIMIT_MS; a firmware that has not shut down
// SCRIPT_POWER_OFF_LIMIT_MS after "power off" is stuck.
inline constexpr uint32_t SCRIPT_RELEASE_SETTLE_MS = 20;
inline constexpr uint8_t SCRIPT_REFRESH_BIT = 1u << LOW_PRIORITY;
inline constexpr uint32_t SCRIPT_REFRESH_WAIT_LIMIT_MS = 250;
inline constexpr uint32_t SCRIPT_POWER_OFF_LIMIT_MS = 600000;

// Where output goes and whom messages name ("txemu-headless: line 3: ...").
// Relative paths in the script are taken from `base_dir`.
void SCRIPTRUN_Init(const char* program, const std::string& base_dir, FILE* out);

// Runs `c` if it is one of the commands above; false for a timing command.
// A command that cannot be done ends the run: SCRIPTRUN_Fail.
bool SCRIPTRUN_Common(const ScriptCommand& c);

// Runs the trace and the chips' answers that come before the first wait,
// press or hold (they act at power-on, so they see the whole start-up) and
// takes them out of `commands`.
void SCRIPTRUN_PowerOnCommands(std::vector<ScriptCommand>& commands);

// A message naming the line on standard error, the outputs closed, exit 2.
[[noreturn]] void SCRIPTRUN_Fail(int line, const std::string& what);

// Flushes and closes what the script wrote (standard output, the trace); a
// failure ends the run with a message and exit status 2.
void SCRIPTRUN_CloseOutputs();

// Text of the display (26 lines of 66 characters) and its PNG image, supplied
// by the platform's display.
using ScreenTextFn = void (*)(FILE* out);
using ScreenshotFn = bool (*)(const char* path);
void SCRIPT_SetDisplayHooks(ScreenTextFn text, ScreenshotFn shot);
