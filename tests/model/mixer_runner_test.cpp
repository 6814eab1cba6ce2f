// The whole firmware through txemu-headless: a model file with a few lines,
// inputs set by the script, the channels printed by `channels`.
#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* MODEL = R"(name=Mixer test
type=plane
[radio]
protocol=None
num_channels=8
[mixer]
src=AIL
dest=Ch1
[mixer]
src=ELE
dest=Ch2
scalar=50
offset=10
[mixer]
src=THR
dest=Ch3
curvetype=3point
points=0,50,100
[mixer]
src=RUD
dest=Ch4
switch=GEAR1
[mixer]
src=Ch1
dest=Ch5
muxtype=replace
[mixer]
src=!AUX4
dest=Ch5
muxtype=add
scalar=20
[channel1]
template=simple
[channel2]
template=simple
[channel3]
template=expo_dr
[channel4]
template=complex
reverse=1
[channel5]
template=complex
max=60
[trim1]
src=RIGHT_H
pos=TRIMRH+
neg=TRIMRH-
step=10
)";

class MixerRunner : public ::testing::Test {
protected:
    txtest::FileSystemCopy files;
    void SetUp() override { files.Write("models/model1.ini", MODEL); }

    void stick_mode(int mode) { files.Write("tx.ini", "current_model=1\nmode=" + std::to_string(mode) + "\n"); }
    // The runner's standard output; its exit status must be 0.
    std::string run(const std::string& script) {
        const txtest::RunResult r = txtest::RunHeadless(files, script);
        EXPECT_EQ(r.status, 0) << script << r.err;
        return r.out;
    }
};

constexpr const char* INPUTS =
    "wait 300\ninput AIL 5000\ninput ELE -4000\ninput THR 5000\ninput RUD 2500\n"
    "input AUX4 -5000\nwait 20\n";

TEST_F(MixerRunner, ChannelsFollowTheInputsThroughTheLines) {
    stick_mode(1);
    const std::string out = run(std::string(INPUTS) + "channels\nswitch GEAR 1\nwait 20\nchannels\n");
    // Ch1 AIL; Ch2 -4000 / 2 + 10 %; Ch3 the curve at 50 %; Ch4 off until GEAR
    // is at 1, then RUD reversed; Ch5 Ch1 + 20 % of !AUX4, limited to 60 %
    EXPECT_EQ(out,
              "5000 -1000 7500 0 6000 0 0 0 0 0 0 0 0 0 0 0\n"
              "5000 -1000 7500 -2500 6000 0 0 0 0 0 0 0 0 0 0 0\n");
}

TEST_F(MixerRunner, StickModeTwoSwapsElevatorAndThrottle) {
    stick_mode(2);
    const std::string out = run(std::string(INPUTS) + "channels\n");
    // ELE comes from the THR stick (5000), THR from the ELE stick (-4000)
    EXPECT_EQ(out, "5000 3500 3000 0 6000 0 0 0 0 0 0 0 0 0 0 0\n");
}

TEST_F(MixerRunner, TrimButtonsStepTheTrim) {
    stick_mode(1);
    const std::string out = run(std::string(INPUTS) +
                                "press TRIMRH+\npress TRIMRH+\nchannels\n"
                                "press TRIMRH-\nchannels\n");
    // step 10: 1 % per press on Ch1 (and on Ch5, which reads Ch1's slot)
    EXPECT_EQ(out,
              "5200 -1000 7500 0 6000 0 0 0 0 0 0 0 0 0 0 0\n"
              "5100 -1000 7500 0 6000 0 0 0 0 0 0 0 0 0 0 0\n");
}

}  // namespace
