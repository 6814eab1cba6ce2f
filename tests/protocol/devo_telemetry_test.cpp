// The DEVO telemetry decoder on its own: every packet type, both GPS formats,
// the text conversions, and packets that must change nothing.
#include "protocol/devo_telemetry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/telemetry.h"

namespace {
constexpr uint8_t MFG[6] = {0x1C, 0x83, 0xB8, 0xB7, 0x80, 0x38};
constexpr uint32_t ID = 0x123456;

// One bit per value, 32 to a word: value 37 is bit 5 of word 1.
bool updated(int n) { return (Telemetry.updated[n / 32] >> (n % 32)) & 1; }

class DevoTelemetry : public ::testing::Test {
protected:
    // Telemetry is a global that outlives a test, so values and marks left by an earlier one have
    // to go first.
    void SetUp() override { TELEMETRY_Reset(); }

    // A receiver's packet: type, payload text or bytes from byte 1, our ID,
    // whitened as it comes off the air.
    static std::array<uint8_t, 16> Packet(uint8_t type, const char* payload, size_t len, uint32_t id = ID) {
        std::array<uint8_t, 16> p{};
        p[0] = type;
        // At most 12 bytes are copied, which keeps bytes 13 to 15 free for the identifier. A
        // shorter payload leaves zeros behind it.
        memcpy(&p[1], payload, len > 12 ? 12 : len);
        p[13] = id & 0xFF;
        p[14] = (id >> 8) & 0xFF;
        p[15] = (id >> 16) & 0xFF;
        // Runs last so that it covers the identifier too. The key repeats every four bytes, so the
        // last two of MFG are not used, and the type byte stays readable.
        for (int i = 1; i < 16; i++) p[i] ^= MFG[(i - 1) % 4];
        return p;
    }
    // strlen stops at the first NUL, so a payload with zeros inside needs the form above with an
    // explicit length.
    static std::array<uint8_t, 16> Packet(uint8_t type, const char* text) {
        return Packet(type, text, strlen(text));
    }

    // The packet comes in by value: DevoPacket refers to the array it is given, so whatever the
    // decoder does to the bytes stays in this copy.
    static bool Parse(std::array<uint8_t, 16> p, DevoGpsFormat f = DevoGpsFormat::DegreesMinutes) {
        return DEVO_ParseTelemetry(DevoPacket(p), MFG, ID, f);
    }
};

TEST_F(DevoTelemetry, Voltages) {
    // The voltages sit in every second byte, and the 0xAA between them must be skipped. The 10 in
    // the seventh byte comes out as 1200. Zero counts as no reading and is not marked.
    const uint8_t payload[12] = {50, 0xAA, 0, 0xAA, 120, 0, 10, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Parse(Packet('0', reinterpret_cast<const char*>(payload), 12)));
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 50);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT2], 0);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT3], 120);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_RPM1], 1200);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_RPM2], 0);
    EXPECT_TRUE(updated(TELEM_DEVO_VOLT1));
    EXPECT_FALSE(updated(TELEM_DEVO_VOLT2));
    EXPECT_TRUE(updated(TELEM_DEVO_VOLT3));
    EXPECT_TRUE(updated(TELEM_DEVO_RPM1));
    EXPECT_FALSE(updated(TELEM_DEVO_RPM2));
}

TEST_F(DevoTelemetry, TemperatureFFStoresButDoesNotMark) {
    // Unlike the voltages, a temperature of 0 is a valid reading and is marked; here 0xFF is the
    // value that means none.
    const uint8_t payload[4] = {45, 0xFF, 20, 0};
    ASSERT_TRUE(Parse(Packet('1', reinterpret_cast<const char*>(payload), 4)));
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_TEMP1], 45);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_TEMP2], 255);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_TEMP3], 20);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_TEMP4], 0);
    EXPECT_TRUE(updated(TELEM_DEVO_TEMP1));
    EXPECT_FALSE(updated(TELEM_DEVO_TEMP2));
    EXPECT_TRUE(updated(TELEM_DEVO_TEMP3));
    EXPECT_TRUE(updated(TELEM_DEVO_TEMP4));
}

