// Screens whose lists have no rows: Enter there must leave the firmware
// answering, so that power off still saves what was changed before.
#include <gtest/gtest.h>

#include "tests/pages/screen_runner.h"
#include "tests/support/headless_run.h"

namespace {

using screens::downs;
using screens::ini_value;
using screens::shows;

// No channel has a template: the channel monitor lists nothing.
const char* const kNoTemplates = "name=Empty\nmixermode=Advanced\n[radio]\nprotocol=None\nnum_channels=8\n";
// The timers page, first timer's type one step on, back to the main page.
const std::string kChangeTimer =
    "wait 4000\npress Enter\nwait 300\npress Enter\nwait 300\n" + downs(2) +
    "press Enter\nwait 300\npress Right\nwait 200\npress Exit\nwait 300\npress Exit\nwait 300\npress Exit\n"
    "wait 300\n";

struct Case {
    const char* name;
    std::string model_extra;  // appended to the model file
    std::string open;         // from the main page to the empty list
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EmptyList : public ::testing::TestWithParam<Case> {};

TEST_P(EmptyList, EnterKeepsTheFirmwareAnsweringAndPowerOffSaves) {
    const Case& c = GetParam();
    txtest::FileSystemCopy files;
    files.Write("models/model1.ini", std::string(kNoTemplates) + c.model_extra);
    const std::string script =
        kChangeTimer + c.open +
        "wait 300\nscreen\npress Enter\nwait 300\npress Enter 800\nwait 300\n"
        "screen\npress Down\npress Up\npress Right\npress Left\npress Enter\nwait 300\nscreen\npower off\n";
    const txtest::RunResult r = txtest::RunHeadlessBounded(files, script, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_TRUE(shows(r.screens[0], "Mixer output")) << r.screens[0];
    EXPECT_TRUE(shows(r.screens[2], "Mixer output")) << r.screens[2];
    EXPECT_EQ(ini_value(files.Read("models/model1.ini"), "timer1", "type"), "stop-prop");
}

INSTANTIATE_TEST_SUITE_P(ChannelMonitor, EmptyList,
                         ::testing::Values(Case{"Menu", "",
                                                "press Enter\nwait 300\npress Down\npress Enter\nwait 300\n"
                                                "press Down\npress Enter\n"},
                                           Case{"QuickPage", "[gui-66x26]\nquickpage1=Channel monitor\n",
                                                "hold Up\nwait 800\n"
                                                "release Up\n"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
