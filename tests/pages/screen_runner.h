// The whole firmware driven through txemu-headless on a scratch copy of the
// shipped file system: the script reaches a screen through the menus, edits
// it with the buttons, and the test reads the screens printed and the files
// written at power-off.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_text.h"

namespace screens {

namespace fs = std::filesystem;

using txtest::RunResult;

// A plain advanced-mode plane with four simple channels and no protocol, so
// that no bind or safety dialog covers the screens.
inline const char* const kPlainModel =
    "name=Plain\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=None\nnum_channels=8\ntx_power=150mW\n\n"
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n\n"
    "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n\n"
    "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n\n";
// The same on the DEVO protocol (whose module has an amplifier) with
// telemetry on; a fixed ID so that it does not bind at start.
inline std::string devo_model() {
    std::string m = kPlainModel;
    m.replace(m.find("protocol=None"), 13, "protocol=DEVO\nfixed_id=123456");
    return m + "[protocol_opts]\nTelemetry=On\n";
}

// Script pieces. The welcome screen shows 3.5 s; Enter on the main page
// opens the main menu.
inline const char* const kStart = "wait 4000\npress Enter\nwait 300\n";
inline std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "press Down\n";
    return s;
}
inline std::string presses(const char* button, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += std::string("press ") + button + "\n";
    return s;
}
// Entry `row` of the model menu (advanced mode: Model setup, Mixer, Timers,
// Telemetry config, Trims, Datalog, Main page config).
inline std::string model_menu(int row) {
    return std::string(kStart) + "press Enter\nwait 300\n" + downs(row) + "press Enter\nwait 300\n";
}
// Entry `row` of the transmitter menu (Transmitter config, Channel monitor,
// Telemetry monitor, Range Test).
inline std::string tx_menu(int row) {
    return std::string(kStart) + "press Down\npress Enter\nwait 300\n" + downs(row) +
           "press Enter\nwait 300\n";
}
inline const char* const kScreen = "wait 300\nscreen\n";

using txtest::Spaced;
inline bool shows(const std::string& screen, const std::string& text) {
    return txtest::ScreenHas(screen, text);
}
// The line of the screen that holds `text`, or "".
inline std::string line_with(const std::string& screen, const std::string& text) {
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);)
        if (line.find(Spaced(text)) != std::string::npos) return line;
    return "";
}

// The value of `key` in [section] of an INI text ("" for the top), or "".
inline std::string ini_value(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line[0] == ' ') line.erase(0, 1);
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos && current == section && line.substr(0, eq) == key)
            return line.substr(eq + 1);
    }
    return "";
}

class ScreenTest : public ::testing::Test {
protected:
    txtest::FileSystemCopy copy;
    const fs::path root = copy.root(), files = copy.dir();

    void SetUp() override {
        write("models/model1.ini", kPlainModel);
        fs::remove(files / "tx.ini");  // the defaults: stick mode 2, splash 3.5 s
    }

    void write(const std::string& path, const std::string& text) const { copy.Write(path, text); }
    std::string read(const std::string& path) const { return copy.Read(path); }

    RunResult run(const std::string& script) const { return txtest::RunHeadless(copy, script); }
    // Runs and expects a clean exit and `n` screens.
    RunResult run_ok(const std::string& script, size_t n) const {
        RunResult r = run(script);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.screens.size(), n) << r.err;
        r.screens.resize(n);
        return r;
    }
};

}  // namespace screens
