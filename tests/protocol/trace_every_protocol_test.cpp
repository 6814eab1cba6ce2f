// Every protocol with a handler, chosen in a model file and run by the
// scripted runner as a user would: the firmware starts it (past the module
// check and the safety check), and the runner's trace shows the transactions
// it makes with its own chip.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "protocol/protocol.h"
#include "tests/support/headless_run.h"

namespace {

const char* chip_name(int module) {
    switch (module) {
        case CYRF6936: return "CYRF6936";
        case A7105: return "A7105";
        case CC2500: return "CC2500";
        case NRF24L01: return "NRF24L01";
        default: return nullptr;
    }
}

void replace(std::string& s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
}

class EveryProtocolTrace : public ::testing::TestWithParam<int> {};

TEST_P(EveryProtocolTrace, RunnerTraceShowsItsChip) {
    const int p = GetParam();
    txtest::FileSystemCopy files;
    // The shipped plane with the protocol swapped in, a fixed id so nothing
    // waits for binding by hand.
    std::string model = files.Read("models/model1.ini");
    replace(model, "protocol=DEVO", std::string("protocol=") + ProtocolNames[p]);
    replace(model, "[protocol_opts]\nTelemetry=On\n", "");
    files.Write("models/model1.ini", model);
    // Enter answers the safety question where the protocol's channel order
    // puts the throttle elsewhere; then a minute of virtual time: the slowest
    // first call (50000, counted as ms) and a few packets after it.
    const auto r = txtest::RunHeadless(files, "trace trace.txt\nwait 1000\npress Enter\nwait 60000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = txtest::ReadFile(files.root() / "trace.txt");
    // No chip (PPM, USB): nothing on the bus once started.
    const std::string chip = chip_name(PROTOCOL_GetModule(p)) ? chip_name(PROTOCOL_GetModule(p)) : "-";
    std::istringstream lines(trace);
    std::string line;
    // The trace starts at power-on, so it holds the start-up module check of
    // every fitted chip (at the first 100 ms tick); after that, only the
    // protocol's own chip may be reached.
    constexpr unsigned MODULE_CHECK_DONE_MS = 200;
    int own = 0, other = 0;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        unsigned ms = 0;
        std::string name;
        w >> ms >> name;
        if (name == chip)
            own++;
        else if (ms > MODULE_CHECK_DONE_MS)
            other++;
    }
    if (chip != "-") {
        EXPECT_GE(own, 3) << ProtocolNames[p] << ": too few " << chip << " transactions";
    }
    EXPECT_EQ(other, 0) << ProtocolNames[p] << " touched another chip";
}

std::vector<int> protocols_with_handlers() {
    std::vector<int> v;
    for (int p = 1; p < PROTOCOL_COUNT; p++)
        if (PROTOCOL_Row(p).cmds) v.push_back(p);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryProtocolTrace, ::testing::ValuesIn(protocols_with_handlers()),
                         [](const auto& info) {
                             std::string s = ProtocolNames[info.param];
                             for (auto& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return std::to_string(info.param) + "_" + s;
                         });

}  // namespace
