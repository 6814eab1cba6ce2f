// The FrSky hub telemetry stream and its value decoder, fed as byte buffers:
// valid, stuffed, cut short, over-long and garbage frames, the cell index
// range, values that need more than 32 bits, and the split values.
#include <gtest/gtest.h>

#include <climits>

#include "core/records.h"
#include "model/telemetry.h"
#include "protocol/frsky_hub_telemetry.h"
#include "tests/support/clean_firmware.h"

namespace {

// The fixture feeds raw bytes to FRSKY_ParseHubStream and reads the outcome from the global
// Telemetry and Model. Two objects carry state from one call to the next: s holds the position
// inside a frame, t holds decoded parts that wait for a partner, such as whole metres or a cell
// count. A test can therefore spread one stream over several Feed calls, and later bytes build on
// what earlier ones left behind.
class FrskyHub : public txtest::CleanFirmware {
protected:
    FrskyHubStream s;
    FrskyTelemetry t;

    void SetUp() override {
        CleanFirmware::SetUp();
        TELEMETRY_SetType(TELEM_FRSKY);
    }
    void Feed(const std::vector<uint8_t>& b) { FRSKY_ParseHubStream(s, t, b); }
};

struct StreamCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int value;  // value number expected to change, 0 none
    int32_t expected;
};

TEST_F(FrskyHub, FramesOfTheStream) {
    const StreamCase cases[] = {
        {"RPM 0x0110", {0x5E, 0x03, 0x10, 0x01, 0x5E}, TELEM_FRSKY_RPM, 0x0110},
        {"not decoded before the next 0x5E", {0x5E, 0x03, 0x10, 0x01}, 0, 0},
        {"escaped 5D 3E is 0x5E", {0x5E, 0x03, 0x5D, 0x3E, 0x00, 0x5E}, TELEM_FRSKY_RPM, 0x5E},
        {"escaped 5D 3D is 0x5D", {0x5E, 0x03, 0x5D, 0x3D, 0x00, 0x5E}, TELEM_FRSKY_RPM, 0x5D},
        {"bytes before the first 0x5E ignored",
         {0x03, 0x77, 0x00, 0x5E, 0x04, 0x32, 0x00, 0x5E},
         TELEM_FRSKY_FUEL,
         50},
        {"id above 0x3F returns to idle", {0x5E, 0x40, 0x01, 0x00, 0x5E}, 0, 0},
        {"four bytes: dropped", {0x5E, 0x03, 0x10, 0x00, 0x07, 0x5E, 0x03}, 0, 0},
        {"after an over-long frame the next 0x5E starts over",
         {0x5E, 0x03, 0x10, 0x00, 0x07, 0x03, 0x20, 0x00, 0x5E, 0x03, 0x30, 0x00, 0x5E},
         TELEM_FRSKY_RPM,
         0x30},
        {"cut short by 0x5E: the next frame counts",
         {0x5E, 0x03, 0x10, 0x5E, 0x03, 0x20, 0x00, 0x5E},
         TELEM_FRSKY_RPM,
         0x20},
        {"ids 60-63 ignored", {0x5E, 0x3C, 0x10, 0x00, 0x5E}, 0, 0},
        {"temperature is signed", {0x5E, 0x02, 0xEC, 0xFF, 0x5E}, TELEM_FRSKY_TEMP1, -20},
        {"temperature 2", {0x5E, 0x05, 0x19, 0x00, 0x5E}, TELEM_FRSKY_TEMP2, 25},
        {"vertical speed is signed", {0x5E, 0x30, 0x9C, 0xFF, 0x5E}, TELEM_FRSKY_VARIO, -100},
        {"0x39 below 2000: x 10", {0x5E, 0x39, 0xE7, 0x03, 0x5E}, TELEM_FRSKY_VOLT3, 9990},
        {"0x39 from 2000: - 2000", {0x5E, 0x39, 0xC4, 0x09, 0x5E}, TELEM_FRSKY_VOLT3, 500},
        {"0x3B directly after 0x3A: (94 x 21000 + 5 x 2100) / 110",
         {0x5E, 0x3A, 0x5D, 0x3E, 0x00, 0x5E, 0x3B, 0x05, 0x00, 0x5E},
         TELEM_FRSKY_VOLTA,
         18040},
        {"0x3B alone", {0x5E, 0x3B, 0x05, 0x00, 0x5E}, 0, 0},
        {"0x3B after another id",
         {0x5E, 0x3A, 0x10, 0x00, 0x5E, 0x03, 0x01, 0x00, 0x5E, 0x3B, 0x05, 0x00, 0x5E},
         TELEM_FRSKY_RPM,
         1},
        {"current 0x28", {0x5E, 0x28, 0x2C, 0x01, 0x5E}, TELEM_FRSKY_CURRENT, 300},
        {"garbage", {0xFF, 0x5D, 0x5D, 0x00, 0x7E, 0x3F}, 0, 0},
    };
    for (const StreamCase& c : cases) {
        // The rows share one test body, and gtest calls SetUp just once for it, so values and
        // update flags must be cleared by hand. SetUp here leaves s and t alone, hence the two
        // assignments after it.
        SetUp();
        s = {};
        t = {};
        Feed(c.bytes);
        if (c.value) {
            EXPECT_EQ(Telemetry.value[c.value], c.expected) << c.what;
            EXPECT_TRUE(TELEMETRY_IsUpdated(c.value)) << c.what;
        }
        // Guards the pairing of 0x3A and 0x3B. The row with another id in between expects RPM 1,
        // so without this check a voltage wrongly built from the separated halves would go
        // unnoticed.
        if (c.value != TELEM_FRSKY_VOLTA) {
            EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLTA)) << c.what;
        }
        // 255 asks about any value at all, not about one value number.
        if (!c.value) {
            EXPECT_FALSE(TELEMETRY_IsUpdated(255)) << c.what;
        }
    }
}

