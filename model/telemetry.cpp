// Telemetry values: the three kinds' numbering, names, ranges and text formats.
#include "model/telemetry.h"

#include <cstring>
#include <iterator>

#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/translate.h"

// Holds the latest telemetry readings in one global record and turns a value number into its
// reading, name, range or display text. The kind stored in Telemetry.kind selects one of three
// description tables, so the same number means different things after TELEMETRY_SetType(). GPS
// numbers are shared by the kinds and are tested before the tables are consulted. For text,
// TELEMETRY_GetValueStr() fetches a cleaned reading through TELEMETRY_GetValue() and passes it to
// TELEMETRY_GetValueStrByValue(), which picks a formatter from the description. Text and name
// functions write into the caller's buffer, which must hold TELEM_STR_SIZE bytes.
TelemetryData Telemetry;

namespace {

// How a value is shown.
enum Fmt : uint8_t {
    FMT_NUM,       // F(v, dec, unit)
    FMT_TEMP,      // T(v, dec, C)
    FMT_DEVOTEMP,  // T(v - 20, 0, C), 0 stays 0
    FMT_LEN,       // L(v, dec)
    // A raw step is 0.196791 A and the product is in tenths: 100 becomes 196 and shows as 19.6A.
    FMT_DSMAMPS,   // F(v * 196791 / 100000, 1, A)
    FMT_ONOFF,
    FMT_JETSTAT,
    FMT_JETOFF,
};

// One row per value number. The row decides how the stored integer is read (s16), scaled and
// printed (fmt, dec, unit) and named, so a new value normally needs a row and no new code.
struct Desc {
    const char* name;  // long name stem
    const char* shrt;  // short name stem, nullptr: same as the long name
    char suffix;       // appended to both stems (0: none)
    bool tr;           // stems pass through translation
    bool s16;          // stored value read as signed 16-bit
    Fmt fmt;
    // Decimal digits implied in the stored integer: 1326 with dec 2 means 13.26.
    uint8_t dec;
    // Printed after FMT_NUM values, 0 for none. The temperature, length and DSM current formats
    // choose their own unit and ignore this field.
    char unit;
    // In the units of the raw value, before any conversion to Fahrenheit or feet. They are handed
    // out by the range getters; reading and formatting do not clamp to them.
    int32_t min, max;
};

// Index 0 of each table is value number 1.
constexpr Desc devo_desc[TELEM_DEVO_LAST] = {
    {"TelemV", "Volt", '1', true, false, FMT_NUM, 1, 'V', 2, 999},
    {"TelemV", "Volt", '2', true, false, FMT_NUM, 1, 'V', 2, 999},
    {"TelemV", "Volt", '3', true, false, FMT_NUM, 1, 'V', 2, 999},
    {"TelemT", "Temp", '1', true, true, FMT_DEVOTEMP, 0, 'C', -20, 220},
    {"TelemT", "Temp", '2', true, true, FMT_DEVOTEMP, 0, 'C', -20, 220},
    {"TelemT", "Temp", '3', true, true, FMT_DEVOTEMP, 0, 'C', -20, 220},
    {"TelemT", "Temp", '4', true, true, FMT_DEVOTEMP, 0, 'C', -20, 220},
    {"TelemRPM", "RPM", '1', true, false, FMT_NUM, 0, 0, 120, 30600},
    {"TelemRPM", "RPM", '2', true, false, FMT_NUM, 0, 0, 120, 30600},
};

// Value 7's names are composed in code (two translated parts).
constexpr Desc frsky_desc[TELEM_FRSKY_LAST] = {
    {"TelemRSSI", "RSSI", 0, true, false, FMT_NUM, 0, 'd', 0, 60000},
    {"TelemV", "Volt", '1', true, false, FMT_NUM, 2, 'V', 0, 1326},
    {"TelemV", "Volt", '2', true, false, FMT_NUM, 2, 'V', 0, 8538},
    {"TelemV", "Volt", '3', true, false, FMT_NUM, 2, 'V', 0, 3000},
    {"LQI", nullptr, 0, true, false, FMT_NUM, 0, 0, 0, 127},
    {"LRSSI", nullptr, 0, true, false, FMT_NUM, 0, 'd', -200, -10},
    {"TelemV", "Volt", 0, true, false, FMT_NUM, 2, 'V', 0, 4800},
    {"TelemT", "Temp", '1', true, false, FMT_TEMP, 0, 'C', -30, 250},
    {"TelemT", "Temp", '2', true, false, FMT_TEMP, 0, 'C', -30, 250},
    {"TelemRPM", "RPM", 0, true, false, FMT_NUM, 0, 'R', 60, 60000},
    {"MinCell", nullptr, 0, true, false, FMT_NUM, 2, 'V', 0, 500},
    {"AllCell", nullptr, 0, true, false, FMT_NUM, 2, 'V', 0, 3000},
    {"C", nullptr, '1', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"C", nullptr, '2', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"C", nullptr, '3', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"C", nullptr, '4', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"C", nullptr, '5', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"C", nullptr, '6', false, false, FMT_NUM, 2, 'V', 0, 500},
    {"Fuel", nullptr, 0, true, false, FMT_NUM, 0, '%', 0, 100},
    {"Amps", nullptr, 0, true, false, FMT_NUM, 1, 'A', 0, 1000},
    {"Alt", nullptr, 0, true, false, FMT_LEN, 2, 0, -50000, 900000},
    {"VSI", nullptr, 0, true, false, FMT_LEN, 2, 0, -500000, 500000},
    {"DIS", nullptr, 0, true, false, FMT_NUM, 0, 'D', 0, 500000},
};

// Row order is the value numbering, so inserting or moving a row renumbers the values after it. An
// extra row fails to compile against the fixed size, but a missing one leaves a zeroed entry at
// the end with a null name.
constexpr Desc dsm_desc[TELEM_DSM_LAST] = {
    {"Fades", nullptr, 'A', true, false, FMT_NUM, 0, 0, 0, 999},
    {"Fades", nullptr, 'B', true, false, FMT_NUM, 0, 0, 0, 999},
    {"Fades", nullptr, 'L', true, false, FMT_NUM, 0, 0, 0, 999},
    {"Fades", nullptr, 'R', true, false, FMT_NUM, 0, 0, 0, 999},
    {"Loss", nullptr, 0, true, false, FMT_NUM, 0, 0, 0, 999},
    {"Holds", nullptr, 0, true, false, FMT_NUM, 0, 0, 0, 999},
    {"Volt1", "RxV", 0, true, false, FMT_NUM, 2, 'V', 0, 800},
    {"Volt2", "Bat", 0, true, false, FMT_NUM, 2, 'V', 0, 6000},
    {"RPM", nullptr, 0, true, false, FMT_NUM, 0, 0, 200, 65500},
    {"Temp", nullptr, 0, true, true, FMT_TEMP, 0, 'C', -40, 538},
    {"Amps", nullptr, 0, true, true, FMT_DSMAMPS, 1, 'A', -762, 762},
    {"Pbox.V", nullptr, '1', false, false, FMT_NUM, 2, 'V', 0, 1000},
    {"Pbox.V", nullptr, '2', false, false, FMT_NUM, 2, 'V', 0, 1000},
    {"Pbox.C", nullptr, '1', false, false, FMT_NUM, 0, 0, 0, 32766},
    {"Pbox.C", nullptr, '2', false, false, FMT_NUM, 0, 0, 0, 32766},
    {"PboxAV", nullptr, '1', false, false, FMT_ONOFF, 0, 0, 0, 1},
    {"PboxAV", nullptr, '2', false, false, FMT_ONOFF, 0, 0, 0, 1},
    {"PboxAC", nullptr, '1', false, false, FMT_ONOFF, 0, 0, 0, 1},
    {"PboxAC", nullptr, '2', false, false, FMT_ONOFF, 0, 0, 0, 1},
    {"AirSpd", nullptr, 0, true, false, FMT_NUM, 0, 0, 0, 999},
    {"Alt.", nullptr, 0, true, true, FMT_LEN, 1, 0, 0, 65500},
    {"Alt.max", nullptr, 0, true, true, FMT_LEN, 1, 0, 0, 65500},
    {"g -> X", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g -> Y", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g -> Z", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g max X", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g max Y", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g max Z", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"g min Z", nullptr, 0, false, true, FMT_NUM, 2, 'g', -4000, 4000},
    {"Jc.Stat", nullptr, 0, false, false, FMT_JETSTAT, 0, 0, 0, 0},
    {"Jc.THR", nullptr, 0, false, false, FMT_NUM, 0, '%', 0, 159},
    {"Jc.V", nullptr, '1', false, false, FMT_NUM, 2, 'V', 0, 6000},
    {"Jc.V", nullptr, '2', false, false, FMT_NUM, 2, 'V', 0, 6000},
    {"Jc.RPM", nullptr, 0, false, false, FMT_NUM, 0, 0, 0, 999999},
    {"Jc.Temp", nullptr, 0, false, false, FMT_TEMP, 0, 'C', 0, 999},
    {"Jc.Off", nullptr, 0, false, false, FMT_JETOFF, 0, 0, 0, 0},
    {"RxCap.A", nullptr, 0, false, true, FMT_NUM, 2, 'A', -1800, 1800},
    {"RxCap.C", nullptr, 0, false, true, FMT_NUM, 1, 0, -32766, 32766},
    {"RxCap.V", nullptr, 0, false, false, FMT_NUM, 2, 'V', 0, 1260},
    {"BtCap.A", nullptr, 0, false, true, FMT_NUM, 1, 'A', -1400, 1400},
    {"BtCap.C", nullptr, 0, false, true, FMT_NUM, 0, 0, -32766, 32766},
    {"BtCap.T", nullptr, 0, false, false, FMT_TEMP, 1, 'C', 0, 1500},
    {"Var.Alt", nullptr, 0, false, true, FMT_LEN, 1, 0, 0, 65500},
    {"Var.CR", nullptr, '1', false, true, FMT_LEN, 1, 0, 0, 25},
    {"Var.CR", nullptr, '2', false, true, FMT_LEN, 1, 0, 0, 50},
    {"Var.CR", nullptr, '3', false, true, FMT_LEN, 1, 0, 0, 100},
    {"Var.CR", nullptr, '4', false, true, FMT_LEN, 1, 0, 0, 150},
    {"Var.CR", nullptr, '5', false, true, FMT_LEN, 1, 0, 0, 200},
    {"Var.CR", nullptr, '6', false, true, FMT_LEN, 1, 0, 0, 250},
    {"ESC.A", nullptr, '1', false, false, FMT_NUM, 2, 'A', 0, 15000},
    {"ESC.A", nullptr, '2', false, false, FMT_NUM, 1, 'A', 0, 254},
    {"ESC.V", nullptr, '1', false, false, FMT_NUM, 2, 'V', 0, 6000},
    {"ESC.V", nullptr, '2', false, false, FMT_NUM, 2, 'V', 0, 1270},
    {"ESC.T", nullptr, '1', false, false, FMT_TEMP, 1, 'C', 0, 1500},
    {"ESC.T", nullptr, '2', false, false, FMT_TEMP, 1, 'C', 0, 1500},
    {"ESC.RPM", nullptr, 0, false, false, FMT_NUM, 0, 0, 0, 655340},
    {"ESC.THR", nullptr, 0, false, false, FMT_NUM, 1, '%', 0, 1270},
    {"ESC.PWR", nullptr, 0, false, false, FMT_NUM, 1, '%', 0, 1270},
};

// Indexed by the value number minus TELEM_GPS_LAT, so the order must follow the GPS numbering. The
// strings are also the translation keys.
constexpr const char* gps_names[] = {"Latitude", "Longitude", "Altitude", "Speed",
                                     "Time",     "Heading",   "SatCount"};

// Indexed through jet_text(), which folds codes above 15 down by 6. Entries must keep their
// positions, including the "?" and empty ones that hold a place.
constexpr const char* jet_status[] = {"OFF",
                                      "WAIT FOR RPM",
                                      "IGNITE",
                                      "ACCELERATE",
                                      "STABILIZE",
                                      "LEARN HIGH",
                                      "LEARN LOW",
                                      "?",
                                      "SLOW DOWN",
                                      "MANUAL",
                                      "AUTO OFF",
                                      "RUN",
                                      "ACCELERATION DELAY",
                                      "SPEED REG",
                                      "TWO SHAFT REGULATE",
                                      "PRE HEAT",
                                      "PRE HEAT 2",
                                      "MAIN F START",
                                      "",
                                      "KERO FULL ON",
                                      "MAX STATE"};
// Uses the same folded index as jet_status: code 16 lands on entry 10, "LOW TEMP OFF".
constexpr const char* jet_off[] = {"NA",
                                   "OFF BY RC",
                                   "OVER TEMPERATURE",
                                   "IGNITION TIMEOUT",
                                   "ACCELERATION TIMEOUT",
                                   "ACCELERATION TOO SLOW",
                                   "OVER RPM",
                                   "LOW RPM OFF",
                                   "LOW BATTERY",
                                   "AUTO OFF",
                                   "LOW TEMP OFF",
                                   "HIGH TEMP OFF",
                                   "GLOW PLUG DEFECTIVE",
                                   "WATCH DOG TIMER",
                                   "FAIL SAFE OFF",
                                   "MANUAL OFF",
                                   "POWER BATT FAIL",
                                   "TEMP SENSOR FAIL",
                                   "FUEL FAIL",
                                   "PROP FAIL",
                                   "2nd ENGINE FAIL",
                                   "2nd ENGINE DIFFERENTIAL TOO HIGH",
                                   "2nd ENGINE NO COMMUNICATION",
                                   "MAX OFF CONDITION"};

// Kind as stored in the record's bits 0-1.
enum StoredKind : uint16_t { KIND_DEVO = 0, KIND_DSM = 1, KIND_FRSKY = 2 };
// The remaining bits of Telemetry.kind do not belong to the kind, so reads mask them off and
// TELEMETRY_SetType() preserves them.
constexpr uint16_t KIND_MASK = 0x03;

// The description of value n of the current kind, nullptr outside it.
const Desc* desc_of(unsigned n) {
    // Value numbers start at 1 and the tables at 0, hence n - 1: number 8 of the Devo kind is row
    // 7, the first RPM. The bounds test also rejects 0, which would otherwise index before the
    // table.
    switch (TELEMETRY_Type()) {
        case TELEM_FRSKY: return (n >= 1 && n <= TELEM_FRSKY_LAST) ? &frsky_desc[n - 1] : nullptr;
        case TELEM_DSM: return (n >= 1 && n <= TELEM_DSM_LAST) ? &dsm_desc[n - 1] : nullptr;
        default: return (n >= 1 && n <= TELEM_DEVO_LAST) ? &devo_desc[n - 1] : nullptr;
    }
}

// Relies on the GPS numbers being consecutive from TELEM_GPS_LAT to TELEM_GPS_LAST.
bool is_gps(unsigned n) { return n >= TELEM_GPS_LAT && n <= TELEM_GPS_LAST; }

// Working in 64 bits lets the lowest 32-bit value be negated without overflow.
uint64_t magnitude(int64_t v) { return v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v); }

// F(v, d, u) into str (TELEM_STR_SIZE bytes at least).
void format_number(char* str, int64_t v, unsigned dec, char unit) {
    // Twenty digits are enough for the largest 64-bit unsigned number. The loop body runs once
    // even for 0, giving one digit, and padding then guarantees at least one digit before the
    // decimal point: 5 with dec 2 becomes 005 and prints as 0.05.
    char digits[24];
    uint64_t a = magnitude(v);
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + a % 10);
        a /= 10;
    } while (a && n < 20);
    while (n < static_cast<int>(dec) + 1 && n < 20) digits[n++] = '0';
    // digits[] holds the number least significant first.
    char out[32];
    int o = 0;
    if (v < 0) out[o++] = '-';
    // Decimals are shown only while at most two digits stand before the point. With dec 2, 1234
    // takes this branch, but 12345 goes to the other one and prints as 123. Zero also goes there,
    // so it shows as a plain 0 instead of 0.00.
    if (dec > 0 && v != 0 && n <= static_cast<int>(dec) + 2) {
        int written = 0;
        for (int i = n - 1; i >= 0; i--) {
            if (i == static_cast<int>(dec) - 1) out[o++] = '.';
            out[o++] = digits[i];
            written++;
        }
        // Keeps the text short by cutting, not rounding: 1326 with dec 2 is built as 13.26 and
        // leaves as 13.2. With dec 1 at most three digits reach this point, so 99.9 stays whole.
        if (written >= 4) o--;  // four digits or more: the last one goes
    } else {
        // Count of whole digits. The padding above makes it at least 1, so the result is never an
        // empty number.
        const int keep = n - static_cast<int>(dec);
        for (int i = n - 1; i >= n - keep; i--) out[o++] = digits[i];
    }
    if (unit) out[o++] = unit;
    out[o] = '\0';
    strlcpy(str, out, TELEM_STR_SIZE);
}

