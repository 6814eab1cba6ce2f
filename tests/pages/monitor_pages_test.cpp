// The channel monitor and the telemetry monitor, through the menus of the
// running firmware.
#include "tests/pages/screen_runner.h"

namespace screens {
namespace {

using ChannelMonitor = ScreenTest;
using TelemetryMonitor = ScreenTest;

TEST_F(ChannelMonitor, ShowsTheMixerOutputsThenTheInputs) {
    const RunResult r = run_ok(tx_menu(1) + kScreen + "input AIL 5000\n" + kScreen + "press Right\n" +
                                   kScreen + "press Left\n" + kScreen + "press Exit\n" + kScreen,
                               5);
    // Four channels with a template: four items in two rows.
    EXPECT_TRUE(shows(r.screens[0], "Mixer output"));
    EXPECT_TRUE(shows(r.screens[0], "->"));
    EXPECT_NE(line_with(r.screens[0], "Ch1").find(Spaced("Ch2")), std::string::npos);
    EXPECT_NE(line_with(r.screens[0], "Ch3").find(Spaced("Ch4")), std::string::npos);
    EXPECT_FALSE(shows(r.screens[0], "Ch5"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "Ch3"), "-100"));  // throttle stick at its bottom
    EXPECT_TRUE(shows(line_with(r.screens[1], "Ch1"), "50"));
    EXPECT_TRUE(shows(r.screens[2], "Stick input"));
    EXPECT_TRUE(shows(r.screens[2], "<-"));
    EXPECT_TRUE(shows(line_with(r.screens[2], "AIL"), "50"));
    EXPECT_TRUE(shows(r.screens[2], "FMODE2"));
    EXPECT_TRUE(shows(r.screens[3], "Mixer output"));
    EXPECT_TRUE(shows(r.screens[4], "Transmitter menu"));
}

TEST_F(ChannelMonitor, ExtendedPpmInputsAreCappedAtEight) {
    // A count above eight in the file: the inputs view lists PPM1-PPM8 and
    // the 22 inputs, and scrolls through all of them.
    write("models/model1.ini", std::string(kPlainModel) + "[ppm-in]\nmode=extend\nnum_channels=40\n");
    const RunResult r = run_ok(tx_menu(1) + "press Right\n" + kScreen + downs(6) + kScreen, 2);
    EXPECT_TRUE(shows(r.screens[0], "PPM1"));
    EXPECT_TRUE(shows(r.screens[0], "PPM8"));
    EXPECT_FALSE(shows(r.screens[0], "PPM9"));
    EXPECT_FALSE(shows(r.screens[0], "FMODE2"));  // 15 rows: the last ones below the view
    EXPECT_TRUE(shows(r.screens[1], "FMODE2"));
}

TEST_F(ChannelMonitor, OpensOnTheMixerOutputsFromTheMenuEveryTime) {
    // Left on the inputs view, leave, come back: the menu opens the outputs.
    const RunResult r =
        run_ok(tx_menu(1) + "press Right\nwait 200\npress Exit\nwait 300\npress Enter\n" + kScreen, 1);
    EXPECT_TRUE(shows(r.screens[0], "Mixer output"));
}

TEST_F(TelemetryMonitor, WithoutTelemetryOnlyTheMessage) {
    const RunResult r =
        run_ok(tx_menu(2) + kScreen + "press Right\n" + kScreen + "press Exit\n" + kScreen, 3);
    EXPECT_TRUE(shows(r.screens[0], "Telemetry"));
    EXPECT_TRUE(shows(r.screens[0], "is not supported"));
    EXPECT_EQ(r.screens[1], r.screens[0]);  // Right does nothing
    EXPECT_TRUE(shows(r.screens[2], "Transmitter menu"));
}

TEST_F(TelemetryMonitor, TelemetryTurnedOff) {
    std::string model = devo_model();
    model.replace(model.find("Telemetry=On"), 12, "Telemetry=Off");
    write("models/model1.ini", model);
    const RunResult r = run_ok(tx_menu(2) + kScreen + "press Left\n" + kScreen, 2);
    EXPECT_TRUE(shows(r.screens[0], "is turned off"));
    EXPECT_EQ(r.screens[1], r.screens[0]);
}

TEST_F(TelemetryMonitor, DevoLayoutAndTheGpsPage) {
    write("models/model1.ini", devo_model());
    const RunResult r = run_ok(tx_menu(2) + kScreen + "press Right\n" + kScreen + "press Left\n" + kScreen +
                                   "press Exit\n" + kScreen,
                               4);
    for (const char* heading : {"Temp", "Volt", "RPM", "->"})
        EXPECT_TRUE(shows(r.screens[0], heading)) << heading;
    EXPECT_TRUE(shows(r.screens[1], "Telemetry monitor"));
    EXPECT_TRUE(shows(r.screens[1], "GPS"));
    EXPECT_TRUE(shows(r.screens[1], "<-"));
    for (const char* name : {"Latitude:", "Longitude:", "Altitude:", "Speed:", "Time:"})
        EXPECT_TRUE(shows(r.screens[1], name)) << name;
    EXPECT_TRUE(shows(r.screens[2], "Temp"));
    EXPECT_TRUE(shows(r.screens[3], "Transmitter menu"));
}

}  // namespace
}  // namespace screens