TEST_F(FrskyHub, EscapedIdAndValueFromTheStream) {
    // 5E 3A 5D 3E 00 5E delivers id 0x3A with 0x005E; the parser then waits
    // for the next id.
    Feed({0x5E, 0x3A, 0x5D, 0x3E, 0x00, 0x5E});
    // The pair 5D 3E is the low byte, so the value is 0x005E = 94. It stays in t until a 0x3B
    // follows.
    EXPECT_EQ(t.volt_whole, 0x5E);
    // The closing 0x5E also opens the next frame, which is why later tests can start a Feed
    // directly with an id.
    EXPECT_EQ(s.state, 1);
}

// Cell voltage: ((v & 0x0F) << 8 | v >> 8) / 5, index bits 4-7 of the low byte.
constexpr uint16_t cell_word(unsigned index, unsigned raw) {
    // Inverse of the decoder's formula. Index 2, raw 2000 = 0x7D0 gives 0xD000 | 0x20 | 0x07 =
    // 0xD027; decoded, 0x7 << 8 | 0xD0 = 2000, and / 5 = 400. raw must stay below 4096, or its
    // upper bits run into the index.
    return static_cast<uint16_t>(((raw & 0xFF) << 8) | (index << 4) | (raw >> 8));
}

TEST_F(FrskyHub, CellsSumAndMinimumIndexesAboveFiveIgnored) {
    auto cell = [&](unsigned index, unsigned raw) {
        const uint16_t v = cell_word(index, raw);
        // The low byte, which carries the index, goes first. Nothing is stuffed here, so a voltage
        // whose word contains 0x5E or 0x5D would need escaping.
        Feed({0x5E, 0x06, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0x5E});
    };
    cell(0, 2100);  // 420
    cell(2, 2000);  // 400; three cells now
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 420);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL3], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 820);
    // The sum takes whatever has arrived, but the minimum waits until each cell up to the highest
    // index seen has reported.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 0) << "cell 2 not reported yet";
    cell(1, 2050);  // 410
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 1230);
    cell(2, 2150);  // 430 replaces 400
    // 420 + 410 + 430. The minimum is worked out afresh from the current cells: one that only ever
    // fell would stay at 400.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 1260);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 410);
    // The index nibble reaches 15, but there are six cells. Raw 100 is 20 after the division, so
    // an accepted one would show up as a new minimum as well as in the sum.
    for (unsigned index = 6; index < 16; index++) {
        cell(index, 100);
        EXPECT_EQ(t.cell_count, 3) << index;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 1260) << index;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 410) << index;
    }
    // An index folded back into range, such as 9 mod 6 = 3, would fill cell 4.
    for (int n = TELEM_FRSKY_CELL4; n <= TELEM_FRSKY_CELL6; n++) EXPECT_EQ(Telemetry.value[n], 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 0) << "value 19 after the cells untouched";
}

