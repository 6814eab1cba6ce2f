// txemu-headless feeding the firmware what a receiver would send: telemetry
// values by name, and received packets as the chips' scripted answers, read
// through the chip driver and the protocol's decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/runner_models.h"
#include "tests/support/screen_text.h"

namespace {
using txtest::RunResult;
using txtest::ScreenHas;
using txtest::ScreenLine;
using namespace txtest::models;

class RunnerTelemetry : public ::testing::Test {
protected:
    txtest::FileSystemCopy files;
    void SetUp() override {
        // The defaults: stick mode 2 (throttle at its bottom), splash 3.5 s.
        std::filesystem::remove(files.dir() / "tx.ini");
    }
    RunResult run(const std::string& script) { return txtest::RunHeadless(files, script); }
};

// ---- telemetry NAME VALUE ------------------------------------------------------

// Alarm 4 (one that brings up the telemetry monitor) on RxV above 5.00 V, and
// the data logger on RxV every second while GEAR is in position 0.
std::string alarm_model() {
    return DsmModel() +
           "[telemalarm4]\nsource=RxV\nvalue=500\n"
           "[datalog]\nswitch=GEAR0\nrate=1 sec\nsource=Volt1\n";
}

TEST_F(RunnerTelemetry, AValueAboveItsAlarmBringsUpTheMonitorUntilItStopsArriving) {
    files.Write("models/model1.ini", alarm_model());
    const RunResult r =
        run("wait 4000\nscreen\n"
            "telemetry RxV 499\nwait 1500\nscreen\n"  // at the threshold: quiet
            "telemetry rxv 600\nwait 1500\nscreen\n"  // above: the monitor comes up
            "press Exit\nwait 300\nscreen\n"          // muted: back to the menu, stays there
            "wait 3000\nscreen\n"
            "wait 11000\ntelemetry RxV 650\nwait 1500\nscreen\n");  // stopped arriving, reset: fires again
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& s = r.screens;
    ASSERT_EQ(s.size(), 6u);
    EXPECT_TRUE(ScreenHas(s[0], "DSM test"));
    EXPECT_EQ(s[1], s[0]);
    EXPECT_TRUE(ScreenHas(s[2], "Telemetry monitor"));
    EXPECT_NE(Compact(ScreenLine(s[2], 6)).find("RxV6.00V"), std::string::npos) << s[2];
    EXPECT_FALSE(ScreenHas(s[3], "Telemetry monitor"));
    EXPECT_EQ(s[4], s[3]);
    EXPECT_TRUE(ScreenHas(s[5], "Telemetry monitor"));
    EXPECT_NE(Compact(ScreenLine(s[5], 6)).find("RxV6.50V"), std::string::npos) << s[5];
}

TEST_F(RunnerTelemetry, AValueSetIsWhatTheDataLoggerRecords) {
    files.Write("models/model1.ini", alarm_model());
    const RunResult r = run("wait 4000\ntelemetry RxV 600\nwait 2500\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = files.Read("datalog.bin");
    ASSERT_GE(log.size(), 19u);
    EXPECT_EQ(static_cast<uint8_t>(log[0]), 3);
    EXPECT_EQ(static_cast<uint8_t>(log[1]), 0xEC);
    // Records of one telemetry value: the marker and 16 bits, little-endian.
    std::vector<int> values;
    for (size_t at = 19; at + 3 <= log.size() && static_cast<uint8_t>(log[at]) == 0xFF; at += 3)
        values.push_back(static_cast<uint8_t>(log[at + 1]) | static_cast<uint8_t>(log[at + 2]) << 8);
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.front(), 0);  // before the value arrived
    EXPECT_EQ(values.back(), 600);
}

TEST_F(RunnerTelemetry, NamesAndRangesAreThoseOfTheProtocolsTelemetry) {
    files.Write("models/model1.ini", DsmModel());
    const struct {
        const char* line;
        int status;
        const char* says;
    } cases[] = {
        {"telemetry RxV 800", 0, ""},
        {"telemetry Temp -40", 0, ""},
        {"telemetry g -> X -4000", 0, ""},  // a name with blanks
        {"telemetry Latitude -45500000", 0, ""},
        {"telemetry RxV 801", 2, "RxV takes 0 to 800, not 801"},
        {"telemetry RPM 199", 2, "takes 200 to 65500"},
        {"telemetry Volt1 100", 2, "no telemetry value named \"Volt1\""},  // DSM calls it RxV
        {"telemetry RSSI 10", 2, "no telemetry value named"},              // a FrSky-kind name
        {"telemetry Satcount 256", 2, "takes 0 to 255"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(std::string("wait 4000\n") + c.line + "\n");
        EXPECT_EQ(r.status, c.status) << c.line << ": " << r.err;
        if (c.status) {
            EXPECT_NE(r.err.find("line 2: telemetry: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
    }
}

// ---- answer and register: packets through the chip and the decoder ---------------

// DSM flight-log packets (fades A, B, L, R, frame losses, holds, receiver
// volts): the receive status, the byte count, the bytes. The truncated one
// has ten bytes, the whole one sixteen.
const char* const kDsmTruncated =
    "answer CYRF6936 07 02 00\nanswer CYRF6936 09 0A\nanswer CYRF6936 21 7F 00 00 09 00 09 00 09 00 09\n";
const char* const kDsmFlightLog =
    "answer CYRF6936 07 02 00\nanswer CYRF6936 09 10\n"
    "answer CYRF6936 21 7F 00 00 01 00 02 00 03 00 04 00 05 00 06 01 F4\n";

TEST_F(RunnerTelemetry, ADsmPacketFedToTheChipShowsOnTheMonitorATruncatedOneDoesNot) {
    files.Write("models/model1.ini", DsmModel());
    // The receive windows come every 11 s of virtual time from 30.5 s on (the
    // protocol's microseconds count as milliseconds in the emulator).
    const RunResult r = run(std::string(kToTelemetryMonitor) + kDsmTruncated + "wait 30000\nscreen\n" +
                            kDsmFlightLog + "wait 12000\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& s = r.screens;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(ScreenHas(s[0], "Telemetry monitor"));
    // The truncated packet was read and dropped: nothing shown.
    EXPECT_EQ(Compact(ScreenLine(s[0], 2)), "A0B0F0");
    EXPECT_NE(Compact(ScreenLine(s[0], 6)).find("RxV0V"), std::string::npos) << s[0];
    // The whole one: fades 1-4, loss 5, holds 6, 5.00 V.
    EXPECT_EQ(Compact(ScreenLine(s[1], 2)), "A1B25") << s[1];
    EXPECT_EQ(Compact(ScreenLine(s[1], 4)), "L3R46") << s[1];
    EXPECT_NE(Compact(ScreenLine(s[1], 6)).find("RxV5.00V"), std::string::npos) << s[1];
}

TEST_F(RunnerTelemetry, AnAfhds2aSensorPacketShowsOnTheMonitorAnotherAnswerTypeIsIgnored) {
    files.Write("models/model1.ini", Afhds2aModel());
    // The first data packet goes out 50 s after the start; its answer is read
    // right after it. First a settings answer (type 0x58), not telemetry.
    const RunResult r = run(std::string(kToTelemetryMonitor) +
                            "answer A7105 05 58 00 00\nwait 51000\nscreen\n"
                            "answer A7105 clear\n"  // the two bytes the type check left
                            "answer A7105 05 AA\n"
                            "answer A7105 05 AA 00 00 00 00 00 00 00 00 00 00 2C 01 FE 00 1E 00 FF\n"
                            "wait 4000\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& s = r.screens;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(ScreenHas(s[0], "Misc"));
    EXPECT_EQ(Compact(ScreenLine(s[0], 2)), "10d0V0V") << s[0];
    // Row 1: RSSI, Volt1 3.00 V, cell 1; row 8: LQI 70, LRSSI.
    EXPECT_EQ(Compact(ScreenLine(s[1], 2)), "10d3.00V0V") << s[1];
    EXPECT_EQ(Compact(ScreenLine(s[1], 16)), "8700d") << s[1];
}

TEST_F(RunnerTelemetry, AnswersBeforeTheFirstWaitAreReadyAtPowerOn) {
    files.Write("models/model1.ini", DsmModel());
    const std::filesystem::path trace = files.root() / "trace.txt";
    const RunResult r = run("trace " + trace.string() + "\nregister NRF24L01 07 0E\nwait 200\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string t = txtest::ReadFile(trace);
    // The module check at power-on is in the trace, from its first transaction.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.substr(0, t.find(' ')), "100") << t.substr(0, 200);
    // The module check's read of the nRF24L01 status register answers the
    // fixed value: it was in place before the check ran.
    EXPECT_NE(t.find("100 NRF24L01 > 07 FF < 07 0E"), std::string::npos) << t.substr(0, 400);
}

TEST_F(RunnerTelemetry, BadAnswersAreRefusedWithTheirLine) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"answer CYRF6936 21 7F 0G", "not a hex byte"},
        {"answer CYRF6936 40 00", "no such register"},
        {"answer NRF24L01 20 00", "no such register"},
        {"answer CC1101 00 00", "unknown chip"},
        {"answer A7105", "answer needs"},
        {"register A7105 05", "register needs"},
        {"register A7105 05 100", "not a hex byte"},
        {"telemetry RxV", "telemetry needs"},
        {"telemetry RxV 5.5", "bad value"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(std::string("wait 10\n") + c.line + "\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find("line 2:"), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << " -> " << r.err;
    }
    // More one-shot bytes than the queue holds: four lines of 300 fit, the
    // fourth does not, and nothing of it is queued.
    std::string many = "answer CC2500 3F";
    for (int i = 0; i < 300; i++) many += " AA";
    const RunResult r = run("wait 10\n" + many + "\n" + many + "\n" + many + "\n" + many + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 5: answer: the answer queue of CC2500 holds 1024 bytes, 900 are waiting"),
              std::string::npos)
        << r.err;
    // Clearing makes room again.
    const RunResult cleared =
        run("wait 10\n" + many + "\n" + many + "\n" + many + "\nanswer cc2500 clear\n" + many + "\n");
    EXPECT_EQ(cleared.status, 0) << cleared.err;
}
}  // namespace
