// The S.Port telemetry stream and its frame decoder, fed as byte buffers:
// valid and stuffed frames, frames cut short, garbage between frames, other
// frame types, cell indexes, and values that need more than 32 bits.
#include <gtest/gtest.h>

#include <climits>

#include "core/records.h"
#include "model/telemetry.h"
#include "protocol/frsky_sport_telemetry.h"
#include "tests/support/clean_firmware.h"

namespace {
using Bytes = std::vector<uint8_t>;

// 0x7E, sensor 0x98, type, data id and value little-endian, 0x7E and 0x7D
// stuffed as 0x7D, byte XOR 0x20.
Bytes Frame(uint16_t id, uint32_t v, uint8_t type = 0x10) {
    // The start byte is added outside the loop, so it is never stuffed. Nothing closes the frame:
    // the decoder acts on the eighth byte after 0x7E, unlike the hub stream, which waits for the
    // next 0x5E.
    Bytes f = {0x7E};
    const uint8_t raw[] = {0x98,
                           type,
                           static_cast<uint8_t>(id),
                           static_cast<uint8_t>(id >> 8),
                           static_cast<uint8_t>(v),
                           static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 24)};
    for (uint8_t b : raw) {
        // 0x7E becomes 7D 5E and 0x7D becomes 7D 5D. The escape byte itself must be stuffed too,
        // or the receiver would alter the byte after it.
        if (b == 0x7E || b == 0x7D) {
            f.push_back(0x7D);
            f.push_back(b ^ 0x20);
        } else {
            f.push_back(b);
        }
    }
    return f;
}
Bytes operator+(Bytes a, const Bytes& b) {
    // The left operand is a copy, so frames can be chained with garbage in one expression without
    // changing either input.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Holds the parser state s and the decoder state t across Feed calls, so a frame or a pair of
// related frames may arrive in pieces. Results are read from the global Telemetry and Model, apart
// from the capacity counter and the clock, which the tests reach through t.
class FrskySport : public txtest::CleanFirmware {
protected:
    FrskySportStream s;
    FrskyTelemetry t;

    void SetUp() override {
        CleanFirmware::SetUp();
        TELEMETRY_SetType(TELEM_FRSKY);
        // Clearing both here makes SetUp a complete restart, which the table test relies on when
        // it calls it for each row.
        s = {};
        t = {};
    }
    void Feed(const Bytes& b) { FRSKY_ParseSportStream(s, t, b); }
};

struct Case {
    const char* what;
    Bytes bytes;
    int value;  // 0: nothing may change
    int32_t expected;
};

TEST_F(FrskySport, FramesOfTheStream) {
    // Where a row's name gives a formula, the result is truncated to its inputs: ADC1 uses just
    // 0x64 = 100 of 0xFFFF0064, so 100 x 132 / 100 = 132. The ADC2 row depends on AD2GAIN being
    // 100 after SetUp: 100 x 132 x 100 / 10000 = 132.
    const Case cases[] = {
        {"RPM", Frame(0x0500, 3000), TELEM_FRSKY_RPM, 3000},
        {"any id of the block", Frame(0x050F, 7), TELEM_FRSKY_RPM, 7},
        {"value byte 0x7E stuffed as 7D 5E", Frame(0x0500, 0x7E), TELEM_FRSKY_RPM, 0x7E},
        {"value byte 0x7D stuffed as 7D 5D", Frame(0x0500, 0x7D7D), TELEM_FRSKY_RPM, 0x7D7D},
        {"ADC1: first byte x 132 / 100", Frame(0xF102, 0xFFFF0064), TELEM_FRSKY_VOLT3, 132},
        {"ADC2: x 132 x AD2GAIN / 10000", Frame(0xF103, 100), TELEM_FRSKY_VOLT2, 132},
        {"battery", Frame(0xF104, 200), TELEM_FRSKY_VOLTA, 264},
        {"VFAS", Frame(0x0210, 1234), TELEM_FRSKY_VOLTA, 1234},
        {"vertical speed signed", Frame(0x0110, static_cast<uint32_t>(-50)), TELEM_FRSKY_VARIO, -50},
        {"temperature 1", Frame(0x0400, static_cast<uint32_t>(-5)), TELEM_FRSKY_TEMP1, -5},
        {"temperature 2", Frame(0x0410, 30), TELEM_FRSKY_TEMP2, 30},
        {"fuel", Frame(0x0600, 80), TELEM_FRSKY_FUEL, 80},
        {"hub id below 256, low 16 bits", Frame(0x0003, 0x12345678), TELEM_FRSKY_RPM, 0x5678},
        {"collected from the sensor byte on", Bytes{0x7E} + Frame(0x0500, 5), TELEM_FRSKY_RPM, 5},
        {"cut short by 0x7E: dropped, the next counts",
         Bytes{0x7E, 0x98, 0x10, 0x00, 0x05, 0xB8} + Frame(0x0500, 1), TELEM_FRSKY_RPM, 1},
        {"garbage before the start", Bytes{0x00, 0x10, 0x00, 0x05, 0x7D, 0xFF} + Frame(0x0500, 9),
         TELEM_FRSKY_RPM, 9},
        {"garbage between frames", Frame(0x0500, 2) + Bytes{0x55, 0x10, 0x00, 0x05} + Frame(0x0600, 3),
         TELEM_FRSKY_FUEL, 3},
        {"0x7E after an escape starts a frame", Bytes{0x7E, 0x98, 0x10, 0x00, 0x05, 0x7D} + Frame(0x0500, 4),
         TELEM_FRSKY_RPM, 4},
        {"seven bytes: nothing yet", Bytes{0x7E, 0x98, 0x10, 0x00, 0x05, 0x01, 0x00, 0x00}, 0, 0},
        {"another frame type", Frame(0x0500, 3000, 0x32), 0, 0},
        {"unknown data id", Frame(0x0700, 3000), 0, 0},
        {"hub id above 59", Frame(0x00FF, 3000), 0, 0},
    };
    for (const Case& c : cases) {
        // Without a fresh start, an RPM left by an earlier row would trip the rows where nothing
        // may change.
        SetUp();
        Feed(c.bytes);
        if (c.value) {
            // Each expected number is non-zero, so a row cannot pass on a value that is still
            // cleared.
            EXPECT_EQ(Telemetry.value[c.value], c.expected) << c.what;
        } else {
            EXPECT_FALSE(TELEMETRY_IsUpdated(255)) << c.what;
        }
    }
}

TEST_F(FrskySport, GpsValuesInSixtyFourBits) {
    // 48 deg 7.38 min N: c = 28873800 ten-thousandths of a minute.
    Feed(Frame(0x0800, 28873800));
    // The value is in ten-thousandths of a minute and the result is six times that: 28873800 x 6 =
    // 173242800.
    EXPECT_EQ(Telemetry.latitude, 173242800);
    Feed(Frame(0x0800, 0x80000000u | 0x40000000u | 28873800));
    EXPECT_EQ(Telemetry.longitude, -173242800) << "bit 31 longitude, bit 30 negative";
    // The largest c, 0x3FFFFFFF: 6442450938, far beyond 32 bits: saturated.
    Feed(Frame(0x0800, 0x3FFFFFFF));
    EXPECT_EQ(Telemetry.latitude, INT32_MAX);
    Feed(Frame(0x0800, 0xFFFFFFFF));
    // All 30 value bits plus both flags: -6442450938 is clamped at the lower end.
    EXPECT_EQ(Telemetry.longitude, INT32_MIN);
    // Altitude x 10.
    Feed(Frame(0x0820, 12345));
    EXPECT_EQ(Telemetry.altitude, 123450);
    Feed(Frame(0x0820, 0x7FFFFFFF));
    EXPECT_EQ(Telemetry.altitude, INT32_MAX);
    Feed(Frame(0x0820, 0x80000000));
    // The altitude is read as signed; taken as unsigned, the same bits would saturate at
    // INT32_MAX.
    EXPECT_EQ(Telemetry.altitude, INT32_MIN);
    // Speed x 5556 / 10800: 1000000 -> 514444; 0x7FFFFFFF -> 1104761031.
    Feed(Frame(0x0830, 1000000));
    EXPECT_EQ(Telemetry.velocity, 514444);
    Feed(Frame(0x0830, 0x7FFFFFFF));
    // The result fits in 32 bits, but the product before the division needs 44, so it has to be
    // formed in a wider type.
    EXPECT_EQ(Telemetry.velocity, 1104761031);
    for (int n : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_ALT, TELEM_GPS_SPEED})
        EXPECT_TRUE(TELEMETRY_IsUpdated(n));
}

