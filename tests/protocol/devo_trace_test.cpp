// The whole firmware running a DEVO model under the scripted runner: the
// `trace` log holds one well-formed line per bus transaction, and the DEVO
// packets in it follow their layout, timing and hop sequence, carry the stick
// positions the script sets, and bind when the model has no fixed ID.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace fs = std::filesystem;

namespace {
struct Line {
    uint32_t time;
    std::string chip;
    std::vector<int> out, in;
};

bool is_hex_byte(const std::string& w) {
    return w.size() == 2 && std::all_of(w.begin(), w.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

// "time CHIP > XX XX ... < XX XX ...", single spaces, upper-case hex.
bool parse_line(const std::string& s, Line& l) {
    if (s.empty() || s.find("  ") != std::string::npos || s.back() == ' ') return false;
    std::istringstream in(s);
    std::string time, w;
    if (!(in >> time >> l.chip >> w) || w != ">") return false;
    if (time.empty() ||
        !std::all_of(time.begin(), time.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    l.time = static_cast<uint32_t>(std::stoul(time));
    std::vector<int>* into = &l.out;
    while (in >> w) {
        if (w == "<" && into == &l.out) {
            into = &l.in;
        } else if (is_hex_byte(w)) {
            into->push_back(std::stoi(w, nullptr, 16));
        } else {
            return false;
        }
    }
    static const std::string chips[] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};
    return into == &l.in && !l.out.empty() &&
           std::find(std::begin(chips), std::end(chips), l.chip) != std::end(chips);
}

constexpr int CYRF_TX_IRQ_STATUS_READ = 0x04;
constexpr int CYRF_CHANNEL_WRITE = 0x80;
constexpr int CYRF_CRC_SEED_LSB_WRITE = 0x95;
constexpr int CYRF_TX_BUFFER_WRITE = 0xA0;

// Channel 1 from the aileron, 3 from the throttle, 5 from AUX4.
const std::string kMixers =
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
    "[channel5]\ntemplate=simple\n[mixer]\nsrc=AUX4\ndest=Ch5\n";

std::string devo_model(int fixed_id, const char* telemetry) {
    return "[radio]\nprotocol=DEVO\nnum_channels=8\nfixed_id=" + std::to_string(fixed_id) +
           "\n[protocol_opts]\nTelemetry=" + telemetry + "\n" + kMixers;
}

struct Trace {
    std::vector<Line> lines;
    std::vector<Line> packets;  // TX_BUFFER writes: 0xA0 and the 16 packet bytes
    std::vector<int> hops;      // CHANNEL writes after the start-up scan
};

class DevoTrace : public ::testing::Test {
protected:
    txtest::FileSystemCopy files;

    // Runs `setup` (script lines before the wait) and `ms` of flying on
    // `model`, and splits the trace.
    Trace Run(const std::string& model, uint32_t ms, const std::string& setup = "") {
        files.Write("models/model1.ini", model);
        const fs::path trace = files.root() / "trace.txt";
        fs::remove(trace);
        const txtest::RunResult r = txtest::RunHeadless(
            files, "trace " + trace.string() + "\n" + setup + "wait " + std::to_string(ms) + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        Trace t;
        std::ifstream in(trace);
        std::string s;
        bool scanned = false;
        while (std::getline(in, s)) {
            Line l;
            if (!parse_line(s, l)) {
                ADD_FAILURE() << "malformed trace line: " << s;
                continue;
            }
            EXPECT_EQ(l.out.size(), l.in.size()) << s;
            // The trace starts at power-on: the module check probes the
            // other chips too; the DEVO protocol talks to the CYRF6936 only.
            if (l.chip != "CYRF6936") {
                EXPECT_LE(l.time, 200u) << s;
                continue;
            }
            // The echoing bus, but for the emulated chip's "sent" status.
            if (l.out[0] == CYRF_TX_IRQ_STATUS_READ && l.out.size() == 2) {
                EXPECT_TRUE(l.in[1] == 0x00 || l.in[1] == 0x02) << s;
            } else {
                EXPECT_EQ(l.out, l.in) << s;
            }
            if (l.out[0] == CYRF_TX_BUFFER_WRITE) {
                scanned = true;
                t.packets.push_back(l);
            }
            if (scanned && l.out[0] == CYRF_CHANNEL_WRITE && l.out.size() == 2) t.hops.push_back(l.out[1]);
            t.lines.push_back(l);
        }
        return t;
    }
};

TEST_F(DevoTrace, PacketsOnTheBus) {
    const Trace t = Run(devo_model(1193046, "On"), 30000);
    const auto& packets = t.packets;
    ASSERT_GE(packets.size(), 12u);
    EXPECT_EQ(packets[9].out[1], 0x87);  // nine data packets, then the failsafe packet
    for (size_t i = 0; i < packets.size(); i++) {
        const auto& p = packets[i].out;
        ASSERT_EQ(p.size(), 17u);
        // Type: 8 channels, data groups 0 and 1 or the failsafe packet; the
        // model's ID in the last three bytes (the echoing chip's identifier is 0,
        // so whitening leaves the bytes as they are).
        EXPECT_TRUE(p[1] == 0x8B || p[1] == 0x8C || p[1] == 0x87) << i;
        if (p[1] != 0x87) {
            EXPECT_EQ(p[10] & 0x0F, 0x0B) << i;  // data: sign byte
        }
        EXPECT_EQ(p[11], 0x80 | (3 - static_cast<int>(i) % 4)) << i;  // model ID, packets left
        EXPECT_EQ((std::vector<int>{p[14], p[15], p[16]}), (std::vector<int>{0x56, 0x34, 0x12})) << i;
        if (i) {
            EXPECT_EQ(packets[i].time - packets[i - 1].time, 2400u) << i;
        }
    }
    // Four packets per channel over 4, 8, 12.
    ASSERT_GE(t.hops.size(), 3u);
    EXPECT_EQ((std::vector<int>(t.hops.begin(), t.hops.begin() + 3)), (std::vector<int>{8, 12, 4}));
}

TEST_F(DevoTrace, DataPacketsCarryTheScriptedSticks) {
    const Trace t = Run(devo_model(1193046, "On"), 8000, "input AIL 5000\ninput AUX4 -2500\n");
    ASSERT_GE(t.packets.size(), 2u);
    // Group 0: Ch1 +50 % = 800, Ch3 throttle at its start -100 % = 1600 with
    // its sign bit; group 1: Ch5 -25 % = 400, negative.
    EXPECT_EQ(t.packets[0].out, (std::vector<int>{0xA0, 0x8B, 0x20, 0x03, 0x00, 0x00, 0x40, 0x06, 0x00, 0x00,
                                                  0x2B, 0x83, 8, 12, 0x56, 0x34, 0x12}));
    EXPECT_EQ(t.packets[1].out, (std::vector<int>{0xA0, 0x8C, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0x8B, 0x82, 8, 12, 0x56, 0x34, 0x12}));
}

// Without a fixed ID the model binds first: bind, data, bind, data with the
// binding code, then the bound seed, and hopping; with telemetry on or off.
TEST_F(DevoTrace, AutoBindThenBoundAndHopping) {
    for (const char* telemetry : {"On", "Off"}) {
        SCOPED_TRACE(telemetry);
        const Trace t = Run(devo_model(0, telemetry), 32000);
        ASSERT_GE(t.packets.size(), 12u);
        // The identifier from the hop channels 4, 8, 12 and the chip's (zero) ID.
        const std::vector<int> id = {0x0C, 0x08, 0x04};
        const std::vector<int> types = {t.packets[0].out[1], t.packets[1].out[1], t.packets[2].out[1],
                                        t.packets[3].out[1]};
        EXPECT_EQ(types, (std::vector<int>{0x8A, 0x8B, 0x8A, 0x8C}));
        const auto& bind = t.packets[0].out;
        EXPECT_EQ((std::vector<int>(bind.begin() + 2, bind.begin() + 6)), (std::vector<int>{3, 0, 4, 8}));
        for (size_t i = 0; i < t.packets.size(); i++) {
            const auto& p = t.packets[i].out;
            EXPECT_EQ((std::vector<int>(p.begin() + 14, p.end())), id) << i;
            EXPECT_EQ(p[11] & 0xC0, 0x00) << i;  // auto-bound: no model-ID flags
            if (i) {
                EXPECT_EQ(t.packets[i].time - t.packets[i - 1].time, 2400u) << i;
            }
        }
        // Start-up set seed 0 for binding: the first seed written after the
        // first packet is the bound 0x0101, after the fourth packet.
        std::vector<std::pair<uint32_t, int>> seeds;
        for (const auto& l : t.lines)
            if (l.out[0] == CYRF_CRC_SEED_LSB_WRITE && l.time > t.packets[0].time)
                seeds.emplace_back(l.time, l.out[1]);
        ASSERT_FALSE(seeds.empty());
        EXPECT_EQ(seeds.front().second, 0x01);
        EXPECT_GT(seeds.front().first, t.packets[3].time);
        EXPECT_LT(seeds.front().first, t.packets[4].time);
        ASSERT_GE(t.hops.size(), 3u);
        EXPECT_EQ((std::vector<int>(t.hops.begin(), t.hops.begin() + 3)), (std::vector<int>{8, 12, 4}));
    }
}
}  // namespace
