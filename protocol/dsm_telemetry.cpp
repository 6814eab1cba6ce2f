/*
 * Turns one raw DSM telemetry packet into values in the shared `Telemetry` store. The packet is
 * first read as seven 16-bit words, with the byte order picked by its type byte. Types that are
 * plain runs of words go through a table, the others through a switch that picks out bytes, BCD
 * digits and flag bits. Values are marked updated as they are stored. One byte of state outlives a
 * call: the altitude's high part, carried from a GPS status packet to the position packets after
 * it.
 */
#include "protocol/dsm_telemetry.h"

#include "model/telemetry.h"

namespace {
// The GPS altitude's high byte comes in the status packet (0x17) and is
// used by the next position packet (0x16).
uint8_t gps_alt_high;

bool little_endian_type(uint8_t type) {
    return type == 0x15 || type == 0x16 || type == 0x17 || type == 0x18 || type == 0x34;
}

// Words w1..w7 (index 1..7) of a whole packet.
struct Words {
    // Index 0 stays zero, so w[i] lines up with packet bytes 2i and 2i+1.
    uint16_t w[8];
    int16_t s(int i) const { return static_cast<int16_t>(w[i]); }
};

Words words_of(const uint8_t* p) {
    Words out{};
    const bool le = little_endian_type(p[0]);
    for (int i = 1; i <= 7; i++) {
        const uint8_t a = p[2 * i], b = p[2 * i + 1];
        // Bytes 0x12 0x34 give 0x3412 in a little-endian type and 0x1234 in the others.
        out.w[i] = le ? static_cast<uint16_t>(b << 8 | a) : static_cast<uint16_t>(a << 8 | b);
    }
    return out;
}

// Each nibble a decimal digit, lowest nibble the units.
int32_t bcd(uint32_t v) {
    // 0x1234 gives 1234. Nibbles above 9 are not rejected, but even eight of 15 sum to 166666665,
    // which fits.
    int32_t out = 0, scale = 1;
    for (int i = 0; i < 8; i++, v >>= 4, scale *= 10) out += static_cast<int32_t>(v & 0xF) * scale;
    return out;
}

// BCD degrees in byte 3, BCD minutes x 10000 in bytes 0-2: 1/1000 arc-second.
int32_t coordinate(const uint8_t* p) {
    // Minute bytes 0x12 0x45 0x30 make 0x304512, that is 30.4512 minutes; 304512 * 6 = 1827072
    // thousandths of an arc-second.
    const uint32_t minutes = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    return bcd(p[3]) * 3600000 + bcd(minutes) * 6;
}

void set(int value, int32_t v) {
    Telemetry.value[value] = v;
    TELEMETRY_SetUpdated(value);
}

// List types: words in order into consecutive values; `signed_words` bit i
// marks w(i+1) as a two's-complement reading (currents, g-forces, climb).
struct ListType {
    uint8_t type;
    uint8_t first;
    uint8_t count;
    uint8_t signed_words;
};
constexpr ListType list_types[] = {
    {0x03, TELEM_DSM_AMPS1, 1, 0x01},          {0x11, TELEM_DSM_AIRSPEED, 1, 0x00},
    {0x12, TELEM_DSM_ALTITUDE, 2, 0x03},       {0x14, TELEM_DSM_GFORCE_X, 7, 0x7F},
    {0x18, TELEM_DSM_RXPCAP_AMPS, 3, 0x03},    {0x34, TELEM_DSM_FPCAP_AMPS, 3, 0x03},
    {0x40, TELEM_DSM_VARIO_ALTITUDE, 7, 0x7F}, {0x7F, TELEM_DSM_FLOG_FADESA, 7, 0x00},
    {0xFF, TELEM_DSM_FLOG_FADESA, 7, 0x00},
};

// Flight-log counters only grow; a packet that jumps is taken as noise.
bool flight_log_plausible(const Words& w) {
    // More than 15 holds rejects the packet, but a rise in holds within that limit accepts it
    // without checking the other counters.
    if (w.w[6] > 15) return false;
    if (w.w[6] > Telemetry.value[TELEM_DSM_FLOG_HOLDS]) return true;
    for (int i = 1; i <= 5; i++) {
        if (i <= 4 && w.w[i] == 0xFFFF) continue;
        // From a stored 100, 610 still passes and 611 drops the packet. A lower count gives a
        // negative difference and passes.
        if (int32_t{w.w[i]} - Telemetry.value[TELEM_DSM_FLOG_FADESA + i - 1] > 510) return false;
    }
    return true;
}

void parse_list(const ListType& t, const Words& w) {
    for (int i = 0; i < t.count; i++) {
        const uint16_t word = w.w[i + 1];
        Telemetry.value[t.first + i] = (t.signed_words >> i) & 1 ? int32_t{w.s(i + 1)} : int32_t{word};
        // The word 0xFFFF is stored like the rest, but its value is not marked updated.
        if (word != 0xFFFF) TELEMETRY_SetUpdated(t.first + i);
    }
}

void parse_gps_position(const uint8_t* p, const Words& w) {
    const uint8_t flags = p[15];
    // The status byte supplies the top two digits and w1 the next four; the last two are zero.
    // High byte 0x01 with w1 0x2345 gives 1234500.
    int32_t alt = bcd(uint32_t{gps_alt_high} << 24 | uint32_t{w.w[1]} << 8);
    Telemetry.altitude = (flags & 0x80) ? -alt : alt;
    const int32_t lat = coordinate(p + 4);
    Telemetry.latitude = (flags & 0x01) ? lat : -lat;
    int32_t lon = coordinate(p + 8);
    // Two BCD digits stop at 99 degrees, so this flag adds the missing 100: 0x22 with the flag set
    // means 122 degrees. It must come before the sign is applied.
    if (flags & 0x04) lon += 360000000;
    Telemetry.longitude = (flags & 0x02) ? lon : -lon;
    Telemetry.heading = static_cast<uint16_t>(bcd(w.w[6]));
    for (int v : {TELEM_GPS_ALT, TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_HEADING}) TELEMETRY_SetUpdated(v);
}

void parse_gps_status(const uint8_t* p, const Words& w) {
    // Tenths of a knot to mm/s.
    Telemetry.velocity = bcd(w.w[1]) * 1389 / 27;
    // Bytes 5 to 8 are single two-digit BCD numbers, so 0x59 reads as 59.
    Telemetry.time = TELEMETRY_PackTime(0, 0, 0, static_cast<unsigned>(bcd(p[7])),
                                        static_cast<unsigned>(bcd(p[6])), static_cast<unsigned>(bcd(p[5])));
    Telemetry.satcount = static_cast<uint8_t>(bcd(p[8]));
    gps_alt_high = p[9];
    for (int v : {TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_SATCOUNT}) TELEMETRY_SetUpdated(v);
}
}  // namespace

