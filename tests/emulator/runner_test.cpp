// txemu-headless end to end: script errors, channels, power-off, determinism.
#include <gtest/gtest.h>

#include "tests/support/headless_run.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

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
