/*
 * Turns the bytes of a received iNAV payload into values in the shared Telemetry record. The
 * caller de-whitens the payload first; the decoder then picks a branch by the letter byte, checks
 * the length that branch needs, and reads little-endian fields with the small helpers. Each value
 * written is also flagged as updated, so a frame that is too short or unknown leaves both values
 * and flags untouched.
 */
#include "protocol/inav_telemetry.h"

#include "model/telemetry.h"
#include "protocol/channel_scale.h"

namespace {
int32_t s32(std::span<const uint8_t> a, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(a[at]) | static_cast<uint32_t>(a[at + 1]) << 8 |
                                static_cast<uint32_t>(a[at + 2]) << 16 |
                                static_cast<uint32_t>(a[at + 3]) << 24);
}
uint16_t u16(std::span<const uint8_t> a, size_t at) { return static_cast<uint16_t>(a[at] | a[at + 1] << 8); }
int16_t s16(std::span<const uint8_t> a, size_t at) { return static_cast<int16_t>(u16(a, at)); }

// Scaled in 64 bits: coordinates and altitudes from the air may be anything,
// so results beyond the field saturate instead of wrapping.
int32_t scaled(int32_t v, int64_t mul, int64_t div) {
    return PROTO_Clamp(int64_t{v} * mul / div, INT32_MIN, INT32_MAX);
}

void set(int telem, int32_t v) {
    Telemetry.value[telem] = v;
    TELEMETRY_SetUpdated(telem);
}
}  // namespace

// The keystream is a shift register restarted at 0x6B for each call, so a frame must be passed
// whole. Bits go lowest first; the first byte is XORed with 0xE6.
void INAV_Whiten(std::span<uint8_t> buf) {
    uint8_t w = 0x6B;
    for (uint8_t& b : buf) {
        for (uint8_t m = 0x01; m; m = static_cast<uint8_t>(m << 1)) {
            if (w & 0x80) {
                w ^= 0x11;
                b ^= m;
            }
            w = static_cast<uint8_t>(w << 1);
        }
    }
}

void INAV_UpdateTelemetry(std::span<const uint8_t> a) {
    if (a.size() < 3) return;
    switch (a[2]) {
        case 'G':
            if (a.size() < 17) return;
            // Microdegrees to thousandths of an arc-second, centimetres to millimetres.
            Telemetry.latitude = scaled(s32(a, 3), 18, 5);
            // One microdegree is 3.6 thousandths, hence 18 / 5. At 180 degrees, 180000000 * 18
            // exceeds 32 bits before the division brings it to 648000000.
            Telemetry.longitude = scaled(s32(a, 7), 18, 5);
            Telemetry.velocity = a[11] * 1000;
            Telemetry.altitude = scaled(s32(a, 12), 10, 1);
            Telemetry.satcount = static_cast<uint8_t>(a[16] / 4);
            for (int t : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_SPEED, TELEM_GPS_ALT, TELEM_GPS_SATCOUNT})
                TELEMETRY_SetUpdated(t);
            break;
        case 'A':
            if (a.size() < 9) return;
            Telemetry.heading = u16(a, 7);
            TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
            set(TELEM_DSM_FLOG_FADESL, s16(a, 3));
            set(TELEM_DSM_FLOG_FADESR, s16(a, 5));
            set(TELEM_DSM_FLOG_HOLDS, u16(a, 7));
            break;
        case 'S':
            if (a.size() < 9) return;
            set(TELEM_DSM_FLOG_VOLT2, u16(a, 3));
            set(TELEM_DSM_AMPS1, u16(a, 5));
            set(TELEM_DSM_AIRSPEED, a[8]);
            break;
        default: break;
    }
}
