/*
 * Walks the sensor entries of a receiver answer and stores the known ones as telemetry values.
 * AFHDS2A_ParseTelemetry works out each entry's size from the answer type and checks that it fits;
 * decode_entry then picks the target by the entry's first byte. Counts starts at zero for each
 * answer and carries voltage and cell numbers from entry to entry. Unknown types are stepped over.
 */
#include "protocol/afhds2a_telemetry.h"

#include "core/records.h"
#include "model/telemetry.h"

namespace {
constexpr size_t FIRST_ENTRY = 9;
constexpr size_t LAST_ENTRY_POS = 32;
constexpr int MAX_CELLS = 6;

struct Entry {
    std::span<const uint8_t> answer;
    size_t pos;
    uint8_t at(size_t i) const { return pos + i < answer.size() ? answer[pos + i] : 0; }
    // Low byte first: 0x34 followed by 0x12 reads as 0x1234.
    uint16_t word(size_t i) const { return static_cast<uint16_t>(at(i) | at(i + 1) << 8); }
    uint32_t dword(size_t i) const {
        return static_cast<uint32_t>(at(i)) | static_cast<uint32_t>(at(i + 1)) << 8 |
               static_cast<uint32_t>(at(i + 2)) << 16 | static_cast<uint32_t>(at(i + 3)) << 24;
    }
};

void set_value(int n, int32_t v) {
    Telemetry.value[n] = v;
    TELEMETRY_SetUpdated(n);
}

void set_gps(int32_t& field, int n, uint32_t v) {
    field = static_cast<int32_t>(v);
    TELEMETRY_SetUpdated(n);
}

struct Counts {
    int voltages = 0;
    int cells = 0;
    int32_t cell_sum = 0;
};

void decode_pressure(uint32_t d) {
    set_value(TELEM_FRSKY_TEMP1, ((static_cast<int32_t>(d) >> 19) - 400) / 10);
    // 1513 - 0.08 * p in exact integer arithmetic, truncated like the cast
    const int32_t p = static_cast<int32_t>(d & 0x7FFFF);
    // Dividing before multiplying drops the last two digits: p = 10001 gives 71292 and then 71200.
    const int32_t a = (151300 - 8 * p) / 100 * 100;
    // Zero stands for "not set yet", so the first reading becomes the reference and its altitude
    // is 0.
    if (Model.ground_level == 0) Model.ground_level = a;
    // The ground level comes from the model file and may be anything.
    const int64_t diff = int64_t{a} - Model.ground_level;
    set_value(TELEM_FRSKY_ALTITUDE, static_cast<int32_t>(diff < INT32_MIN   ? INT32_MIN
                                                         : diff > INT32_MAX ? INT32_MAX
                                                                            : diff));
}

void decode_entry(const Entry& e, Counts& c) {
    const uint16_t w = e.word(2);
    const uint32_t d = e.dword(3);
    switch (e.at(0)) {
        case 0x00:
            // Counts every voltage entry, whatever its byte 1, because the second and third
            // targets go by order in the list.
            c.voltages++;
            if (e.at(1) == 0)
                set_value(TELEM_FRSKY_VOLT1, w);
            else if (c.voltages == 2)
                set_value(TELEM_FRSKY_VOLT2, w);
            else if (c.voltages == 3)
                set_value(TELEM_FRSKY_VOLT3, w);
            break;
        case 0x01:
            // w widens to int, so readings under 400 turn negative: 650 gives 25 and 350 gives -5.
            if (e.at(1) == 0)
                set_value(TELEM_FRSKY_TEMP1, (w - 400) / 10);
            else if (e.at(1) == 1)
                set_value(TELEM_FRSKY_TEMP2, (w - 400) / 10);
            break;
        case 0x02: set_value(TELEM_FRSKY_RPM, w); break;
        case 0x04:
            // Further cells are ignored, which keeps the index within the six cell values and the
            // sum in step with them.
            if (c.cells < MAX_CELLS) {
                set_value(TELEM_FRSKY_CELL1 + c.cells, w);
                c.cell_sum += w;
                c.cells++;
            }
            break;
        case 0x05: set_value(TELEM_FRSKY_CURRENT, w * 10); break;
        case 0x06: set_value(TELEM_FRSKY_FUEL, w); break;
        case 0x09: set_value(TELEM_FRSKY_VARIO, w); break;
        case 0x41: decode_pressure(d); break;
        case 0x80: set_gps(Telemetry.latitude, TELEM_GPS_LAT, d); break;
        case 0x81: set_gps(Telemetry.longitude, TELEM_GPS_LONG, d); break;
        case 0x82: set_gps(Telemetry.altitude, TELEM_GPS_ALT, d); break;
        case 0x83: set_value(TELEM_FRSKY_ALTITUDE, static_cast<int32_t>(d)); break;
        case 0xFC: set_value(TELEM_FRSKY_RSSI, e.at(2)); break;
        case 0xFD:
            set_gps(Telemetry.latitude, TELEM_GPS_LAT, e.dword(5));
            set_gps(Telemetry.longitude, TELEM_GPS_LONG, e.dword(9));
            set_gps(Telemetry.altitude, TELEM_GPS_ALT, e.dword(13));
            break;
        // A byte of 20 gives 80. One above 100 gives a negative value, which build_sticks limits
        // to 0 before sending it.
        case 0xFE: set_value(TELEM_FRSKY_LQI, 100 - e.at(2)); break;
        default: break;
    }
}
}  // namespace

void AFHDS2A_ParseTelemetry(std::span<const uint8_t> answer) {
    if (answer.empty()) return;
    const bool variable = answer[0] == AFHDS2A_TELEM_VARIABLE;
    Counts counts;
    // With entries of 4 bytes the starts run 9, 13 and so on to 29, six at most.
    for (size_t pos = FIRST_ENTRY; pos <= LAST_ENTRY_POS && pos < answer.size();) {
        const Entry e{answer, pos};
        if (e.at(0) == 0xFF) break;
        // A variable entry with length byte 4 takes 7 bytes; in fixed answers types 0x80..0x8F
        // take 6. The size is never 0, so the walk always moves on.
        size_t size = 4;
        if (variable)
            size = size_t{3} + e.at(2);
        else if ((e.at(0) >> 4) == 8)
            size = 6;
        // An entry claiming more bytes than arrived is cut off: the list ends.
        if (pos + size > answer.size()) break;
        decode_entry(e, counts);
        pos += size;
    }
    // Stored after the whole list, and only if cells were seen, so an answer without cells keeps
    // the previous sum.
    if (counts.cells) set_value(TELEM_FRSKY_ALL_CELL, counts.cell_sum);
}
