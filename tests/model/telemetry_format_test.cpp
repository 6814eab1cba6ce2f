// Telemetry values: reading, formatting of every value kind, names, ranges,
// the kind bits and the update flags.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/records.h"
#include "model/telemetry.h"
#include "tests/support/clean_firmware.h"

namespace {

class Telem : public ::testing::Test {
protected:
    void SetUp() override {
        HEADLESS_Reset(0);
        txtest::ResetModelFloor();
    }
    void TearDown() override { Transmitter.telem = 0; }
};

struct FmtCase {
    int type;
    unsigned n;
    int32_t stored;
    uint8_t units;  // Transmitter.telem
    const char* text;
};
void PrintTo(const FmtCase& c, std::ostream* os) {
    *os << "kind " << c.type << " value " << c.n << " = " << c.stored << " units " << int{c.units};
}

class TelemFormat : public Telem, public ::testing::WithParamInterface<FmtCase> {};

TEST_P(TelemFormat, StoredValueShowsAs) {
    const FmtCase& c = GetParam();
    TELEMETRY_SetType(c.type);
    Transmitter.telem = c.units;
    Telemetry.value[c.n] = c.stored;
    char buf[TELEM_STR_SIZE];
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, c.n), c.text);
}

constexpr uint8_t F = TELEMUNIT_FAREN;
constexpr uint8_t FT = TELEMUNIT_FEET;

INSTANTIATE_TEST_SUITE_P(
    Devo, TelemFormat,
    ::testing::Values(FmtCase{TELEM_DEVO, 1, 123, 0, "12.3V"}, FmtCase{TELEM_DEVO, 3, 5, 0, "0.5V"},
                      FmtCase{TELEM_DEVO, 2, 0, 0, "0V"}, FmtCase{TELEM_DEVO, 1, 999, 0, "99.9V"},
                      FmtCase{TELEM_DEVO, 4, 45, 0, "25C"}, FmtCase{TELEM_DEVO, 4, 45, F, "77F"},
                      FmtCase{TELEM_DEVO, 7, 10, 0, "-10C"}, FmtCase{TELEM_DEVO, 5, 255, 0, "0C"},
                      FmtCase{TELEM_DEVO, 6, 0, 0, "0C"}, FmtCase{TELEM_DEVO, 8, 1200, 0, "1200"},
                      FmtCase{TELEM_DEVO, 9, 30600, 0, "30600"}, FmtCase{TELEM_DEVO, 10, 5, 0, ""},
                      FmtCase{TELEM_DEVO, 0, 5, 0, ""}));

INSTANTIATE_TEST_SUITE_P(
    Frsky, TelemFormat,
    ::testing::Values(FmtCase{TELEM_FRSKY, 2, 1234, 0, "12.3V"}, FmtCase{TELEM_FRSKY, 2, 123, 0, "1.23V"},
                      FmtCase{TELEM_FRSKY, 2, 99, 0, "0.99V"}, FmtCase{TELEM_FRSKY, 3, 5, 0, "0.05V"},
                      FmtCase{TELEM_FRSKY, 4, 0, 0, "0V"}, FmtCase{TELEM_FRSKY, 4, 12345, 0, "123V"},
                      FmtCase{TELEM_FRSKY, 1, 50, 0, "50d"}, FmtCase{TELEM_FRSKY, 6, -70, 0, "-70d"},
                      FmtCase{TELEM_FRSKY, 5, 100, 0, "100"}, FmtCase{TELEM_FRSKY, 7, 2500, 0, "25.0V"},
                      FmtCase{TELEM_FRSKY, 8, 25, 0, "25C"}, FmtCase{TELEM_FRSKY, 8, 25, F, "77F"},
                      FmtCase{TELEM_FRSKY, 9, -30, F, "-22F"}, FmtCase{TELEM_FRSKY, 10, 60, 0, "60R"},
                      FmtCase{TELEM_FRSKY, 13, 412, 0, "4.12V"}, FmtCase{TELEM_FRSKY, 19, 50, 0, "50%"},
                      FmtCase{TELEM_FRSKY, 20, 123, 0, "12.3A"}, FmtCase{TELEM_FRSKY, 21, 1234, 0, "12.3m"},
                      FmtCase{TELEM_FRSKY, 21, 1234, FT, "40.4'"},
                      FmtCase{TELEM_FRSKY, 22, -250, 0, "-2.50m"}, FmtCase{TELEM_FRSKY, 23, 5, 0, "5D"},
                      FmtCase{TELEM_FRSKY, 24, 5, 0, ""}));

