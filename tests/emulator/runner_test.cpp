// txemu-headless end to end: script errors, channels, power-off, determinism.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "emulator/headless/script.h"
#include "tests/support/headless_run.h"

namespace fs = std::filesystem;

namespace {
using txtest::RunResult;

// Runs the runner on a fresh copy of the shipped file system.
class Runner : public ::testing::Test {
protected:
    txtest::FileSystemCopy files;
    RunResult run(const std::string& script, const fs::path& where = {}) {
        return txtest::RunHeadless(files, script, where);
    }
};

TEST_F(Runner, BadLinesAreNamedAndExitTwo) {
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"wait 10\nfly away\n", "line 2"},
        {"press Launch\n", "line 1"},
        {"# comment\n\ninput THR\n", "line 3"},
        {"input THR 20000\n", "line 1"},
        {"input NOSE 10\n", "line 1"},
        {"switch GEAR 2\n", "line 1"},
        {"switch FMODE x\n", "line 1"},
        {"wait\n", "line 1"},
        {"power on\n", "line 1"},
        {"press Enter 0\n", "line 1"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(Runner, ChannelsPrintSixteenValues) {
    const RunResult r = run("wait 200\nchannels\n");
    ASSERT_EQ(r.status, 0) << r.err;
    int count = 0;
    for (size_t i = 0; i < r.out.size(); i++)
        if (r.out[i] == ' ') count++;
    EXPECT_EQ(count, 15);
    EXPECT_EQ(r.out.back(), '\n');
}

TEST_F(Runner, SticksAnswerToTheirFunctionAndToTheirReadOutName) {
    // Input 3 is THR, read-out RIGHT_V; input 4 is RUD, read-out LEFT_H.
    const RunResult a = run("wait 300\ninput THR 4000\ninput LEFT_H 2000\nwait 50\nchannels\n");
    const RunResult b = run("wait 300\ninput right_v 4000\ninput RUD 2000\nwait 50\nchannels\n");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    const RunResult c = run("wait 300\nwait 50\nchannels\n");
    EXPECT_NE(a.out, c.out);
}

TEST_F(Runner, SameScriptSameOutput) {
    const std::string script =
        "wait 300\ninput AIL 3000\nswitch MIX 2 # a comment\nwait 50\nchannels\n"
        "press Down 250\nhold Enter\nwait 30\nrelease Enter\nchannels\n";
    const RunResult a = run(script);
    const RunResult b = run(script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_FALSE(a.out.empty());
}

TEST_F(Runner, PowerOffEndsThroughTheFirmware) {
    const RunResult r = run("wait 100\npower off\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Runner, WithoutTheFileSystemItWaitsInUsbModeForPowerOff) {
    const fs::path empty = files.root() / "empty";
    fs::create_directories(empty);
    EXPECT_EQ(run("wait 500\npower off\n", empty).status, 0);
    // Nothing was written where there was no file system.
    EXPECT_TRUE(fs::is_empty(empty));
}
}  // namespace

// ---- output, script files and saves that fail ---------------------------------
namespace {
using txtest::RunOptions;

class RunnerFailures : public Runner {
protected:
    RunResult run_with(const std::string& script, const RunOptions& o) {
        return txtest::RunHeadless(files, script, o);
    }
    // As root, mode bits stop nothing: the run is made by "nobody", who owns
    // the copy; otherwise by the user running the tests.
    RunOptions unprivileged() {
        RunOptions o;
        if (geteuid() == 0) {
            owner(65534);
            o.prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        }
        return o;
    }
    // Gives the copy back to the user running the tests.
    void privileged() {
        if (geteuid() == 0) owner(0);
    }
    void owner(uid_t uid) {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(files.root(), ec))
            if (lchown(e.path().c_str(), uid, uid) != 0) ADD_FAILURE() << e.path();
        if (chown(files.root().c_str(), uid, uid) != 0) ADD_FAILURE() << files.root();
    }
    // A small file system, full, in place of models/: a size-limited tmpfs
    // where this machine lets an unprivileged user mount one, else a limit on
    // the size of files, which fails writes the same way.
    static RunOptions full_models() {
        RunOptions o;
        if (std::system("unshare -rm true >/dev/null 2>&1") == 0)
            o.prefix =
                "unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs filesystem/vevid12a-DOR/models && "
                "head -c 4096 /dev/zero >filesystem/vevid12a-DOR/models/fill 2>/dev/null; exec \"$0\" "
                "\"$@\"'";
        else
            o.prefix = "trap \"\" XFSZ; ulimit -f 1;";
        return o;
    }
};

TEST_F(RunnerFailures, LostOutputIsAFailure) {
    // Standard output on a full disk.
    RunOptions full;
    full.stdout_to = "/dev/full";
    RunResult r = run_with("wait 200\nchannels\nscreen\n", full);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the standard output"), std::string::npos) << r.err;
    // The trace file on a full disk (DEVO talks to its chip all the time).
    r = run("trace /dev/full\nwait 3000\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the trace file"), std::string::npos) << r.err;
    // The same through power off: the firmware's status gives way to the loss.
    r = run_with("wait 200\nchannels\npower off\n", full);
    EXPECT_EQ(r.status, 2) << r.err;
    // Written output is all there.
    r = run("trace trace.txt\nwait 3000\nchannels\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(txtest::ReadFile(files.root() / "trace.txt").empty());
}

TEST_F(RunnerFailures, ScriptFilesThatAreNoScripts) {
    RunOptions dir;
    dir.script_path = files.root().string();
    RunResult r = run_with("", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;

    r = run(std::string("wait 10\nwait 1\0 0\n", 17));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 2: a NUL byte in the line"), std::string::npos) << r.err;

    r = run("wait 10\n" + std::string(SCRIPT_MAX_LINE + 1, 'w') + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 2: line too long"), std::string::npos) << r.err;
    // The longest line is taken (a comment here).
    r = run("wait 10\n#" + std::string(SCRIPT_MAX_LINE - 1, 'w') + "\nchannels\n");
    EXPECT_EQ(r.status, 0) << r.err;

    // A byte-order mark before the first command is no part of it.
    r = run("\xEF\xBB\xBFwait 200\r\nchannels\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, run("wait 200\nchannels\n").out);
}

TEST_F(RunnerFailures, APowerOffWhoseSaveFailsSaysSoAndExitsOne) {
    const struct {
        const char* what;
        const char* reason;
    } cases[] = {
        {"read-only", "Permission denied"},
        {"missing", "No such file or directory"},
        {"full", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path models = files.dir() / "models";
        if (fs::exists(models)) fs::permissions(models, fs::perms::owner_all);
        fs::remove_all(models);
        fs::create_directories(models);
        RunOptions o;
        if (std::string(c.what) == "read-only") {
            o = unprivileged();
            fs::permissions(models, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        } else if (std::string(c.what) == "missing") {
            fs::remove_all(models);
        } else {
            o = full_models();
        }
        // Without its file the model is new, and changed: power off saves it.
        const RunResult r = run_with("wait 300\npower off\n", o);
        privileged();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("Cannot save models/model1.ini"), std::string::npos) << r.err;
        if (c.reason) {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }
    // And a save that works is exit 0 again.
    fs::create_directories(files.dir() / "models");
    const RunResult ok = run("wait 300\npower off\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(files.dir() / "models/model1.ini"));
}

TEST_F(RunnerFailures, AModelFileThatCannotBeReadIsKeptThroughPowerOff) {
    const fs::path model = files.dir() / "models/model1.ini";
    const std::string before = txtest::ReadFile(model);
    RunOptions o = unprivileged();
    fs::permissions(model, fs::perms::none);
    const RunResult r = run_with("wait 300\npower off\n", o);
    privileged();
    // Nothing of it was changed, so nothing was lost.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Cannot read models/model1.ini: Permission denied"), std::string::npos) << r.err;
    fs::permissions(model, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(txtest::ReadFile(model), before);
}
}  // namespace

namespace {
// A press (or release) runs on until the screen has been refreshed after the
// release: a screen right after it shows what the release did, as a user sees.
TEST_F(Runner, AScreenRightAfterAPressShowsWhatTheReleaseDid) {
    const char* const steps[] = {
        "press Enter", "press Down", "press Enter", "press Exit", "hold Down\nwait 50\nrelease Down",
        "press Exit"};
    std::string now = "wait 4000\n", later = "wait 4000\n";
    for (const char* s : steps) {
        now += std::string(s) + "\nscreen\n";
        later += std::string(s) + "\nwait 300\nscreen\n";
    }
    const RunResult a = run(now);
    const RunResult b = run(later);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // The steps changed the screen: the menus opened and closed.
    std::set<std::string> distinct;
    std::istringstream lines(a.out);
    std::string screen, line;
    for (int n = 1; std::getline(lines, line); n++) {
        screen += line + "\n";
        if (n % 26 == 0) distinct.insert(std::exchange(screen, {}));
    }
    EXPECT_GE(distinct.size(), 3u);
}
}  // namespace