// T(v, d, C): converted to Fahrenheit when the transmitter shows that; the
// 32-degree offset is scaled with the decimals so tenths convert correctly.
void format_temp(char* str, int64_t v, unsigned dec) {
    char unit = 'C';
    if (Transmitter.telem & TELEMUNIT_FAREN) {
        unit = 'F';
        // Zero is left alone and shows as 0F, not 32F, because TELEMETRY_GetValue() also returns 0
        // when there is no reading.
        if (v != 0) {
            int64_t offset = 160;
            for (unsigned i = 0; i < dec; i++) offset *= 10;
            // The offset is 32 times 5, multiplied by ten per decimal. 25 degrees gives (225 +
            // 160) / 5 = 77; 250 tenths gives (2250 + 1600) / 5 = 770, which prints as 77.0F.
            v = (9 * v + offset) / 5;
        }
    }
    format_number(str, v, dec, unit);
}

// L(v, d): values are metres; feet when the transmitter shows those.
void format_length(char* str, int64_t v, unsigned dec) {
    // Scaling by 3.28 leaves the number of decimals unchanged: 1000 with dec 2 is 10 m, becomes
    // 3280 and prints as 32.8 feet.
    if (Transmitter.telem & TELEMUNIT_FEET)
        format_number(str, v * 328 / 100, dec, '\'');
    else
        format_number(str, v, dec, 'm');
}