TEST_F(FrskySport, DateThenTime) {
    // The lowest byte tells the two kinds apart: non-zero marks a date, zero a time. The date is
    // stored until a time frame publishes both.
    Feed(Frame(0x0850, (26u << 24) | (12u << 16) | (25u << 8) | 0xFF));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
    Feed(Frame(0x0850, (18u << 24) | (30u << 16) | (45u << 8)));
    EXPECT_EQ(Telemetry.time, (26u << 26) | (12u << 22) | (25u << 17) | (18u << 12) | (30u << 6) | 45u);
    // Garbage fields are masked to their widths.
    Feed(Frame(0x0850, 0xFFFFFF01));
    Feed(Frame(0x0850, 0xFFFFFF00));
    // The widths 6 + 4 + 5 + 5 + 6 + 6 fill all 32 bits, so masked fields of ones give all ones.
    EXPECT_EQ(Telemetry.time, 0xFFFFFFFFu);
}

// Cell frame: index bits 0-3, count 4-7, first cell bits 8-19, next 20-31,
// each / 5.
constexpr uint32_t cells(unsigned index, unsigned count, unsigned a, unsigned b) {
    // cells(0, 3, 2100, 2000) is 0x30 | 0x83400 | 0x7D000000 = 0x7D083430, whose top byte Frame
    // has to stuff. a must stay below 4096, or it runs into b.
    return index | count << 4 | a << 8 | b << 20;
}