TEST_F(FrskyHub, BarometricAltitudeAboveTheFirstReading) {
    Feed({0x5E, 0x10, 0x46, 0x00, 0x5E});  // 70 m
    EXPECT_EQ(Model.ground_level, 7000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
    Feed({0x21, 0x32, 0x00, 0x5E});  // .50 m
    // The 70 m are remembered: 7050 - 7000 = 50.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 50);
    Feed({0x10, 0x50, 0x00, 0x5E});  // 80 m
    // The fraction is remembered too: 8050 - 7000 = 1050.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 1050);
}

TEST_F(FrskyHub, GpsFieldsInSixtyFourBits) {
    // Latitude 48 deg 07.3800 min N: (48 x 60 + 7) x 60000 + 3800 x 6.
    Feed({0x5E, 0x13, 0xC7, 0x12, 0x5E, 0x1B, 0xD8, 0x0E, 0x5E, 0x23, 'N', 0x00, 0x5E});
    EXPECT_EQ(Telemetry.latitude, 173242800);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
    Feed({0x23, 'S', 0x00, 0x5E});
    // The hemisphere alone is enough to recompute the position from the stored degrees and
    // minutes.
    EXPECT_EQ(Telemetry.latitude, -173242800);
    // The largest fields, 655 deg 35 min + 65535: 2360493210, beyond 32 bits'
    // signed range: saturated, not wrapped.
    Feed({0x12, 0xFF, 0xFF, 0x5E, 0x1A, 0xFF, 0xFF, 0x5E});
    EXPECT_EQ(Telemetry.longitude, INT32_MAX);
    Feed({0x22, 'W', 0x00, 0x5E});
    // The sign is applied before the clamp: negating an already saturated INT32_MAX would end one
    // short of INT32_MIN.
    EXPECT_EQ(Telemetry.longitude, INT32_MIN);
    // Speed (65535 + 65535 x 100) x 5556 / 1080 needs 36 bits on the way.
    Feed({0x11, 0xFF, 0xFF, 0x5E, 0x19, 0xFF, 0xFF, 0x5E});
    EXPECT_EQ(Telemetry.velocity, 34051257);
    // Altitude: whole metres remembered, then fraction x 10 + metres x 1000 mm.
    Feed({0x01, 0x7B, 0x00, 0x5E, 0x09, 0x05, 0x00, 0x5E});
    EXPECT_EQ(Telemetry.altitude, 123050);
    Feed({0x01, 0xFF, 0xFF, 0x5E, 0x09, 0x05, 0x00, 0x5E});
    // 0xFFFF is -1 m, and the fraction is added, not subtracted: -1000 + 50 = -950.
    EXPECT_EQ(Telemetry.altitude, -950) << "whole metres are signed";
}

TEST_F(FrskyHub, DateAndTimeWhenTheSecondsArrive) {
    // 25 Dec (2026), 18:30:45.
    Feed({0x5E, 0x15, 25, 12, 0x5E, 0x16, 26, 0, 0x5E, 0x17, 18, 30, 0x5E});
    // Date, year and hour are only stored; the seconds publish them all together.
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
    Feed({0x18, 45, 0, 0x5E});
    EXPECT_EQ(Telemetry.time, (26u << 26) | (12u << 22) | (25u << 17) | (18u << 12) | (30u << 6) | 45u);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
    // Fields out of range are masked to their widths, never spill over.
    Feed({0x15, 0xFF, 0xFF, 0x5E, 0x17, 0xFF, 0xFF, 0x5E, 0x18, 0xFF, 0xFF, 0x5E});
    // The year stays 26 because id 0x16 was not sent again. Unmasked, a month of 0xFF shifted by
    // 22 would overwrite it.
    EXPECT_EQ(Telemetry.time,
              (26u << 26) | (0x0Fu << 22) | (0x1Fu << 17) | (0x1Fu << 12) | (0x3Fu << 6) | 0x3Fu);
}
}  // namespace
