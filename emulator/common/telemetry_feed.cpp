/*
 * Checks a telemetry value given by number or by name and stores it in the shared Telemetry
 * record. TELEMFEED_ReceiveText turns the name into a number through TELEMFEED_Find, parses the
 * text and hands both to TELEMFEED_Receive. That checks the number and its range before it writes,
 * so a rejected value leaves Telemetry untouched.
 */
#include "emulator/common/telemetry_feed.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "model/telemetry.h"

namespace {
constexpr int64_t DEG = 3600000;  // GPS unit: thousandths of an arc-second

bool is_gps(int n) { return n >= TELEM_GPS_LAT && n <= TELEM_GPS_LAST; }
// Number 0 is not a value, and the upper limit follows the current protocol's telemetry, so a
// number accepted under one protocol may be refused under another.
bool in_kind(int n) { return (n >= 1 && n <= TELEMETRY_GetNumTelemSrc()) || is_gps(n); }

std::string short_name(int n) {
    char buf[TELEM_STR_SIZE];
    return TELEMETRY_ShortName(buf, static_cast<unsigned>(n));
}
}  // namespace

// With 10 protocol values, index 0 gives 1, index 9 gives 10 and index 10 gives TELEM_GPS_LAT.
int TELEMFEED_Listed(int index) {
    const int n = TELEMETRY_GetNumTelemSrc();
    if (index < 0) return -1;
    if (index < n) return index + 1;
    if (index < n + (TELEM_GPS_LAST - TELEM_GPS_LAT + 1)) return TELEM_GPS_LAT + index - n;
    return -1;
}

int TELEMFEED_Find(const char* name) {
    if (!name || !*name) return -1;
    for (int i = 0; TELEMFEED_Listed(i) >= 0; i++) {
        const int n = TELEMFEED_Listed(i);
        const std::string s = short_name(n);
        // Values without a short name are skipped; if two share a name, the first listed wins.
        if (!s.empty() && strcasecmp(s.c_str(), name) == 0) return n;
    }
    return -1;
}

void TELEMFEED_Range(int telem, int64_t& lo, int64_t& hi) {
    switch (telem) {
        case TELEM_GPS_LAT: lo = -90 * DEG, hi = 90 * DEG; return;
        case TELEM_GPS_LONG: lo = -180 * DEG, hi = 180 * DEG; return;
        case TELEM_GPS_ALT: lo = INT32_MIN, hi = INT32_MAX; return;
        case TELEM_GPS_SPEED: lo = 0, hi = INT32_MAX; return;
        // This bound does not fit in int32_t, which is one reason the limits are 64 bits wide.
        case TELEM_GPS_TIME: lo = 0, hi = UINT32_MAX; return;
        case TELEM_GPS_HEADING: lo = 0, hi = 3599; return;
        case TELEM_GPS_SATCOUNT: lo = 0, hi = UINT8_MAX; return;
        default: break;
    }
    lo = TELEMETRY_GetMinValue(static_cast<unsigned>(telem));
    hi = TELEMETRY_GetMaxValue(static_cast<unsigned>(telem));
    // Without a range the value is a code of one byte (the JetCat texts).
    if (lo == 0 && hi == 0) hi = UINT8_MAX;
}

bool TELEMFEED_Receive(int telem, int64_t value, std::string& error) {
    if (!in_kind(telem)) {
        error = "no telemetry value " + std::to_string(telem) + " in this protocol's telemetry";
        return false;
    }
    int64_t lo, hi;
    TELEMFEED_Range(telem, lo, hi);
    if (value < lo || value > hi) {
        error = short_name(telem) + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                std::to_string(value);
        return false;
    }
    const auto v32 = static_cast<int32_t>(value);
    switch (telem) {
        case TELEM_GPS_LAT: Telemetry.latitude = v32; break;
        case TELEM_GPS_LONG: Telemetry.longitude = v32; break;
        case TELEM_GPS_ALT: Telemetry.altitude = v32; break;
        case TELEM_GPS_SPEED: Telemetry.velocity = v32; break;
        case TELEM_GPS_TIME: Telemetry.time = static_cast<uint32_t>(value); break;
        case TELEM_GPS_HEADING: Telemetry.heading = static_cast<uint16_t>(value); break;
        case TELEM_GPS_SATCOUNT: Telemetry.satcount = static_cast<uint8_t>(value); break;
        default: Telemetry.value[telem] = v32; break;
    }
    // Marked only after the store, so whoever acts on the mark finds the new value.
    TELEMETRY_SetUpdated(telem);
    return true;
}

bool TELEMFEED_ReceiveText(const char* name, const char* value, std::string& error) {
    const int n = TELEMFEED_Find(name);
    if (n < 0) {
        error = std::string("no telemetry value named \"") + name + "\" in this protocol's telemetry";
        return false;
    }
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never clears errno, so an old error would otherwise
    // reject a good number.
    errno = 0;
    const long long v = strtoll(value, &end, 10);
    // Empty text needs its own test, because there *end is already the terminator. Trailing
    // characters, as in "12x", leave *end non-zero.
    if (!*value || *end || errno == ERANGE) {
        error = std::string("not a whole number: ") + value;
        return false;
    }
    return TELEMFEED_Receive(n, v, error);
}
