/*
 * Turns one telemetry answer into telemetry values and GPS fields. Byte 5 selects a case that
 * decodes the data bytes, stores the result and flags it as updated. After the switch the two
 * signal values are stored whatever the frame type was.
 */
#include "protocol/hitec_telemetry.h"

#include "model/telemetry.h"

namespace {
void set_value(int n, int32_t v) {
    Telemetry.value[n] = v;
    TELEMETRY_SetUpdated(n);
}
// Takes the high byte first; RPM and current arrive low byte first and are put together in their
// own cases.
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
int16_t signed_word(const uint8_t* p) { return static_cast<int16_t>(word(p)); }
// Volts in 1/100: the raw word counts 1/28 V, whole volts only.
int32_t volts(const uint8_t* p) { return static_cast<int32_t>(word(p) / 28) * 100; }
int32_t degrees(uint8_t b) { return int32_t{b} - 40; }
}  // namespace

void HITEC_ParseTelemetry(std::span<const uint8_t> in) {
    if (in.size() < HITEC_TELEM_LEN) return;
    const uint8_t* pkt = in.data();
    switch (pkt[5]) {
        case 0x00: set_value(TELEM_FRSKY_VOLT1, volts(&pkt[10])); break;
        case 0x11: set_value(TELEM_FRSKY_VOLT1, volts(&pkt[9])); break;
        case 0x12:
            Telemetry.latitude = int32_t{signed_word(&pkt[8])} * 1000 + signed_word(&pkt[6]);
            // Two frame types share the time: this one replaces only the low six bits, and 0x16
            // writes the rest with those bits zero.
            Telemetry.time = (Telemetry.time & ~0x3Fu) | (pkt[10] & 0x3Fu);
            TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            break;
        case 0x13:
            Telemetry.longitude = int32_t{signed_word(&pkt[8])} * 1000 + signed_word(&pkt[6]);
            TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            set_value(TELEM_FRSKY_TEMP2, degrees(pkt[10]));
            break;
        case 0x14:
            Telemetry.altitude = int32_t{word(&pkt[8])} * 10;
            Telemetry.velocity = word(&pkt[6]);
            TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            set_value(TELEM_FRSKY_TEMP1, degrees(pkt[10]));
            break;
        case 0x15:
            set_value(TELEM_FRSKY_FUEL, pkt[6]);
            set_value(TELEM_FRSKY_RPM, pkt[7] + 256 * pkt[8]);
            break;
        case 0x16:
            Telemetry.time = uint32_t{pkt[6]} << 26 | uint32_t{pkt[7]} << 22 | uint32_t{pkt[8]} << 17 |
                             uint32_t{pkt[9]} << 12 | uint32_t{pkt[10]} << 6;
            TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            break;
        case 0x17:
            Telemetry.heading = word(&pkt[6]);
            Telemetry.satcount = pkt[8];
            TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
            TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
            break;
        case 0x18:
            set_value(TELEM_FRSKY_VOLT2, volts(&pkt[6]));
            // A raw 320 gives 140 / 14 * 10 = 100; dividing first makes the value move in steps of
            // ten.
            set_value(TELEM_FRSKY_CURRENT, ((pkt[8] + 256 * pkt[9]) - 180) / 14 * 10);
            break;
        default: break;
    }
    // 0xD8 is -40 as a signed byte and gives -20 - 70 = -90.
    set_value(TELEM_FRSKY_LRSSI, static_cast<int8_t>(pkt[13]) / 2 - 70);
    set_value(TELEM_FRSKY_LQI, pkt[14] & 0x7F);
}
