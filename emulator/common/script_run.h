// What a script command does on every platform: the controls, the display
// read-outs, the bus trace, the chips' scripted answers and telemetry set by
// hand. The platforms add the timing (wait, press, hold, release, power off).
#pragma once

#include <cstdio>
#include <string>

#include "emulator/common/script_parse.h"

// Where output goes and whom messages name ("txemu-headless: line 3: ...").
// Relative paths in the script are taken from `base_dir`.
void SCRIPTRUN_Init(const char* program, const std::string& base_dir, FILE* out);

// Runs `c` if it is one of the commands above; false for a timing command.
// A command that cannot be done ends the run: SCRIPTRUN_Fail.
bool SCRIPTRUN_Common(const ScriptCommand& c);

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