const char* jet_text(const char* const* table, int size, int32_t code) {
    // Codes 0x10 to 0x19 become 10 to 19, as if their hex digits were decimal, so 10 and 0x10 both
    // reach entry 10. The subtraction must precede the bounds check, which is made on the final
    // index; codes outside the table give an empty string.
    if (code > 15) code -= 6;
    if (code < 0 || code >= size) return "";
    return table[code];
}

void format_gps(char* str, unsigned n, int32_t v) {
    const bool feet = Transmitter.telem & TELEMUNIT_FEET;
    switch (n) {
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: {
            // The sign is carried by the hemisphere letter, and the digits below come from the
            // magnitude. Zero counts as north or east.
            const char h = n == TELEM_GPS_LAT ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E');
            const uint64_t a = magnitude(v);
            // Positions are in thousandths of an arc second, 3600000 to a degree. 174615250 splits
            // into 48 degrees, 30 minutes and 15.250 seconds.
            tfp_snprintf(str, TELEM_STR_SIZE, "%c %3u\xC2\xB0 %02u' %02u.%03u\"", h,
                         static_cast<unsigned>(a / 3600000), static_cast<unsigned>(a / 60000 % 60),
                         static_cast<unsigned>(a / 1000 % 60), static_cast<unsigned>(a % 1000));
            break;
        }
        case TELEM_GPS_ALT: {
            // Altitude is in millimetres. The sign is printed separately, since -500 / 1000 would
            // be 0 and lose it; 1500 shows as 1.500m, or 4.920ft after the conversion.
            uint64_t a = magnitude(v);
            if (feet) a = a * 328 / 100;
            tfp_snprintf(str, TELEM_STR_SIZE, "%c%u.%03u%s", v < 0 ? '-' : ' ',
                         static_cast<unsigned>(a / 1000), static_cast<unsigned>(a % 1000), feet ? "ft" : "m");
            break;
        }
        case TELEM_GPS_SPEED: {
            // Speed is in thousandths of a metre per second: 10000 becomes 36000 and prints as
            // 36.000km/h, or 22.370mph with feet selected. The sign is dropped.
            const uint64_t a = magnitude(v) * (feet ? 2237 : 3600) / 1000;
            tfp_snprintf(str, TELEM_STR_SIZE, "%u.%03u%s", static_cast<unsigned>(a / 1000),
                         static_cast<unsigned>(a % 1000), feet ? "mph" : "km/h");
            break;
        }
        case TELEM_GPS_TIME: {
            // Undoes TELEMETRY_PackTime(). The shifts are done unsigned because years from 2032 on
            // set bit 31, and a signed shift would smear that bit into the year.
            const uint32_t t = static_cast<uint32_t>(v);
            tfp_snprintf(str, TELEM_STR_SIZE, "%2u:%02u:%02u %4u-%02u-%02u",
                         static_cast<unsigned>((t >> 12) & 0x1F), static_cast<unsigned>((t >> 6) & 0x3F),
                         static_cast<unsigned>(t & 0x3F), static_cast<unsigned>(2000 + (t >> 26)),
                         static_cast<unsigned>((t >> 22) & 0x0F), static_cast<unsigned>((t >> 17) & 0x1F));
            break;
        }
        // Stored in tenths: 905 prints as 90.5, while 1234 has three whole digits and prints as
        // 123.
        case TELEM_GPS_HEADING: format_number(str, v, 1, 0); break;
        default: format_number(str, v, 0, 0); break;
    }
}

