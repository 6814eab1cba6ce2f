/*
 * Collects S.Port bytes into eight-byte frames and turns data frames into telemetry values.
 * FRSKY_ParseSportByte removes the escapes and hands a full frame to FRSKY_ProcessSportPacket,
 * which passes low data ids to the hub decoder and sorts the rest by exact id, then by block. The
 * date is held in FrskyTelemetry until a time frame arrives to complete it.
 */
#include "protocol/frsky_sport_telemetry.h"

#include "model/telemetry.h"
#include "protocol/frsky_hub_telemetry.h"

namespace {
constexpr uint8_t DATA_FRAME = 0x10;
constexpr uint16_t ADC1 = 0xF102, ADC2 = 0xF103, BATT = 0xF104;

using Range = uint16_t;  // first data id of a block of 16
constexpr Range ALT = 0x0100, VARIO = 0x0110, CURR = 0x0200, VFAS = 0x0210, CELLS = 0x0300, T1 = 0x0400,
                T2 = 0x0410, RPM = 0x0500, FUEL = 0x0600, GPS_LONG_LATI = 0x0800, GPS_ALT = 0x0820,
                GPS_SPEED = 0x0830, GPS_TIME_DATE = 0x0850;

// Bit 31 selects longitude, bit 30 makes the value negative, and the other 30 bits are the
// magnitude: 28870380 is 2887 minutes and 380 ten-thousandths.
void coordinate(uint32_t v) {
    const uint32_t c = v & 0x3FFFFFFF;  // ten-thousandths of a minute
    const int64_t at = FRSKY_Coordinate(c / 10000, c % 10000, (v & 0x40000000) != 0);
    if (v & 0x80000000)
        FRSKY_SetGps(Telemetry.longitude, TELEM_GPS_LONG, at);
    else
        FRSKY_SetGps(Telemetry.latitude, TELEM_GPS_LAT, at);
}

// One value carries two neighbouring cells of 12 bits each: 0x82A83430 is index 0 of 3 cells, with
// 0x834 / 5 = 420 and 0x82A / 5 = 418.
void cells(FrskyTelemetry& t, uint32_t v) {
    const unsigned index = v & 0x0F;
    const unsigned count = (v >> 4) & 0x0F;
    FRSKY_SetCell(t, index, count, static_cast<int32_t>(((v >> 8) & 0x0FFF) / 5));
    // The last cell of an odd count has no neighbour, so the upper 12 bits are then left unused.
    if (index + 1 < count) FRSKY_SetCell(t, index + 1, count, static_cast<int32_t>(((v >> 20) & 0x0FFF) / 5));
}

void date_time(FrskyTelemetry& t, uint32_t v) {
    // A non-zero low byte marks a date, which is only stored; zero marks a time, published with
    // the stored date.
    if (v & 0xFF) {
        t.year = static_cast<uint8_t>(v >> 24);
        t.month = static_cast<uint8_t>(v >> 16);
        t.day = static_cast<uint8_t>(v >> 8);
        return;
    }
    Telemetry.time =
        TELEMETRY_PackTime(t.year, t.month, t.day, (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF);
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}
}  // namespace

void FRSKY_ProcessSportPacket(FrskyTelemetry& t, std::span<const uint8_t, FRSKY_SPORT_FRAME> f) {
    if (f[1] != DATA_FRAME) return;
    const auto id = static_cast<uint16_t>(f[2] | f[3] << 8);
    const uint32_t u = static_cast<uint32_t>(f[4]) | static_cast<uint32_t>(f[5]) << 8 |
                       static_cast<uint32_t>(f[6]) << 16 | static_cast<uint32_t>(f[7]) << 24;
    const auto v = static_cast<int32_t>(u);
    if (id < 256) {
        // The hub decoder takes 16 bits; the upper half of the value is dropped.
        FRSKY_ProcessHubPacket(t, static_cast<uint8_t>(id), static_cast<uint16_t>(u));
        return;
    }
    switch (id) {
        case ADC1: FRSKY_SetValue(TELEM_FRSKY_VOLT3, f[4] * 132 / 100); return;
        // A gain of 100 scales like the other two inputs: reading 200 gives 264, and with gain 200
        // it gives 528.
        case ADC2: FRSKY_SetValue(TELEM_FRSKY_VOLT2, f[4] * 132 * t.ad2gain / 10000); return;
        case BATT: FRSKY_SetValue(TELEM_FRSKY_VOLTA, f[4] * 132 / 100); return;
        default: break;
    }
    // Ids of one block differ only in the low four bits and set the same value, so the latest
    // frame wins.
    switch (id & 0xFFF0) {
        case ALT: FRSKY_SetAltitude(v); break;
        case VARIO: FRSKY_SetValue(TELEM_FRSKY_VARIO, v); break;
        case CURR: FRSKY_SetCurrent(t, v); break;
        case VFAS: FRSKY_SetValue(TELEM_FRSKY_VOLTA, v); break;
        case CELLS: cells(t, u); break;
        case T1: FRSKY_SetValue(TELEM_FRSKY_TEMP1, v); break;
        case T2: FRSKY_SetValue(TELEM_FRSKY_TEMP2, v); break;
        case RPM: FRSKY_SetValue(TELEM_FRSKY_RPM, v); break;
        case FUEL: FRSKY_SetValue(TELEM_FRSKY_FUEL, v); break;
        case GPS_LONG_LATI: coordinate(u); break;
        case GPS_ALT: FRSKY_SetGps(Telemetry.altitude, TELEM_GPS_ALT, int64_t{v} * 10); break;
        // The input is ten times finer than the hub's speed, hence the larger divisor: 10500 gives
        // 5401.
        case GPS_SPEED: FRSKY_SetGps(Telemetry.velocity, TELEM_GPS_SPEED, int64_t{v} * 5556 / 10800); break;
        case GPS_TIME_DATE: date_time(t, u); break;
        default: break;
    }
}

void FRSKY_ParseSportByte(FrskySportStream& s, FrskyTelemetry& t, uint8_t b) {
    using State = FrskySportStream::State;
    if (b == FRSKY_SPORT_START) {
        // Idle: the start of a frame; anywhere else: what came before was cut
        // short, this is the next frame.
        s.state = s.state == State::Idle ? State::Start : State::Data;
        s.count = 0;
        return;
    }
    switch (s.state) {
        case State::Idle: return;
        case State::Escape:
            b ^= 0x20;
            s.state = State::Data;
            break;
        // The first byte after an idle start is stored without the escape test.
        case State::Start: s.state = State::Data; break;
        case State::Data:
            if (b == FRSKY_SPORT_ESCAPE) {
                s.state = State::Escape;
                return;
            }
            break;
    }
    if (s.count < FRSKY_SPORT_FRAME) s.frame[s.count++] = b;
    // Going idle makes the parser ignore whatever follows the eighth byte until the next 0x7E.
    if (s.count == FRSKY_SPORT_FRAME) {
        FRSKY_ProcessSportPacket(t, s.frame);
        s.state = State::Idle;
        s.count = 0;
    }
}

void FRSKY_ParseSportStream(FrskySportStream& s, FrskyTelemetry& t, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) FRSKY_ParseSportByte(s, t, b);
}
