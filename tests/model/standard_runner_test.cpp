// Standard mode switched on from the model setup screen of the running
// firmware, right after start-up (no standard model loaded before).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/headless_run.h"

namespace {

// The standard helicopter template, as an advanced-mode model.
std::string advanced_copy_of_the_standard_template() {
    const std::string tmpl =
        txtest::ReadFile(std::string(TX_SOURCE_DIR) + "/filesystem/vevid12a-DOR/template/heli_std.ini");
    const size_t body = tmpl.find("[channel1]");
    EXPECT_NE(body, std::string::npos);
    return "name=Heli\ntype=heli\nmixermode=Advanced\nautomap=1\n[radio]\nprotocol=None\nnum_channels=8\n" +
           tmpl.substr(body);
}

TEST(StandardRunner, AnAdvancedHeliOfTheStandardShapeSwitchesToStandard) {
    txtest::FileSystemCopy files;
    files.Write("models/model1.ini", advanced_copy_of_the_standard_template());
    // Main menu, model menu, model setup; down to "Mixer GUI", one step right.
    std::string script = "wait 4000\npress Enter\npress Enter\npress Enter\nwait 300\n";
    for (int i = 0; i < 11; i++) script += "press Down\n";
    script += "press Right\nwait 300\nscreen\nwait 200\npower off\n";
    const txtest::RunResult r = txtest::RunHeadless(files, script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Model needs reset"), std::string::npos);
    EXPECT_EQ(r.out.find("n e e d s"), std::string::npos) << r.out;
    const std::string model = files.Read("models/model1.ini");
    EXPECT_NE(model.find("mixermode=Standard"), std::string::npos) << model;
}

}  // namespace
