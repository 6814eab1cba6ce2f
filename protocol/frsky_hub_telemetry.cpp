/*
 * Decodes the hub stream byte by byte into the telemetry record. FRSKY_ParseHubByte undoes the
 * escaping and collects id, low and high byte in the FrskyHubStream; FRSKY_ProcessHubPacket then
 * publishes the value or keeps it in FrskyTelemetry until its other parts arrive. The order of
 * frames therefore matters: a later part publishes together with whatever the earlier parts last
 * held. S.Port enters at FRSKY_ProcessHubPacket and shares the same held parts.
 */
#include "protocol/frsky_hub_telemetry.h"

#include "model/telemetry.h"

namespace {
enum HubId : uint8_t {
    GPS_ALT_WHOLE = 0x01,
    TEMP1 = 0x02,
    RPM = 0x03,
    FUEL = 0x04,
    TEMP2 = 0x05,
    CELL = 0x06,
    GPS_ALT_FRACTION = 0x09,
    BARO_WHOLE = 0x10,
    SPEED_WHOLE = 0x11,
    LON_WHOLE = 0x12,
    LAT_WHOLE = 0x13,
    DAY_MONTH = 0x15,
    YEAR = 0x16,
    HOUR_MINUTE = 0x17,
    SECOND = 0x18,
    SPEED_FRACTION = 0x19,
    LON_FRACTION = 0x1A,
    LAT_FRACTION = 0x1B,
    BARO_FRACTION = 0x21,
    LON_EW = 0x22,
    LAT_NS = 0x23,
    CURRENT = 0x28,
    VARIO = 0x30,
    VOLT3 = 0x39,
    VOLT_WHOLE = 0x3A,
    VOLT_FRACTION = 0x3B,
    LAST_ID = 59,
};
constexpr uint16_t WEST = 'W';
constexpr uint16_t SOUTH = 'S';
constexpr uint8_t MAX_ID = 0x3F;

enum class Part : uint8_t { Whole, Fraction, Hemisphere };

// One part of a coordinate; the value follows every part but the first.
void coordinate(FrskyHubCoordinate& c, Part part, uint16_t v, uint16_t negative_letter, int32_t& field,
                int n) {
    // A new whole part is only stored, because joined to the old fraction it would make the
    // position jump. The fraction publishes with the sign of the last hemisphere frame.
    switch (part) {
        case Part::Whole: c.whole = v; return;
        case Part::Fraction: c.fraction = v; break;
        case Part::Hemisphere: c.negative = v == negative_letter; break;
    }
    // "ddmm" 4807 is 48 * 60 + 7 = 2887 minutes; with fraction 380 the result is 173222280.
    FRSKY_SetGps(field, n,
                 FRSKY_Coordinate(uint64_t{c.whole} / 100 * 60 + c.whole % 100, c.fraction, c.negative));
}

void baro_altitude(const FrskyTelemetry& t) {
    // Metres and centimetres to the centimetres of value 21.
    FRSKY_SetAltitude(int64_t{t.baro_whole} * 100 + t.baro_fraction);
}

void cell(FrskyTelemetry& t, uint16_t v) {
    // The low byte holds the index and the value's top four bits, the high byte its low eight:
    // 0x3418 is index 1, value 0x834 = 2100, stored as 420.
    const unsigned index = (v >> 4) & 0x0F;
    if (index >= FRSKY_MAX_CELLS) return;
    const int32_t millivolts_5 = (((v & 0x0F) << 8) | (v >> 8)) / 5;
    // The frame carries no cell count, so the highest index seen so far stands in for it.
    const unsigned count = index + 1 > t.cell_count ? index + 1 : t.cell_count;
    FRSKY_SetCell(t, index, count, millivolts_5);
}
}  // namespace

