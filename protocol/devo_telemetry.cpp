/*
 * Decodes a received 16-byte DEVO packet into the global Telemetry record. DEVO_ParseTelemetry
 * undoes the whitening in place, checks the type and the transmitter identifier, and passes the
 * bytes to the parser that byte 0 selects. The parsers store their values in any case but mark
 * them as updated only when a marker byte shows a reading, so a reader has to go by the mark and
 * not by the value.
 */
#include "protocol/devo_telemetry.h"

#include "model/telemetry.h"

namespace {
constexpr int FLOAT_TEXT_MAX = 7;

// Values from the air are computed in 64 bits and kept to the 32 bits of the
// record: garbage digits must not overflow.
int32_t to_field(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void store(int n, int32_t v, bool mark) {
    Telemetry.value[n] = v;
    if (mark) TELEMETRY_SetUpdated(n);
}

// Thousandths of an arc-second from degrees, minutes (or hundredths of a
// degree) and the fraction digits.
int32_t coordinate(int64_t deg, int64_t min, int64_t frac, DevoGpsFormat format, bool negative) {
    // 12 degrees 34.5678 minutes give 43200000 + 2040000 + 34068 = 45274068. As decimal degrees
    // the same digits mean 12.345678 and give 43200000 + 1224000 + 20440 = 44444440.
    int64_t v = format == DevoGpsFormat::DecimalDegrees ? deg * 3600000 + min * 36000 + (frac * 36) / 10
                                                        : deg * 3600000 + min * 60000 + frac * 6;
    if (negative) v = -v;
    return to_field(v);
}

// Readings sit in every second byte and 0 means no reading. Speeds arrive in steps of 120, so a
// byte of 50 stores 6000.
void parse_voltages(const uint8_t* p) {
    store(TELEM_DEVO_VOLT1, p[1], p[1] != 0);
    store(TELEM_DEVO_VOLT2, p[3], p[3] != 0);
    store(TELEM_DEVO_VOLT3, p[5], p[5] != 0);
    store(TELEM_DEVO_RPM1, p[7] * 120, p[7] != 0);
    store(TELEM_DEVO_RPM2, p[9] * 120, p[9] != 0);
}

void parse_temperatures(const uint8_t* p) {
    // Here 0xFF means no reading, so 0 is a valid temperature.
    for (int i = 0; i < 4; i++) store(TELEM_DEVO_TEMP1 + i, p[1 + i], p[1 + i] != 0xFF);
}

void parse_longitude(const uint8_t* p, DevoGpsFormat format) {
    // Three degree digits, two more digits, a skipped byte at 6, then four fraction digits.
    // Latitude has one degree digit fewer, so everything after it sits one byte earlier.
    Telemetry.longitude = coordinate(DEVO_TextToInt(p + 1, 3), DEVO_TextToInt(p + 4, 2),
                                     DEVO_TextToInt(p + 7, 4), format, p[11] == 'W');
    if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_LONG);
}

void parse_latitude(const uint8_t* p, DevoGpsFormat format) {
    Telemetry.latitude = coordinate(DEVO_TextToInt(p + 1, 2), DEVO_TextToInt(p + 3, 2),
                                    DEVO_TextToInt(p + 6, 4), format, p[10] == 'S');
    if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_LAT);
}

void parse_time(const uint8_t* p) {
    auto two = [p](int at) {
        // Bytes that are not digits can give a negative number; going through unsigned 64 bits
        // makes it wrap in a defined way.
        return static_cast<unsigned>(static_cast<uint64_t>(DEVO_TextToInt(p + at, 2)));
    };
    Telemetry.time = TELEMETRY_PackTime(two(11), two(9), two(7), two(1), two(3), two(5));
    if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}
}  // namespace

// Byte 0 stays in clear.
void DEVO_Whiten(DevoPacket packet, const uint8_t* mfg_id) {
    for (int i = 1; i < DEVO_PACKET_SIZE; i++) packet[i] ^= mfg_id[(i - 1) % 4];
}

int64_t DEVO_TextToInt(const uint8_t* text, int len) {
    int64_t v = 0;
    // A byte that is not a digit still counts: a space followed by '5' gives -16 * 10 + 5 = -155.
    for (int i = 0; i < len; i++) v = v * 10 + (static_cast<int>(text[i]) - '0');
    return v;
}

// "12.5" gives 12000 + 500 = 12500, and in "1.23456" the digits after 1234 are dropped. Without a
// point nothing is scaled: "123" stays 123.
int64_t DEVO_FloatToInt(const uint8_t* text) {
    int64_t v = 0;
    int decimal = 0;  // weight of the next digit after the point; 0 before it
    bool point = false;
    for (int i = 0; i < FLOAT_TEXT_MAX && text[i]; i++) {
        if (text[i] == '.') {
            if (!point) {  // a second point is skipped
                v *= 1000;
                point = true;
                decimal = 100;
            }
            continue;
        }
        const int digit = static_cast<int>(text[i]) - '0';
        if (!point) {
            v = v * 10 + digit;
        } else if (decimal) {
            v += digit * decimal;
            decimal /= 10;
        }
    }
    return v;
}

// The packet stays de-whitened even when it is rejected, so a second call on the same buffer would
// scramble it again.
bool DEVO_ParseTelemetry(DevoPacket packet, const uint8_t* mfg_id, uint32_t fixed_id, DevoGpsFormat format) {
    DEVO_Whiten(packet, mfg_id);
    const uint8_t* p = packet.data();
    const uint32_t id = p[13] | (p[14] << 8) | (static_cast<uint32_t>(p[15]) << 16);
    if ((p[0] & 0xF0) != 0x30 || id != (fixed_id & 0xFFFFFF)) return false;
    switch (p[0]) {
        case '0': parse_voltages(p); break;
        case '1': parse_temperatures(p); break;
        case '2': parse_longitude(p, format); break;
        case '3': parse_latitude(p, format); break;
        case '4':
            Telemetry.altitude = to_field(DEVO_FloatToInt(p + 1));
            if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            break;
        case '5':
            Telemetry.velocity = to_field(DEVO_FloatToInt(p + 7));
            if (p[7]) TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            break;
        case '6': parse_time(p); break;
        default: break;  // '7'..'?' carry nothing this transmitter shows
    }
    return true;
}
