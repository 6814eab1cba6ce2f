// The real window driven by scripts, under Xvfb: txemu --script against
// txemu-headless, and the telemetry panel. Each is a tool script; without
// Xvfb or the windowed build there is nothing to run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void RunWindowTool(const char* tool) {
    const fs::path txemu = fs::path(TX_HEADLESS_BIN).parent_path() / "txemu";
    if (!fs::exists(txemu) || !have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "no windowed build or no Xvfb";
    const std::string cmd = std::string(TX_SOURCE_DIR) + "/tools/" + tool + " " + txemu.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
}

TEST(WindowScript, PrintsTheScreensTheRunnerPrints) { RunWindowTool("window_script_test.sh"); }
}  // namespace

namespace {
TEST(TelemetryPanel, AValueEnteredArrivesOnTheMonitor) { RunWindowTool("telemetry_panel_test.sh"); }
}  // namespace