INSTANTIATE_TEST_SUITE_P(
    Dsm, TelemFormat,
    ::testing::Values(FmtCase{TELEM_DSM, 1, 12, 0, "12"}, FmtCase{TELEM_DSM, 7, 512, 0, "5.12V"},
                      FmtCase{TELEM_DSM, 10, 0xFFD8, 0, "-40C"}, FmtCase{TELEM_DSM, 10, 100, F, "212F"},
                      FmtCase{TELEM_DSM, 11, 100, 0, "19.6A"}, FmtCase{TELEM_DSM, 11, 0xFF9C, 0, "-19.6A"},
                      FmtCase{TELEM_DSM, 16, 1, 0, "On"}, FmtCase{TELEM_DSM, 19, 0, 0, "Off"},
                      FmtCase{TELEM_DSM, 21, 1234, 0, "123m"}, FmtCase{TELEM_DSM, 21, 123, 0, "12.3m"},
                      FmtCase{TELEM_DSM, 23, 0xFF6A, 0, "-1.50g"}, FmtCase{TELEM_DSM, 30, 3, 0, "ACCELERATE"},
                      FmtCase{TELEM_DSM, 30, 15, 0, "PRE HEAT"}, FmtCase{TELEM_DSM, 30, 16, 0, "AUTO OFF"},
                      FmtCase{TELEM_DSM, 30, 26, 0, "MAX STATE"}, FmtCase{TELEM_DSM, 30, 27, 0, ""},
                      FmtCase{TELEM_DSM, 36, 2, 0, "OVER TEMPERATURE"},
                      FmtCase{TELEM_DSM, 36, 29, 0, "MAX OFF CONDITION"}, FmtCase{TELEM_DSM, 36, 30, 0, ""},
                      FmtCase{TELEM_DSM, 36, -3, 0, ""}, FmtCase{TELEM_DSM, 42, 250, 0, "25.0C"},
                      FmtCase{TELEM_DSM, 42, 250, F, "77.0F"}, FmtCase{TELEM_DSM, 56, 123456, 0, "123456"},
                      FmtCase{TELEM_DSM, 57, 1000, 0, "100%"}, FmtCase{TELEM_DSM, 58, 995, 0, "99.5%"}));

TEST_F(Telem, NumberFormatterEdges) {
    TELEMETRY_SetType(TELEM_FRSKY);
    char buf[TELEM_STR_SIZE];
    const struct {
        int32_t v;
        const char* text;
    } cases[] = {{INT32_MIN, "-21474836V"},
                 {INT32_MAX - 1, "21474836V"},
                 {-5, "-0.05V"},
                 {-1234, "-12.3V"},
                 {10, "0.10V"},
                 {1000, "10.0V"}};
    for (auto c : cases) EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, 2, c.v), c.text) << c.v;
}

TEST_F(Telem, GpsFormats) {
    char buf[TELEM_STR_SIZE];
    Telemetry.latitude = -45500000;
    Telemetry.longitude = 45500000 + 1234;
    Telemetry.altitude = -1234;
    Telemetry.velocity = 10000;
    Telemetry.time = TELEMETRY_PackTime(19, 8, 26, 13, 5, 9);
    Telemetry.heading = 905;
    Telemetry.satcount = 7;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_LAT), "S  12\xC2\xB0 38' 20.000\"");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_LONG), "E  12\xC2\xB0 38' 21.234\"");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_ALT), "-1.234m");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SPEED), "36.000km/h");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_TIME), "13:05:09 2019-08-26");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_HEADING), "90.5");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SATCOUNT), "7");
    Transmitter.telem = TELEMUNIT_FEET;
    Telemetry.altitude = 1234;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_ALT), " 4.047ft");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SPEED), "22.370mph");
    // Extremes of the wire fields neither overflow nor overrun.
    Telemetry.latitude = INT32_MIN;
    Telemetry.altitude = INT32_MIN;
    Telemetry.velocity = INT32_MAX;
    Telemetry.time = 0xFFFFFFFF;
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_LAT, INT32_MIN), "S 596\xC2\xB0 31' 23.648\"");
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_ALT, INT32_MIN), "-7043746.365ft");
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_TIME, -1), "31:63:63 2063-15-31");
}