// stem (translated when asked) + suffix, cut to the buffer.
const char* compose(char* str, const char* stem, char suffix, bool tr) {
    // Only the stem is translated; the suffix goes on afterwards, so numbered values such as the
    // Volt rows share one translation entry.
    tfp_snprintf(str, TELEM_STR_SIZE, "%s", tr ? _tr(stem) : stem);
    if (suffix) {
        const size_t len = strlen(str);
        // Needs room for both the suffix and the terminator. When the stem already fills the
        // buffer, the suffix is left off.
        if (len + 1 < TELEM_STR_SIZE) {
            str[len] = suffix;
            str[len + 1] = '\0';
        }
    }
    return str;
}

}  // namespace

// Packs a date and time into 32 bits, from the year in the top six down to the seconds in the
// lowest six. The year counts from 2000 (24 for 2024), since format_gps() adds 2000 back. Fields
// are masked, not checked, so an hour of 33 would be stored as 1.
uint32_t TELEMETRY_PackTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second) {
    return ((year & 0x3Fu) << 26) | ((month & 0x0Fu) << 22) | ((day & 0x1Fu) << 17) | ((hour & 0x1Fu) << 12) |
           ((minute & 0x3Fu) << 6) | (second & 0x3Fu);
}

int TELEMETRY_Type() {
    // A stored kind of 3 has no case of its own and is treated as Devo, like 0.
    switch (Telemetry.kind & KIND_MASK) {
        case KIND_FRSKY: return TELEM_FRSKY;
        case KIND_DSM: return TELEM_DSM;
        default: return TELEM_DEVO;
    }
}

