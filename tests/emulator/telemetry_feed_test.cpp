// Telemetry set by hand, in the running firmware: found by the short name the
// firmware shows, refused outside its range, and taken by the alarms as a
// decoded value is (sounding every 2 s, reset once it stops arriving).
#include "emulator/common/telemetry_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "model/telemetry.h"
#include "tests/app/firmware_run.h"
#include "tests/support/runner_models.h"

namespace {

class TelemetryFeed : public ::testing::Test {
protected:
    void SetUp() override { TELEMETRY_Reset(); }
};

TEST_F(TelemetryFeed, NamesOfTheCurrentKindAndTheGpsFields) {
    const struct {
        int kind;
        const char* name;
        int want;
    } cases[] = {
        {TELEM_DEVO, "Volt1", TELEM_DEVO_VOLT1},
        {TELEM_DEVO, "temp4", TELEM_DEVO_TEMP4},
        {TELEM_DSM, "RxV", TELEM_DSM_FLOG_VOLT1},
        {TELEM_DSM, "g -> Z", TELEM_DSM_GFORCE_Z},
        {TELEM_FRSKY, "VoltA", TELEM_FRSKY_VOLTA},
        {TELEM_FRSKY, "C6", TELEM_FRSKY_CELL6},
        {TELEM_FRSKY, "SatCount", TELEM_GPS_SATCOUNT},
        {TELEM_DEVO, "RxV", -1},
        {TELEM_FRSKY, "FrST24", -1},
        {TELEM_DEVO, "", -1},
    };
    for (const auto& c : cases) {
        TELEMETRY_SetType(c.kind);
        EXPECT_EQ(TELEMFEED_Find(c.name), c.want) << c.kind << " " << c.name;
    }
}

TEST_F(TelemetryFeed, StoresAsTheDecodersDoAndMarksUpdated) {
    TELEMETRY_SetType(TELEM_DSM);
    std::string error;
    ASSERT_TRUE(TELEMFEED_ReceiveText("Temp", "-40", error)) << error;
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_DSM_FLOG_TEMP1), -40);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_TEMP1));
    ASSERT_TRUE(TELEMFEED_ReceiveText("Latitude", "-45500000", error)) << error;
    EXPECT_EQ(Telemetry.latitude, -45500000);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
    ASSERT_TRUE(TELEMFEED_ReceiveText("Jc.Stat", "3", error)) << error;  // a code: no range of its own
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_STATUS], 3);
    // Refused: nothing stored, nothing marked.
    for (const char* v : {"539", "-41", "12x", "", "99999999999999999999"}) {
        EXPECT_FALSE(TELEMFEED_ReceiveText("Temp", v, error)) << v;
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_TEMP1], -40) << v;
    }
    EXPECT_FALSE(TELEMFEED_ReceiveText("Heading", "3600", error));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_HEADING));
    EXPECT_FALSE(TELEMFEED_Receive(TELEM_GPS_LAST + 1, 0, error));
    EXPECT_FALSE(TELEMFEED_Receive(0, 0, error));
    TELEMETRY_SetType(TELEM_DEVO);
    EXPECT_FALSE(TELEMFEED_Receive(TELEM_DEVO_LAST + 1, 0, error));
}

TEST_F(TelemetryFeed, ListsTheKindsValuesThenTheGpsFields) {
    TELEMETRY_SetType(TELEM_DEVO);
    EXPECT_EQ(TELEMFEED_Listed(0), 1);
    EXPECT_EQ(TELEMFEED_Listed(8), 9);
    EXPECT_EQ(TELEMFEED_Listed(9), TELEM_GPS_LAT);
    EXPECT_EQ(TELEMFEED_Listed(15), TELEM_GPS_SATCOUNT);
    EXPECT_EQ(TELEMFEED_Listed(16), -1);
    EXPECT_EQ(TELEMFEED_Listed(-1), -1);
}

// ---- the alarm on the virtual clock ---------------------------------------------
class FedAlarm : public pagetest::FirmwareTest {};

TEST_F(FedAlarm, SoundsEveryTwoSecondsWhileFedAndResetsWhenTheValueStops) {
    files.Write("models/model1.ini", txtest::models::DsmModel() + "[telemalarm1]\nsource=RxV\nvalue=500\n");
    std::vector<int> tunes, states;
    auto note = [&] {
        tunes.push_back(static_cast<int>(TELEMETRY_AlarmTunes()));
        states.push_back(TELEMETRY_AlarmState(0));
    };
    auto feed = [](const char* v) {
        std::string error;
        ASSERT_TRUE(TELEMFEED_ReceiveText("RxV", v, error)) << error;
    };
    Boot();
    Do([&] { feed("500"); }, 1500);  // at the threshold: quiet
    Do(note);
    for (int i = 0; i < 3; i++) Do([&] { feed("501"); }, 3000);  // 9 s above it
    Do(note);
    Wait(12000);  // no more arrivals: reset within 10 s
    Do(note, 4000);
    Do(note);
    ASSERT_FALSE(Run());
    ASSERT_EQ(tunes.size(), 4u);
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(tunes[0], 0);
    EXPECT_EQ(states[1], 1);
    // One tune every 2 s: four or five in 9 s.
    EXPECT_GE(tunes[1] - tunes[0], 4);
    EXPECT_LE(tunes[1] - tunes[0], 5);
    EXPECT_EQ(states[2], 0);
    EXPECT_EQ(tunes[3], tunes[2]);  // quiet since
}
}  // namespace
