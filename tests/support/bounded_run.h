// txemu-headless on a script, stopped after a wall-clock bound: a firmware
// that stops answering (a loop that never reaches its idle wait) shows as a
// failed run instead of a test that never ends.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/headless_run.h"

namespace txtest {

inline constexpr int TIMED_OUT = 124;  // the status `timeout` gives a run it stopped

struct BoundedResult {
    int status = -1;                   // exit status; TIMED_OUT when it was stopped
    std::vector<std::string> screens;  // each `screen`: 26 lines joined by '\n'
    std::string out;                   // standard output as printed
    std::string err;
};

// Runs the script in `files`' root; `seconds` bounds the whole run.
inline BoundedResult RunHeadlessBounded(const FileSystemCopy& files, const std::string& script,
                                        int seconds) {
    const fs::path script_file = files.root() / "bounded_script.txt";
    const fs::path err_file = files.root() / "bounded_stderr.txt";
    std::ofstream(script_file) << script;
    const std::string cmd = "cd " + files.root().string() + " && timeout -k 5 " + std::to_string(seconds) + " " +
                            TX_HEADLESS_BIN + " " + script_file.string() + " 2>" + err_file.string();
    BoundedResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadFile(err_file);
    r.out = out;
    std::istringstream in(out);
    std::string line, screen;
    int lines = 0;
    while (std::getline(in, line)) {
        screen += line + "\n";
        if (++lines == 26) {
            r.screens.push_back(screen);
            screen.clear();
            lines = 0;
        }
    }
    return r;
}

}  // namespace txtest