// A type other than FrSky or DSM selects Devo. Readings are not cleared here, so values already
// stored are interpreted through the new kind's table from then on.
void TELEMETRY_SetType(int type) {
    uint16_t k = KIND_DEVO;
    if (type == TELEM_FRSKY)
        k = KIND_FRSKY;
    else if (type == TELEM_DSM)
        k = KIND_DSM;
    Telemetry.kind = static_cast<uint16_t>((Telemetry.kind & ~KIND_MASK) | k);
}

// The highest value number of the current kind, which is also its count because numbering starts
// at 1. GPS values are not included.
int TELEMETRY_GetNumTelemSrc() {
    switch (TELEMETRY_Type()) {
        case TELEM_FRSKY: return TELEM_FRSKY_LAST;
        case TELEM_DSM: return TELEM_DSM_LAST;
        default: return TELEM_DEVO_LAST;
    }
}

int32_t TELEMETRY_GetValue(int idx) {
    int32_t v = 0;
    switch (idx) {
        case TELEM_GPS_LAT: v = Telemetry.latitude; break;
        case TELEM_GPS_LONG: v = Telemetry.longitude; break;
        case TELEM_GPS_ALT: v = Telemetry.altitude; break;
        case TELEM_GPS_SPEED: v = Telemetry.velocity; break;
        case TELEM_GPS_TIME: v = static_cast<int32_t>(Telemetry.time); break;
        case TELEM_GPS_HEADING: v = Telemetry.heading; break;
        case TELEM_GPS_SATCOUNT: v = Telemetry.satcount; break;
        default: {
            // Negative and zero indexes are stopped before the cast to unsigned. An index outside
            // the current kind returns 0 without touching the value array.
            const Desc* d = idx > 0 ? desc_of(static_cast<unsigned>(idx)) : nullptr;
            if (!d) return 0;
            v = Telemetry.value[idx];
            if (d->fmt == FMT_DEVOTEMP && v == 255) return 0;  // no reading
            // Signed readings are kept as 16-bit patterns in a wider slot: 65526 becomes -10.
            if (d->s16) v = static_cast<int16_t>(v);
        }
    }
    // Comparing the low 15 bits catches both 0x7FFF and 0xFFFF, the latter also after sign
    // extension has turned it into -1.
    if ((v & 0x7FFF) == 0x7FFF) return 0;  // the senders' "no value"
    return v;
}

