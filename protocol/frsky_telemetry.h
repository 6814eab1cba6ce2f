// What the FrSky receivers' two telemetry streams (the hub stream of D8,
// S.Port of FrSky X) have in common: the sensor state that outlives a frame
// and the value setters both decoders use. Values land in `Telemetry` as the
// FrSky kind; every set marks the value updated.
#pragma once

#include <cstdint>

constexpr int FRSKY_MAX_CELLS = 6;

// A hub coordinate arrives in three frames: "ddmm", the fraction in
// ten-thousandths of a minute, and the hemisphere letter.
struct FrskyHubCoordinate {
    uint16_t whole = 0, fraction = 0;
    bool negative = false;
};

// Sensor state carried between frames. One instance belongs to the protocol
// running; tests and fuzz targets make their own.
struct FrskyTelemetry {
    uint32_t now_ms = 0;          // the caller's clock, read by the capacity integration
    int16_t ad2gain = 100;        // option "AD2GAIN"
    bool current_seen = false;    // a current reading arrived since the start
    uint32_t discharge_time = 0;  // ms of the last current reading
    uint32_t discharge_dAms = 0;  // consumed capacity in 0.1 A x ms
    uint8_t cell_count = 0;       // cells reported so far
    // Parts of hub values that arrive in several frames.
    uint8_t last_hub_id = 0xFF;
    int16_t volt_whole = 0;
    int16_t baro_whole = 0;
    uint16_t baro_fraction = 0;
    int16_t gps_alt_whole = 0;
    uint16_t speed_whole = 0;
    FrskyHubCoordinate lon, lat;
    uint8_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

// Sets value n of the record and marks it updated.
void FRSKY_SetValue(int n, int32_t v);
// Sets GPS field `field` (one of Telemetry's, value number n) from a 64-bit
// result, saturated to 32 bits, and marks it updated.
void FRSKY_SetGps(int32_t& field, int n, int64_t v);
// Cell `index` (0-5; others are ignored) to `value`: the sum of cells follows
// the change and the smallest of the first `count` cells is recomputed.
void FRSKY_SetCell(FrskyTelemetry& t, unsigned index, unsigned count, int32_t value);
// A current reading in 0.1 A: value 20, and the consumed capacity (value 23,
// mAh) integrated over the time since the previous reading.
void FRSKY_SetCurrent(FrskyTelemetry& t, int32_t deci_amps);
// An altitude reading: the first non-zero one becomes the model's ground
// level; value 21 is the height above it.
void FRSKY_SetAltitude(int64_t altitude);
// Thousandths of an arc-second from whole minutes and ten-thousandths of a
// minute (a minute is 60 000).
int64_t FRSKY_Coordinate(uint64_t minutes, uint64_t ten_thousandths, bool negative);
// The user's telemetry reset: ground level and capacity back to 0, the
// minimum cell to its largest value.
void FRSKY_ResetTelemetry(FrskyTelemetry& t);
// A protocol start: no current reading seen yet, and the parts of values that
// arrive in several frames dropped, so that none is completed with what an
// earlier session left half received.
void FRSKY_StartTelemetry(FrskyTelemetry& t);