// Leaves `Telemetry` alone; until the next status packet, altitudes are built with zero as their
// top two digits.
void DSM_ResetTelemetry() { gps_alt_high = 0; }

// Also answers false for a flight-log packet dropped by the filter, in which case nothing is
// stored. Bytes past the sixteenth are ignored.
bool DSM_ParseTelemetry(std::span<const uint8_t> packet_in, bool flog_filter) {
    // Must come before words_of, which reads up to byte 15 unchecked.
    if (packet_in.size() < DSM_PACKET_SIZE) return false;
    const uint8_t* p = packet_in.data();
    const uint8_t type = p[0];
    const Words w = words_of(p);
    for (const auto& t : list_types) {
        if (t.type != type) continue;
        if ((type == 0x7F || type == 0xFF) && flog_filter && !flight_log_plausible(w)) return false;
        parse_list(t, w);
        return true;
    }
    switch (type) {
        case 0x0A:
            for (int i = 0; i < 4; i++) set(TELEM_DSM_PBOX_VOLT1 + i, w.w[i + 1]);
            // Each alarm holds its masked bit, so a raised one reads 1, 2, 4 or 8: test for
            // nonzero, not for 1.
            for (int i = 0; i < 4; i++) set(TELEM_DSM_PBOX_ALARMV1 + i, p[15] & (1 << i));
            return true;
        case 0x15:
            set(TELEM_DSM_JETCAT_STATUS, p[2]);
            set(TELEM_DSM_JETCAT_THROTTLE, bcd(p[3]));
            set(TELEM_DSM_JETCAT_PACKVOLT, bcd(w.w[2]));
            set(TELEM_DSM_JETCAT_PUMPVOLT, bcd(w.w[3]));
            set(TELEM_DSM_JETCAT_RPM, bcd(w.w[4] & 0x0FFF));
            set(TELEM_DSM_JETCAT_TEMPEGT, bcd(w.w[6]));
            set(TELEM_DSM_JETCAT_OFFCOND, p[15]);
            return true;
        case 0x16: parse_gps_position(p, w); return true;
        case 0x17: parse_gps_status(p, w); return true;
        // Unlike the list types, 0xFFFF gets no special treatment here: each value is stored and
        // marked updated.
        case 0x20:
            set(TELEM_DSM_ESC_RPM, w.w[1] * 10);
            set(TELEM_DSM_ESC_VOLT1, w.w[2]);
            set(TELEM_DSM_ESC_TEMP1, w.w[3]);
            set(TELEM_DSM_ESC_AMPS1, w.w[4]);
            set(TELEM_DSM_ESC_TEMP2, w.w[5]);
            set(TELEM_DSM_ESC_AMPS2, p[12]);
            set(TELEM_DSM_ESC_VOLT2, p[13] * 5);
            set(TELEM_DSM_ESC_THROTTLE, p[14] * 5);
            set(TELEM_DSM_ESC_OUTPUT, p[15] * 5);
            return true;
        case 0x7E:
        case 0xFE: {
            // Microseconds per turn: 20000 gives 3000 rpm. The lower limit of 200 also keeps a
            // zero period out of the division. The temperature goes from Fahrenheit to Celsius,
            // 212 becoming (1060 - 160) / 9 = 100, and 0x7FFF is stored as 0.
            const uint16_t period = w.w[1];
            set(TELEM_DSM_FLOG_RPM1, (period == 0xFFFF || period < 200) ? 0 : 60000000 / period);
            set(TELEM_DSM_FLOG_VOLT2, w.w[2]);
            set(TELEM_DSM_FLOG_TEMP1, w.w[3] == 0x7FFF ? 0 : (w.s(3) * 5 - 160) / 9);
            return true;
        }
        default: return false;
    }
}
