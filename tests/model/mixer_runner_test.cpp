// The whole firmware through txemu-headless: a model file with a few lines,
// inputs set by the script, the channels printed by `channels`.
#include <gtest/gtest.h>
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
    fs::path root;
    void SetUp() override {
        char tmpl[] = "/tmp/txemu-mixer-XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "filesystem");
        fs::copy(fs::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR", root / "filesystem/vevid12a-DOR",
                 fs::copy_options::recursive);
        std::ofstream(root / "filesystem/vevid12a-DOR/models/model1.ini") << MODEL;
    }
    void TearDown() override { fs::remove_all(root); }

    void stick_mode(int mode) {
        std::ofstream(root / "filesystem/vevid12a-DOR/tx.ini") << "current_model=1\nmode=" << mode << "\n";
    }
    // The runner's standard output; its exit status must be 0.
    std::string run(const std::string& script) {
        std::ofstream(root / "script.txt") << script;
        const std::string cmd = "cd " + root.string() + " && " + TX_HEADLESS_BIN + " script.txt 2>/dev/null";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        const int st = pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << script;
        return out;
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