void FRSKY_ProcessHubPacket(FrskyTelemetry& t, uint8_t id, uint16_t v) {
    // Ids rejected here leave last_hub_id alone and so do not split a voltage pair.
    if (id > LAST_ID) return;
    const bool after_volt_whole = t.last_hub_id == VOLT_WHOLE;
    t.last_hub_id = id;
    const auto s16 = static_cast<int16_t>(v);
    switch (id) {
        case GPS_ALT_WHOLE: t.gps_alt_whole = s16; break;
        case GPS_ALT_FRACTION:
            // Hundredths and whole units become thousandths: 123 and 45 give 123450.
            FRSKY_SetGps(Telemetry.altitude, TELEM_GPS_ALT,
                         int64_t{v} * 10 + int64_t{t.gps_alt_whole} * 1000);
            break;
        case TEMP1: FRSKY_SetValue(TELEM_FRSKY_TEMP1, s16); break;
        case TEMP2: FRSKY_SetValue(TELEM_FRSKY_TEMP2, s16); break;
        case RPM: FRSKY_SetValue(TELEM_FRSKY_RPM, v); break;
        case FUEL: FRSKY_SetValue(TELEM_FRSKY_FUEL, v); break;
        case CELL: cell(t, v); break;
        case BARO_WHOLE:
            t.baro_whole = s16;
            baro_altitude(t);
            break;
        case BARO_FRACTION:
            t.baro_fraction = v;
            baro_altitude(t);
            break;
        case SPEED_WHOLE: t.speed_whole = v; break;
        // Whole 10 and fraction 50 make 1050, which gives 5401 mm/s.
        case SPEED_FRACTION:
            // Hundredths of a knot to mm/s.
            FRSKY_SetGps(Telemetry.velocity, TELEM_GPS_SPEED,
                         (int64_t{v} + int64_t{t.speed_whole} * 100) * 5556 / 1080);
            break;
        case LON_WHOLE: coordinate(t.lon, Part::Whole, v, WEST, Telemetry.longitude, TELEM_GPS_LONG); break;
        case LON_FRACTION:
            coordinate(t.lon, Part::Fraction, v, WEST, Telemetry.longitude, TELEM_GPS_LONG);
            break;
        case LON_EW: coordinate(t.lon, Part::Hemisphere, v, WEST, Telemetry.longitude, TELEM_GPS_LONG); break;
        case LAT_WHOLE: coordinate(t.lat, Part::Whole, v, SOUTH, Telemetry.latitude, TELEM_GPS_LAT); break;
        case LAT_FRACTION:
            coordinate(t.lat, Part::Fraction, v, SOUTH, Telemetry.latitude, TELEM_GPS_LAT);
            break;
        case LAT_NS: coordinate(t.lat, Part::Hemisphere, v, SOUTH, Telemetry.latitude, TELEM_GPS_LAT); break;
        case DAY_MONTH:
            t.day = static_cast<uint8_t>(v);
            t.month = static_cast<uint8_t>(v >> 8);
            break;
        case YEAR: t.year = static_cast<uint8_t>(v % 100); break;
        case HOUR_MINUTE:
            t.hour = static_cast<uint8_t>(v);
            t.minute = static_cast<uint8_t>(v >> 8);
            break;
        case SECOND:
            // Only the seconds publish the time; date, hour and minute must have arrived before.
            Telemetry.time = TELEMETRY_PackTime(t.year, t.month, t.day, t.hour, t.minute, v & 0xFF);
            TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            break;
        case CURRENT: FRSKY_SetCurrent(t, v); break;
        case VARIO: FRSKY_SetValue(TELEM_FRSKY_VARIO, s16); break;
        // Two encodings share this id, split at 2000: 123 and 3230 both give 1230.
        case VOLT3: FRSKY_SetValue(TELEM_FRSKY_VOLT3, v < 2000 ? v * 10 : v - 2000); break;
        case VOLT_WHOLE: t.volt_whole = s16; break;
        case VOLT_FRACTION:
            // The fraction counts only straight after its whole part, so halves of different
            // readings are not mixed. Whole 6 and fraction 5 give 136500 / 110 = 1240.
            if (after_volt_whole)
                FRSKY_SetValue(
                    TELEM_FRSKY_VOLTA,
                    static_cast<int32_t>((int64_t{t.volt_whole} * 21000 + int64_t{v} * 2100) / 110));
            break;
        default: break;
    }
}

void FRSKY_ParseHubByte(FrskyHubStream& s, FrskyTelemetry& t, uint8_t b) {
    // The 0x5E that confirms a frame also opens the next one, hence state 1 and not 0.
    if (s.state == 4) {
        if (b == FRSKY_HUB_START) {
            FRSKY_ProcessHubPacket(t, s.id, static_cast<uint16_t>(s.high << 8 | s.low));
            s.state = 1;
        } else {
            s.state = 0;  // more than three bytes: not a frame
        }
        return;
    }
    // Tested before the escape, so a 0x5E restarts the frame even when an escape is pending.
    if (b == FRSKY_HUB_START) {
        s.state = 1;
        return;
    }
    if (s.state == 0) return;
    if (s.state & FRSKY_HUB_ESCAPED) {
        // A 0x5E inside a value travels as 0x5D 0x3E; clearing the flag returns to the state that
        // was waiting for the byte.
        b ^= 0x60;
        s.state &= static_cast<uint8_t>(~FRSKY_HUB_ESCAPED);
    } else if (b == FRSKY_HUB_ESCAPE) {
        s.state |= FRSKY_HUB_ESCAPED;
        return;
    }
    switch (s.state) {
        case 1:
            // Checked after unescaping. A bad id sends the parser to idle, which skips everything
            // up to the next 0x5E.
            if (b > MAX_ID) {
                s.state = 0;
            } else {
                s.id = b;
                s.state = 2;
            }
            break;
        case 2:
            s.low = b;
            s.state = 3;
            break;
        case 3:
            s.high = b;
            s.state = 4;
            break;
        default: s.state = 0; break;
    }
}

void FRSKY_ParseHubStream(FrskyHubStream& s, FrskyTelemetry& t, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) FRSKY_ParseHubByte(s, t, b);
}