// Formats a value given by the caller instead of the current reading, with the number and current
// kind choosing the format. An unknown number leaves an empty string, set up front so that every
// return path is terminated.
const char* TELEMETRY_GetValueStrByValue(char* str, unsigned telem, int32_t value) {
    str[0] = '\0';
    if (is_gps(telem)) {
        format_gps(str, telem, value);
        return str;
    }
    const Desc* d = desc_of(telem);
    if (!d) return str;
    switch (d->fmt) {
        case FMT_NUM: format_number(str, value, d->dec, d->unit); break;
        case FMT_TEMP: format_temp(str, value, d->dec); break;
        // 45 shows as 25C. Zero bypasses the offset because it stands for a missing reading and
        // would otherwise show as -20C.
        case FMT_DEVOTEMP: format_temp(str, value ? int64_t{value} - 20 : 0, 0); break;
        case FMT_LEN: format_length(str, value, d->dec); break;
        // Widened before multiplying: a 16-bit reading of 32000 times 196791 exceeds 32 bits.
        case FMT_DSMAMPS: format_number(str, int64_t{value} * 196791 / 100000, 1, 'A'); break;
        case FMT_ONOFF: strlcpy(str, value ? "On" : "Off", TELEM_STR_SIZE); break;
        case FMT_JETSTAT:
            // jet_text() receives a bare pointer, so the entry count has to be passed with it.
            // strlcpy() cuts longer messages to the buffer.
            strlcpy(str, jet_text(jet_status, static_cast<int>(std::size(jet_status)), value),
                    TELEM_STR_SIZE);
            break;
        case FMT_JETOFF:
            strlcpy(str, jet_text(jet_off, static_cast<int>(std::size(jet_off)), value), TELEM_STR_SIZE);
            break;
    }
    return str;
}

