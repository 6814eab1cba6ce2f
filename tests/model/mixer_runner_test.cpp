// The whole firmware through txemu-headless: a model file with a few lines,
// inputs set by the script, the channels printed by `channels`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/headless_run.h"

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

    void stick_mode(int mode) {
        files.Write("tx.ini", "current_model=1\nmode=" + std::to_string(mode) + "\n");
    }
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

// A helicopter: 120-degree swash from three virtual channels, a throttle
// curve with a hold on GEAR1, a dead band plus a virtual channel on the
// rudder, a smooth curve multiplied by a knob, trims on a stick and on a
// channel.
constexpr const char* HELI = R"(name=HeliCheck
type=heli
[radio]
protocol=None
num_channels=8
[channel1]
template=cyclic1
subtrim=15
[channel2]
template=cyclic2
reverse=1
[channel3]
template=complex
safetysw=GEAR1
safetyval=-110
scalar=80
scalar-=50
[mixer]
src=THR
dest=Ch3
curvetype=5point
points=-100,-20,30,65,100
[mixer]
src=THR
dest=Ch3
switch=FMODE1
curvetype=5point
points=60,60,65,80,100
[channel4]
template=complex
max=90
min=-40
[mixer]
src=RUD
dest=Ch4
curvetype=deadband
points=100,100
[mixer]
src=Virt4
dest=Ch4
muxtype=add
scalar=50
[channel6]
template=cyclic3
[channel7]
template=complex
[mixer]
src=AUX4
dest=Ch7
curvetype=3point
smooth=1
points=0,50,100
[mixer]
src=AUX5
dest=Ch7
muxtype=multiply
[virtchan1]
template=expo_dr
[mixer]
src=AIL
dest=Virt1
curvetype=expo
points=50,50
[virtchan2]
template=expo_dr
[mixer]
src=ELE
dest=Virt2
[virtchan3]
template=complex
[mixer]
src=THR
dest=Virt3
curvetype=3point
points=-80,0,80
[virtchan4]
template=complex
[mixer]
src=AUX6
dest=Virt4
curvetype=absval
points=0
[trim1]
src=RIGHT_H
pos=TRIMRH+
neg=TRIMRH-
step=10
[trim2]
src=Ch4
pos=TRIMLH+
neg=TRIMLH-
step=20
[swash]
type=120
ail_mix=60
ele_mix=50
col_mix=40
)";

TEST_F(MixerRunner, AHelicopterWorkedOutByHand) {
    files.Write("models/model1.ini", HELI);
    stick_mode(1);
    const std::string out =
        run("wait 300\ninput AIL 4000\ninput ELE -3000\ninput THR 5000\ninput RUD 5000\n"
            "input AUX4 -5000\ninput AUX5 5000\ninput AUX6 -6000\nwait 50\nchannels\n"
            "press TRIMRH+\npress TRIMRH+\npress TRIMLH-\nwait 50\nchannels\n"
            "switch FMODE 1\nswitch GEAR 1\nwait 50\nchannels\n"
            "input THR -5000\nwait 20\nchannels\n");
    // Virt1 = expo 50 of 4000 = 2320, Virt2 = -3000, Virt3 = 3-point at 50 %
    // = 4000, Virt4 = |AUX6| = 6000. Mixes: A = 60 % of 2320 = 1392, E = 50 %
    // of -3000 = -1500, C = 40 % of 4000 = 1600. Ch1 = C - E + 1.5 % sub-trim;
    // Ch2 = -(C + E/2 + A); Ch6 = C + E/2 - A. Ch3 = 5-point at 50 % = 6500,
    // scaled 80 %. Ch4 = dead band 10 % of 5000 = 4444, + 50 % of Virt4.
    // Ch7 = smooth 3-point at -50 % = 2500, x AUX5 50 %.
    // Two presses of TRIMRH+ (step 10: 1 % each) add 200 to Virt1 (A = 1512);
    // TRIMLH- (step 20: 2 %) takes 200 from Ch4. GEAR1 holds the throttle at
    // -110 %, scaled 50 % below zero. THR at -50 %: Virt3 = -4000, C = -1600.
    EXPECT_EQ(out,
              "3250 -2242 5200 7444 0 -542 1250 0 0 0 0 0 0 0 0 0\n"
              "3250 -2362 5200 7244 0 -662 1250 0 0 0 0 0 0 0 0 0\n"
              "3250 -2362 -5500 7244 0 -662 1250 0 0 0 0 0 0 0 0 0\n"
              "50 838 -5500 7244 0 -3862 1250 0 0 0 0 0 0 0 0 0\n");
}

}  // namespace
