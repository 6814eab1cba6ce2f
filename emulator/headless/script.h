// The scripted runner's commands: parsed from a script up front, then fed to
// the firmware from its idle wait.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { Wait, Press, Hold, Release, Input, Switch, Screen, Screenshot, Channels, Trace, PowerOff };
    Kind kind;
    int line;
    int target;  // button bit, input number or switch index
    int value;   // milliseconds, input value or switch position
    std::string path;
};

// The longest line a script may hold, without its line end.
inline constexpr size_t SCRIPT_MAX_LINE = 1000;

// Parses the whole script; on the first bad line (too long, a NUL byte, a bad
// command) or a read error returns false and sets `error` to a message naming
// it. A UTF-8 byte-order mark before the first line is skipped.
bool SCRIPT_Parse(FILE* in, std::vector<ScriptCommand>& out, std::string& error);

// Makes the runner feed `cmds` to the firmware. Relative paths in the script
// are taken from `base_dir`, the directory the runner was started in.
void SCRIPT_Install(std::vector<ScriptCommand> cmds, const std::string& base_dir, FILE* out);

// Text of the display (26 lines of 66 characters) and its PNG image, supplied
// by the display module once it is there.
using ScreenTextFn = void (*)(FILE* out);
using ScreenshotFn = bool (*)(const char* path);
void SCRIPT_SetDisplayHooks(ScreenTextFn text, ScreenshotFn shot);
