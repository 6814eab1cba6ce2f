/*
 * Puts the readings of both streams into the global Telemetry record and works out the derived
 * values: cell sum and minimum, consumed capacity and height above ground. What must last between
 * readings lives in FrskyTelemetry and Model.ground_level. The caller has to set now_ms before a
 * current reading is decoded.
 */
#include "protocol/frsky_telemetry.h"

#include <cstdint>

#include "core/records.h"
#include "model/telemetry.h"

namespace {
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}
}  // namespace

void FRSKY_SetValue(int n, int32_t v) {
    Telemetry.value[n] = v;
    TELEMETRY_SetUpdated(n);
}

void FRSKY_SetGps(int32_t& field, int n, int64_t v) {
    field = saturate(v);
    TELEMETRY_SetUpdated(n);
}

void FRSKY_SetCell(FrskyTelemetry& t, unsigned index, unsigned count, int32_t value) {
    // The frame's index has four bits; there are six cells.
    if (index >= FRSKY_MAX_CELLS) return;
    const int n = TELEM_FRSKY_CELL1 + static_cast<int>(index);
    // Must run while value[n] still holds the old reading: in a sum of 1240, a cell going from 410
    // to 400 gives 1230.
    FRSKY_SetValue(TELEM_FRSKY_ALL_CELL, Telemetry.value[TELEM_FRSKY_ALL_CELL] + value - Telemetry.value[n]);
    FRSKY_SetValue(n, value);
    if (count > FRSKY_MAX_CELLS) count = FRSKY_MAX_CELLS;
    t.cell_count = static_cast<uint8_t>(count);
    if (count == 0) return;
    int32_t min = Telemetry.value[TELEM_FRSKY_CELL1];
    for (unsigned i = 1; i < count; i++)
        if (Telemetry.value[TELEM_FRSKY_CELL1 + i] < min) min = Telemetry.value[TELEM_FRSKY_CELL1 + i];
    FRSKY_SetValue(TELEM_FRSKY_MIN_CELL, min);
}

void FRSKY_SetCurrent(FrskyTelemetry& t, int32_t deci_amps) {
    FRSKY_SetValue(TELEM_FRSKY_CURRENT, deci_amps);
    // The first reading has no earlier time to integrate from and only sets discharge_time.
    if (t.current_seen && deci_amps > 0) {
        // The unsigned difference stays right when the millisecond clock wraps.
        const uint64_t added = static_cast<uint64_t>(deci_amps) * (t.now_ms - t.discharge_time);
        const uint64_t total = t.discharge_dAms + added;
        t.discharge_dAms = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    }
    t.current_seen = true;
    t.discharge_time = t.now_ms;
    // 100 (10 A) over 3600 ms adds 360000, which is 10 mAh.
    FRSKY_SetValue(TELEM_FRSKY_DISCHARGE, static_cast<int32_t>(t.discharge_dAms / 36000));
}

void FRSKY_SetAltitude(int64_t altitude) {
    const int32_t a = saturate(altitude);
    // Zero means "not set yet", so a first reading of 0 leaves the level open.
    if (Model.ground_level == 0) Model.ground_level = a;
    FRSKY_SetValue(TELEM_FRSKY_ALTITUDE, saturate(int64_t{a} - Model.ground_level));
}

int64_t FRSKY_Coordinate(uint64_t minutes, uint64_t ten_thousandths, bool negative) {
    // Both parts come from at most 32 bits of the air: no overflow in 64.
    const int64_t v = static_cast<int64_t>(minutes * 60000 + ten_thousandths * 6);
    return negative ? -v : v;
}

void FRSKY_StartTelemetry(FrskyTelemetry& t) {
    // cell_count, ad2gain and discharge_dAms are left alone, so the consumed capacity carries on
    // over a restart.
    const FrskyTelemetry fresh{};
    t.current_seen = fresh.current_seen;
    t.last_hub_id = fresh.last_hub_id;
    t.volt_whole = fresh.volt_whole;
    t.baro_whole = fresh.baro_whole;
    t.baro_fraction = fresh.baro_fraction;
    t.gps_alt_whole = fresh.gps_alt_whole;
    t.speed_whole = fresh.speed_whole;
    t.lon = fresh.lon;
    t.lat = fresh.lat;
    t.day = fresh.day;
    t.month = fresh.month;
    t.year = fresh.year;
    t.hour = fresh.hour;
    t.minute = fresh.minute;
}

void FRSKY_ResetTelemetry(FrskyTelemetry& t) {
    Model.ground_level = 0;
    t.discharge_dAms = 0;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = TELEMETRY_GetMaxValue(TELEM_FRSKY_MIN_CELL);
}