const char* TELEMETRY_GetValueStr(char* str, unsigned telem) {
    return TELEMETRY_GetValueStrByValue(str, telem, TELEMETRY_GetValue(static_cast<int>(telem)));
}

const char* TELEMETRY_Name(char* str, unsigned telem) {
    str[0] = '\0';
    if (is_gps(telem)) return compose(str, gps_names[telem - TELEM_GPS_LAT], 0, true);
    const Desc* d = desc_of(telem);
    if (!d) return str;
    // FrSky's value 7 joins two separately translated words, which a single stem and suffix cannot
    // express; its table row still supplies format and range.
    if (TELEMETRY_Type() == TELEM_FRSKY && telem == TELEM_FRSKY_VOLTA) {
        tfp_snprintf(str, TELEM_STR_SIZE, "%s%s", _tr("TelemV"), _tr("Amp"));
        return str;
    }
    return compose(str, d->name, d->suffix, d->tr);
}

const char* TELEMETRY_ShortName(char* str, unsigned telem) {
    str[0] = '\0';
    if (is_gps(telem)) return compose(str, gps_names[telem - TELEM_GPS_LAT], 0, true);
    const int type = TELEMETRY_Type();
    // These FrSky numbers have no table row and would end up nameless, so the test must come
    // before the desc_of() lookup. They get a name made from the number, while TELEMETRY_Name()
    // returns an empty string for them.
    if (type == TELEM_FRSKY && telem > TELEM_FRSKY_LAST && telem < TELEM_GPS_LAT) {
        tfp_snprintf(str, TELEM_STR_SIZE, "FrST%u", telem);
        return str;
    }
    const Desc* d = desc_of(telem);
    if (!d) return str;
    if (type == TELEM_FRSKY && telem == TELEM_FRSKY_VOLTA) {
        // Takes the first byte of the translated word as the suffix, with 'A' standing in when the
        // translation is empty, so no null character lands inside the name.
        const char* amps = _tr("Amps");
        tfp_snprintf(str, TELEM_STR_SIZE, "%s%c", _tr("Volt"), amps[0] ? amps[0] : 'A');
        return str;
    }
    return compose(str, d->shrt ? d->shrt : d->name, d->suffix, d->tr);
}

// GPS numbers have no description row, so this and the maximum both return 0 for them, as for
// unknown numbers.
int32_t TELEMETRY_GetMinValue(unsigned telem) {
    const Desc* d = desc_of(telem);
    return d ? d->min : 0;
}

int32_t TELEMETRY_GetMaxValue(unsigned telem) {
    const Desc* d = desc_of(telem);
    return d ? d->max : 0;
}

void TELEMETRY_SetUpdated(int telem) {
    // The flags fill three 32-bit words, numbers 0 to 95. The check guards the array index and
    // keeps the shift count from being negative; number 40 sets bit 8 of word 1.
    if (telem < 0 || telem >= 32 * 3) return;
    Telemetry.updated[telem / 32] |= 1u << (telem % 32);
}
