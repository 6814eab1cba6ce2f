// The whole firmware running a DEVO model under the scripted runner: the
// `trace` log holds one well-formed line per bus transaction, and the DEVO
// packets in it follow their layout, timing and hop sequence.
#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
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

class DevoTrace : public ::testing::Test {
protected:
    txtest::FileSystemCopy files;
    void SetUp() override {
        files.Write("models/model1.ini", "[radio]\nprotocol=DEVO\nnum_channels=8\nfixed_id=1193046\n");
    }

    std::vector<Line> Trace(uint32_t ms) {
        const fs::path trace = files.root() / "trace.txt";
        const txtest::RunResult r =
            txtest::RunHeadless(files, "trace " + trace.string() + "\nwait " + std::to_string(ms) + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Line> lines;
        std::ifstream in(trace);
        std::string s;
        while (std::getline(in, s)) {
            Line l;
            if (!parse_line(s, l)) {
                ADD_FAILURE() << "malformed trace line: " << s;
                continue;
            }
            EXPECT_EQ(l.out.size(), l.in.size()) << s;
            lines.push_back(l);
        }
        return lines;
    }
};

TEST_F(DevoTrace, PacketsOnTheBus) {
    const auto lines = Trace(30000);
    std::vector<Line> packets;
    std::vector<int> hops;
    for (const auto& l : lines) {
        EXPECT_EQ(l.chip, "CYRF6936");
        EXPECT_EQ(l.out, l.in);  // the echoing bus
        if (l.out[0] == 0xA0) packets.push_back(l);
        if (l.out[0] == 0x80 && l.out.size() == 2) hops.push_back(l.out[1]);
    }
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
        EXPECT_EQ((std::vector<int>{p[14], p[15], p[16]}), (std::vector<int>{0x56, 0x34, 0x12})) << i;
        if (i) {
            EXPECT_EQ(packets[i].time - packets[i - 1].time, 2400u) << i;
        }
    }
    // Four packets per channel over 4, 8, 12.
    ASSERT_GE(hops.size(), 3u);
    EXPECT_EQ((std::vector<int>(hops.begin(), hops.begin() + 3)), (std::vector<int>{8, 12, 4}));
}
}  // namespace