TEST_F(Telem, ValueReadingAndNoValue) {
    TELEMETRY_SetType(TELEM_DSM);
    Telemetry.value[10] = 0xFFC4;  // signed 16-bit
    Telemetry.value[9] = 0xFFC4;   // as stored
    Telemetry.value[5] = 32767;
    Telemetry.value[6] = -1;
    Telemetry.value[7] = 0x17FFF;
    EXPECT_EQ(TELEMETRY_GetValue(10), -60);
    EXPECT_EQ(TELEMETRY_GetValue(9), 0xFFC4);
    EXPECT_EQ(TELEMETRY_GetValue(5), 0);
    EXPECT_EQ(TELEMETRY_GetValue(6), 0);
    EXPECT_EQ(TELEMETRY_GetValue(7), 0);
    EXPECT_EQ(TELEMETRY_GetValue(0), 0);
    EXPECT_EQ(TELEMETRY_GetValue(-4), 0);
    EXPECT_EQ(TELEMETRY_GetValue(66), 0);
    EXPECT_EQ(TELEMETRY_GetValue(1000), 0);
    Telemetry.satcount = 9;
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SATCOUNT), 9);
    TELEMETRY_SetType(TELEM_DEVO);
    Telemetry.value[4] = 255;
    Telemetry.value[5] = 0x10030;  // read as 16-bit: 48
    EXPECT_EQ(TELEMETRY_GetValue(4), 0);
    EXPECT_EQ(TELEMETRY_GetValue(5), 48);
    EXPECT_EQ(TELEMETRY_GetValue(10), 0);  // beyond the kind
}

TEST_F(Telem, KindBits) {
    const struct {
        int type, stored, count;
    } cases[] = {{TELEM_FRSKY, 2, 23}, {TELEM_DEVO, 0, 9}, {TELEM_DSM, 1, 58}};
    Telemetry.kind = 0x8000;
    for (auto c : cases) {
        TELEMETRY_SetType(c.type);
        EXPECT_EQ(TELEMETRY_Type(), c.type);
        EXPECT_EQ(Telemetry.kind, 0x8000 | c.stored);
        EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), c.count);
    }
    Telemetry.kind = 3;  // not a kind: read as DEVO
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DEVO);
    TELEMETRY_Reset();
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DEVO);
}

struct NameCase {
    int type;
    unsigned n;
    const char* name;
    const char* shrt;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << "kind " << c.type << " value " << c.n; }

class TelemNames : public Telem, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TelemNames, LongAndShort) {
    TELEMETRY_SetType(GetParam().type);
    char buf[TELEM_STR_SIZE];
    EXPECT_STREQ(TELEMETRY_Name(buf, GetParam().n), GetParam().name);
    EXPECT_STREQ(TELEMETRY_ShortName(buf, GetParam().n), GetParam().shrt);
}

