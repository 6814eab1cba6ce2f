// txemu-headless --stats: the tick statistics on standard error at exit,
// standard output unchanged.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"

namespace {
using txtest::FileSystemCopy;

txtest::RunResult run(const FileSystemCopy& files, const std::string& options, const std::string& script) {
    txtest::RunOptions o;
    o.args = options;
    return txtest::RunHeadless(files, script, o);
}

TEST(RunnerStats, PrintedOnStandardErrorOnlyWhenAsked) {
    FileSystemCopy files;
    const std::string script = "wait 10000\nchannels\n";
    const auto plain = run(files, "", script);
    const auto stats = run(files, "--stats", script);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(stats.status, 0);
    EXPECT_EQ(stats.out, plain.out);
    EXPECT_EQ(plain.err.find("ticks run"), std::string::npos) << plain.err;
    // The virtual clock is exact: slots 5 ms apart, except the few caught up
    // after the protocol's start-up held a tick.
    EXPECT_NE(stats.err.find("txemu-headless: ticks run: "), std::string::npos) << stats.err;
    EXPECT_NE(stats.err.find("interval p50 5.000 ms, p99 5.000 ms, max 5.000 ms; "), std::string::npos)
        << stats.err;
    EXPECT_NE(stats.err.find("short, 0 over"), std::string::npos) << stats.err;
    EXPECT_NE(stats.err.find("txemu-headless: protocol callbacks: "), std::string::npos) << stats.err;
}

// A command that fails while the firmware runs still ends with the figures.
TEST(RunnerStats, AlsoWhenALineFailsWhileRunning) {
    FileSystemCopy files;
    const auto r = run(files, "--stats", "wait 500\nscreenshot /no/such/dir/x.png\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("txemu-headless: mixer slots: "), std::string::npos) << r.err;
}
}  // namespace