struct GpsCase {
    const char* name;
    uint8_t type;
    // Always 12 bytes, with zeros written out to fill them. The text that starts with a NUL is
    // split in two because "\0530" would be read as the single octal character \053.
    const char* text;
    DevoGpsFormat format;
    int32_t TelemetryData::*field;
    int32_t expect;
    int marked;  // value number marked, or 0
};

class DevoGps : public DevoTelemetry, public ::testing::WithParamInterface<GpsCase> {};

TEST_P(DevoGps, Decodes) {
    const GpsCase& c = GetParam();
    ASSERT_TRUE(Parse(Packet(c.type, c.text, 12), c.format));
    EXPECT_EQ(Telemetry.*c.field, c.expect);
    // Goes through the whole GPS range, so a mark on any other GPS value fails too. With marked at
    // 0, none may be set.
    for (int n = TELEM_GPS_LAT; n <= TELEM_GPS_LAST; n++) EXPECT_EQ(updated(n), n == c.marked) << n;
}

constexpr auto DM = DevoGpsFormat::DegreesMinutes;
constexpr auto DD = DevoGpsFormat::DecimalDegrees;
// Positions are thousandths of an arc second: 012 degrees 34.5678 minutes is 12 * 3600000 +
// 34.5678 * 60000 = 45274068, negative for west and south. As decimal degrees the same digits are
// 12345678 millionths, times 3.6 = 44444440. The empty first byte gives -480 + 5 = -475 degrees,
// hence -1710000000 + 1807404. Altitude and speed are in thousandths: 123.4567 gives 123456
// because reading stops after seven characters.
INSTANTIATE_TEST_SUITE_P(
    Types, DevoGps,
    ::testing::Values(
        // ddd mm . ffff W: degrees, minutes and ten-thousandths of a minute
        GpsCase{"LongitudeWest", '2', "01234.5678W\0", DM, &TelemetryData::longitude, -45274068,
                TELEM_GPS_LONG},
        GpsCase{"LongitudeEast", '2', "01234.5678E\0", DM, &TelemetryData::longitude, 45274068,
                TELEM_GPS_LONG},
        // X350: decimal degrees, millionths scaled by 36 / 10
        GpsCase{"LongitudeX350", '2', "01234.5678E\0", DD, &TelemetryData::longitude, 44444440,
                TELEM_GPS_LONG},
        GpsCase{"LatitudeSouth", '3', "4530.1234S\0\0", DM, &TelemetryData::latitude, -163807404,
                TELEM_GPS_LAT},
        GpsCase{"LatitudeX350", '3', "4530.1234N\0\0", DD, &TelemetryData::latitude, 163084442,
                TELEM_GPS_LAT},
        // Byte 1 empty: stored as read (a NUL is digit -48), not marked.
        GpsCase{"NoFixStoresButDoesNotMark", '3',
                "\0"
                "530.1234N\0\0",
                DM, &TelemetryData::latitude, -1708192596, 0},
        GpsCase{"AltitudeDecimals", '4', "0.25\0\0\0\0\0\0\0\0", DM, &TelemetryData::altitude, 250,
                TELEM_GPS_ALT},
        GpsCase{"AltitudeThreeDecimalsAtMost", '4', "123.4567\0\0\0\0", DM, &TelemetryData::altitude, 123456,
                TELEM_GPS_ALT},
        GpsCase{"AltitudeWithoutPointIsNotScaled", '4', "7\0\0\0\0\0\0\0\0\0\0\0", DM,
                &TelemetryData::altitude, 7, TELEM_GPS_ALT},
        GpsCase{"SpeedAtByte7", '5', "xxxxxx12.5\0\0", DM, &TelemetryData::velocity, 12500, TELEM_GPS_SPEED},
        GpsCase{"NoSpeed", '5', "xxxxxx\0\0\0\0\0\0", DM, &TelemetryData::velocity, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevoTelemetry, TimeIsPacked) {
    // The text runs hours, minutes, seconds, day, month, year, while TELEMETRY_PackTime takes the
    // year first.
    ASSERT_TRUE(Parse(Packet('6', "123456010219")));
    EXPECT_EQ(Telemetry.time, TELEMETRY_PackTime(19, 2, 1, 12, 34, 56));
    // Spelled out to fix the layout itself: from the top, 6 bits of year, 4 of month, 5 of day, 5
    // of hour, 6 of minute and 6 of second fill the 32 bits.
    EXPECT_EQ(Telemetry.time, (19u << 26) | (2u << 22) | (1u << 17) | (12u << 12) | (34u << 6) | 56u);
    EXPECT_TRUE(updated(TELEM_GPS_TIME));
}

// Whatever the bytes, the arithmetic stays inside 64 bits and the stored
// fields inside theirs (the sanitizers watch for signed overflow).
TEST_F(DevoTelemetry, GarbageDigitsNeverOverflow) {
    const char junk[12] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF',
                           '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
    for (uint8_t type = '0'; type <= '?'; type++)
        for (auto f : {DM, DD}) EXPECT_TRUE(Parse(Packet(type, junk, 12), f)) << int(type);
    // Each two-digit field of 0xFF 0xFF reads 2277 and is masked to its width.
    EXPECT_EQ(Telemetry.time, TELEMETRY_PackTime(2277, 2277, 2277, 2277, 2277, 2277));
}

TEST_F(DevoTelemetry, PacketsThatChangeNothing) {
    const struct {
        const char* name;
        std::array<uint8_t, 16> packet;
        bool passes;
    } cases[] = {
        {"wrong type nibble", Packet('A', "12"), false},
        {"type 0x20", Packet(0x20, "12"), false},
        {"another transmitter", Packet('0', "12", 2, ID + 1), false},
        {"type 7", Packet('7', "12"), true},
        {"type ?", Packet('?', "12"), true},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        const TelemetryData before = Telemetry;
        // The result tells the cases apart: a wrong type nibble or identifier is refused, while an
        // unused type between '0' and '?' is accepted without storing anything.
        EXPECT_EQ(Parse(c.packet), c.passes) << c.name;
        // Compares the whole structure, so the marks must be unchanged as well as the values.
        EXPECT_EQ(memcmp(&before, &Telemetry, sizeof Telemetry), 0) << c.name;
    }
    // Only the low 24 bits of the identifier go on the air.
    auto p = Packet('0', "\x05");
    EXPECT_TRUE(DEVO_ParseTelemetry(DevoPacket(p), MFG, ID | 0x7F000000, DM));
    // Shows that the packet was decoded and not merely accepted.
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 5);
}

TEST(DevoText, Conversions) {
    const auto u = [](const char* s) { return reinterpret_cast<const uint8_t*>(s); };
    EXPECT_EQ(DEVO_TextToInt(u("0123"), 4), 123);
    EXPECT_EQ(DEVO_TextToInt(u("99"), 1), 9);
    EXPECT_EQ(DEVO_TextToInt(u("A"), 1), 'A' - '0');  // no checks
    EXPECT_EQ(DEVO_FloatToInt(u("0.25")), 250);
    // Without a point the number is taken as it stands; with one it is scaled to thousandths,
    // missing decimals counting as zero, so "12." gives 12000 and ".5" gives 500.
    EXPECT_EQ(DEVO_FloatToInt(u("7")), 7);
    EXPECT_EQ(DEVO_FloatToInt(u("12.")), 12000);
    EXPECT_EQ(DEVO_FloatToInt(u(".5")), 500);
    EXPECT_EQ(DEVO_FloatToInt(u("1234567890")), 1234567);  // seven characters at most
    EXPECT_EQ(DEVO_FloatToInt(u("1.2.3")), 1230);          // a second point is skipped
    EXPECT_EQ(DEVO_FloatToInt(u("")), 0);
}

TEST(DevoWhiten, IsItsOwnInverseAndLeavesTheTypeByte) {
    std::array<uint8_t, 16> p{};
    // Different values in each byte, so a shifted or swapped position would show.
    for (int i = 0; i < 16; i++) p[i] = static_cast<uint8_t>(i * 17);
    const auto orig = p;
    DEVO_Whiten(DevoPacket(p), MFG);
    EXPECT_EQ(p[0], orig[0]);
    EXPECT_EQ(p[1], orig[1] ^ MFG[0]);
    EXPECT_EQ(p[5], orig[5] ^ MFG[0]);
    // (15 - 1) % 4 = 2, so the last byte uses the third key byte; byte 5 above is where the key
    // starts over.
    EXPECT_EQ(p[15], orig[15] ^ MFG[2]);
    DEVO_Whiten(DevoPacket(p), MFG);
    EXPECT_EQ(p, orig);
}
}  // namespace