TEST_F(FrskySport, CellsAndTheirIndexRange) {
    Feed(Frame(0x0300, cells(0, 3, 2100, 2000)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 420);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL2], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 820);
    // The second voltage, 4000, would be cell 4 at 800, but the count of 3 rules it out.
    Feed(Frame(0x0300, cells(2, 3, 2050, 4000)));  // no fourth cell of three
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL3], 410);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL4], 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 1230);
    // Index 5 of 8: cell 6 set, its "next" (a seventh) ignored.
    Feed(Frame(0x0300, cells(5, 8, 1500, 1000)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL6], 300);
    // 1230 + 300: cells 4 and 5 have not reported and add nothing.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 1530);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 0) << "the value after the cells untouched";
    const int32_t all = Telemetry.value[TELEM_FRSKY_ALL_CELL];
    for (unsigned index = 6; index < 16; index++) {
        // A count of 15 does not exclude indexes 6 to 14, so the limit of six cells has to reject
        // them.
        Feed(Frame(0x0300, cells(index, 15, 100, 100)));
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], all) << index;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 0) << index;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CURRENT], 0) << index;
    }
}

TEST_F(FrskySport, AltitudeAboveGroundAndCapacity) {
    Feed(Frame(0x0100, 5000));
    EXPECT_EQ(Model.ground_level, 5000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
    Feed(Frame(0x0100, 5250));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 250);
    Feed(Frame(0x0100, static_cast<uint32_t>(INT32_MIN)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], INT32_MIN) << "the difference saturates";
    // 15.0 A at 1000 ms and again at 3400 ms: 150 x 2400 / 36000 = 10 mAh.
    t.now_ms = 1000;
    Feed(Frame(0x0200, 150));
    // The first reading only marks the start of an interval. Counting from time 0 would already
    // give 150 x 1000 / 36000 = 4.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 0);
    t.now_ms = 3400;
    Feed(Frame(0x0200, 150));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CURRENT], 150);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 10);
    // A huge current for a long time saturates the counter instead of wrapping.
    t.now_ms = 3400 + 100000000;
    Feed(Frame(0x0200, 0x7FFFFFFF));
    // 0x7FFFFFFF x 100000000 is far above the 32-bit range of the counter, which stops at its
    // maximum.
    EXPECT_EQ(t.discharge_dAms, UINT32_MAX);
}
}  // namespace
