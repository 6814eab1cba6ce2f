// Random presses of every button, long ones included, from the main page:
// after each one the firmware still answers (the runner gets its next
// command only when the firmware idles), and power off still saves and
// ends with status 0. Fixed seeds, so a failure replays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/pages/screen_runner.h"
#include "tests/support/headless_run.h"

namespace {

constexpr int kSteps = 3000;

// xorshift32: the same sequence on every platform.
struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

constexpr const char* kNav[] = {"Enter", "Exit", "Up", "Down", "Left", "Right"};
constexpr const char* kTrims[] = {"TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+",
                                  "TRIMRH-", "TRIMRH+", "TRIM_L-", "TRIM_L+", "TRIM_R-", "TRIM_R+"};

// Every step is a press and a "channels" line: the count of lines printed
// says how many steps the firmware answered.
std::string random_script(uint32_t seed) {
    Random rnd{seed};
    std::string s = "wait 4000\n";
    for (int i = 0; i < kSteps; i++) {
        // The navigation buttons most of the time: they move through the screens.
        const uint32_t pick = rnd.below(30);
        const char* button = pick < 24 ? kNav[pick % 6] : kTrims[rnd.below(12)];
        const uint32_t kind = rnd.below(10);
        const int ms = kind == 0 ? 900 : kind == 1 ? 600 : 40 + static_cast<int>(rnd.below(80));
        s += std::string("press ") + button + " " + std::to_string(ms) + "\nchannels\n";
    }
    return s + "power off\n";
}

int count_lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

struct Case {
    const char* name;
    int model;  // shipped model number, 0: one with no templates
    uint32_t seed;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RandomPresses : public ::testing::TestWithParam<Case> {};

TEST_P(RandomPresses, FirmwareKeepsAnsweringAndPowerOffSaves) {
    const Case& c = GetParam();
    txtest::FileSystemCopy files;
    const int model = c.model ? c.model : 1;
    if (!c.model)
        files.Write("models/model1.ini",
                    "name=Bare\nmixermode=Advanced\n[radio]\nprotocol=None\nnum_channels=8\n");
    files.Write("tx.ini", "current_model=" + std::to_string(model) + "\n");
    const txtest::RunResult r = txtest::RunHeadlessBounded(files, random_script(c.seed), 120);
    EXPECT_EQ(count_lines(r.out), kSteps) << "the firmware stopped answering after that many steps\n"
                                          << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    // Power off wrote the settings and left the models whole.
    const std::string tx = files.Read("tx.ini");
    EXPECT_NE(tx.find("current_model="), std::string::npos) << tx;
    for (int m = 1; m <= 3; m++) {
        const std::string text = files.Read("models/model" + std::to_string(m) + ".ini");
        EXPECT_EQ(text.rfind("name=", 0), 0u) << m << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, RandomPresses,
                         ::testing::Values(Case{"Model1", 1, 0x1234567u}, Case{"Model2", 2, 0x89abcdefu},
                                           Case{"Model3", 3, 0x2468aceu}, Case{"NoTemplates", 0, 0x13579bdu},
                                           Case{"NoTemplatesAgain", 0, 0xfeedbeefu}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
