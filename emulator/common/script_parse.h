// The script language of txemu-headless and of txemu --script: the commands,
// parsed from a script up front.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        Wait,
        Press,
        Hold,
        Release,
        Input,
        Switch,
        Screen,
        Screenshot,
        Channels,
        Trace,
        PowerOff,
        Telemetry,    // name, text: set a value as received
        Answer,       // target chip, value register, bytes: one-shot answers
        AnswerClear,  // target chip
        Register,     // target chip, value register, bytes[0]; no bytes: clear it
    };
    Kind kind;
    int line;
    int target;        // button bit, input number, switch index or chip
    int value;         // milliseconds, input value, switch position or register
    std::string path;  // a file; the telemetry value's name
    std::string text;  // the telemetry value as written
    std::vector<uint8_t> bytes;
};

// The longest line a script may hold, without its line end.
inline constexpr size_t SCRIPT_MAX_LINE = 1000;

// Parses the whole script; on the first bad line (too long, a NUL byte, a bad
// command) or a read error returns false and sets `error` to a message naming
// it. A UTF-8 byte-order mark before the first line is skipped.
bool SCRIPT_Parse(FILE* in, std::vector<ScriptCommand>& out, std::string& error);

// SCRIPT_Parse on the file at `path`; also false, with `error` saying why,
// when it cannot be opened or is a directory.
bool SCRIPT_ReadFile(const char* path, std::vector<ScriptCommand>& out, std::string& error);

// True for the commands that act at power-on when they come before the first
// wait, press or hold: the bus trace and the chips' scripted answers.
bool SCRIPT_IsPowerOnCommand(const ScriptCommand& c);
