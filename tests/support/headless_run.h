// What firmware-in-the-loop tests share: a temporary copy of the shipped file
// system (the shipped one is never changed), and txemu-headless run on it
// with a script, its output split into the screens it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace txtest {
namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A temporary directory holding filesystem/vevid12a-DOR copied from the
// source tree; `enter` makes it the current directory for the test's life.
class FileSystemCopy {
public:
    explicit FileSystemCopy(bool enter = false) : entered_(enter) {
        old_ = fs::current_path();
        char tmpl[] = "/tmp/txemu-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directories(root_ / "filesystem");
        fs::copy(fs::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR", dir(), fs::copy_options::recursive);
        if (entered_) fs::current_path(root_);
    }
    ~FileSystemCopy() {
        if (entered_) fs::current_path(old_);
        fs::remove_all(root_);
    }
    FileSystemCopy(const FileSystemCopy&) = delete;
    FileSystemCopy& operator=(const FileSystemCopy&) = delete;

    const fs::path& root() const { return root_; }
    fs::path dir() const { return root_ / "filesystem/vevid12a-DOR"; }
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir() / rel).parent_path());
        std::ofstream(dir() / rel) << text;
    }
    std::string Read(const std::string& rel) const { return ReadFile(dir() / rel); }
    bool Exists(const std::string& rel) const { return fs::exists(dir() / rel); }

private:
    bool entered_;
    fs::path old_, root_;
};

inline constexpr int TIMED_OUT = 124;  // the status `timeout` gives a run it stopped

struct RunResult {
    int status = -1;                   // the runner's exit status; -1 if it did not exit
    std::string out;                   // its standard output
    std::string err;                   // its standard error
    std::vector<std::string> screens;  // each `screen` of `out`: 26 lines joined by '\n'
};

// How a run is started besides its script.
struct RunOptions {
    fs::path where;           // the directory to start in; default the copy's root
    std::string prefix;       // shell words before the runner (a limit, another user)
    std::string args;         // runner options before the script (--stats)
    std::string stdout_to;    // a file for standard output instead of the pipe
    std::string script_path;  // the script argument instead of the script file
    int seconds = 0;          // a wall-clock bound on the whole run, 0 for none
};

// The screens printed in `out`: 26 lines each, the runner prints nothing
// else for them.
inline std::vector<std::string> SplitScreens(const std::string& out) {
    std::vector<std::string> screens;
    std::istringstream in(out);
    std::string line, screen;
    int lines = 0;
    while (std::getline(in, line)) {
        screen += line + "\n";
        if (++lines == 26) {
            screens.push_back(screen);
            screen.clear();
            lines = 0;
        }
    }
    return screens;
}

// Runs txemu-headless on `script` (written to a file in the copy's root).
// With a bound, a firmware that stops answering (a loop that never reaches
// its idle wait) shows as a run with status TIMED_OUT instead of a test that
// never ends.
inline RunResult RunHeadless(const FileSystemCopy& files, const std::string& script, const RunOptions& o) {
    const fs::path script_file = files.root() / "script.txt";
    const fs::path err_file = files.root() / "stderr.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string bound = o.seconds > 0 ? " timeout -k 5 " + std::to_string(o.seconds) : "";
    const std::string cmd = "cd " + (o.where.empty() ? files.root() : o.where).string() + " && " + o.prefix +
                            bound + " " + TX_HEADLESS_BIN + " " + o.args + " " +
                            (o.script_path.empty() ? script_file.string() : o.script_path) + " 2>" +
                            err_file.string() + (o.stdout_to.empty() ? "" : " >" + o.stdout_to);
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadFile(err_file);
    r.screens = SplitScreens(r.out);
    return r;
}

// Runs txemu-headless in `where` (default: the copy's root) on `script`.
inline RunResult RunHeadless(const FileSystemCopy& files, const std::string& script,
                             const fs::path& where = {}) {
    RunOptions o;
    o.where = where;
    return RunHeadless(files, script, o);
}

// The same, stopped after `seconds`.
inline RunResult RunHeadlessBounded(const FileSystemCopy& files, const std::string& script, int seconds) {
    RunOptions o;
    o.seconds = seconds;
    return RunHeadless(files, script, o);
}
}  // namespace txtest