INSTANTIATE_TEST_SUITE_P(
    All, TelemNames,
    ::testing::Values(
        NameCase{TELEM_DEVO, 1, "TelemV1", "Volt1"}, NameCase{TELEM_DEVO, 7, "TelemT4", "Temp4"},
        NameCase{TELEM_DEVO, 9, "TelemRPM2", "RPM2"}, NameCase{TELEM_DEVO, 10, "", ""},
        NameCase{TELEM_FRSKY, 1, "TelemRSSI", "RSSI"}, NameCase{TELEM_FRSKY, 4, "TelemV3", "Volt3"},
        NameCase{TELEM_FRSKY, 7, "TelemVAmp", "VoltA"}, NameCase{TELEM_FRSKY, 13, "C1", "C1"},
        NameCase{TELEM_FRSKY, 18, "C6", "C6"}, NameCase{TELEM_FRSKY, 23, "DIS", "DIS"},
        NameCase{TELEM_FRSKY, 30, "", "FrST30"}, NameCase{TELEM_DSM, 1, "FadesA", "FadesA"},
        NameCase{TELEM_DSM, 4, "FadesR", "FadesR"}, NameCase{TELEM_DSM, 7, "Volt1", "RxV"},
        NameCase{TELEM_DSM, 8, "Volt2", "Bat"}, NameCase{TELEM_DSM, 13, "Pbox.V2", "Pbox.V2"},
        NameCase{TELEM_DSM, 25, "g -> Z", "g -> Z"}, NameCase{TELEM_DSM, 29, "g min Z", "g min Z"},
        NameCase{TELEM_DSM, 49, "Var.CR6", "Var.CR6"}, NameCase{TELEM_DSM, 58, "ESC.PWR", "ESC.PWR"},
        NameCase{TELEM_DSM, 59, "Latitude", "Latitude"}, NameCase{TELEM_FRSKY, 65, "SatCount", "SatCount"},
        NameCase{TELEM_DSM, 66, "", ""}));

TEST_F(Telem, Ranges) {
    const struct {
        int type;
        unsigned n;
        int32_t min, max;
    } cases[] = {
        {TELEM_DEVO, 1, 2, 999},          {TELEM_DEVO, 4, -20, 220},   {TELEM_DEVO, 8, 120, 30600},
        {TELEM_FRSKY, 3, 0, 8538},        {TELEM_FRSKY, 6, -200, -10}, {TELEM_FRSKY, 21, -50000, 900000},
        {TELEM_DSM, 11, -762, 762},       {TELEM_DSM, 44, 0, 25},      {TELEM_DSM, 45, 0, 50},
        {TELEM_DSM, 49, 0, 250},          {TELEM_DSM, 53, 0, 1270},    {TELEM_DSM, 56, 0, 655340},
        {TELEM_DSM, TELEM_GPS_LAT, 0, 0}, {TELEM_DEVO, 20, 0, 0}};
    for (auto c : cases) {
        TELEMETRY_SetType(c.type);
        EXPECT_EQ(TELEMETRY_GetMinValue(c.n), c.min) << c.type << ":" << c.n;
        EXPECT_EQ(TELEMETRY_GetMaxValue(c.n), c.max) << c.type << ":" << c.n;
    }
}

TEST_F(Telem, UpdateFlags) {
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    for (int n : {-1, 96, 1000}) {
        TELEMETRY_SetUpdated(n);  // ignored
        EXPECT_FALSE(TELEMETRY_IsUpdated(n));
    }
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    for (int n : {0, 31, 32, 65, 95}) {
        EXPECT_FALSE(TELEMETRY_IsUpdated(n));
        TELEMETRY_SetUpdated(n);
        EXPECT_TRUE(TELEMETRY_IsUpdated(n));
    }
    EXPECT_EQ(Telemetry.updated[0], 0x80000001u);
    EXPECT_EQ(Telemetry.updated[1], 0x00000001u);
    EXPECT_EQ(Telemetry.updated[2], 0x80000002u);
    EXPECT_TRUE(TELEMETRY_IsUpdated(255));
}

TEST_F(Telem, PackTimeMasksItsFields) {
    EXPECT_EQ(TELEMETRY_PackTime(19, 8, 26, 13, 5, 9),
              (19u << 26) | (8u << 22) | (26u << 17) | (13u << 12) | (5u << 6) | 9u);
    EXPECT_EQ(TELEMETRY_PackTime(99, 99, 99, 99, 99, 99), TELEMETRY_PackTime(35, 3, 3, 3, 35, 35));
}

}  // namespace
