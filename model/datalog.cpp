/*
 * Appends timed records of the model's selected values to a preallocated file. DATALOG_Init opens
 * the file and leaves its position at the end of the data; from then on that position is the
 * append position, which DATALOG_Remaining reads back and the writes advance. DATALOG_Update
 * compares the model's settings with the copies behind the last header, then checks the switch,
 * the room and the time before it writes. The scan at start-up steps over records by computed
 * length, so item sizes, item order and the written bytes must agree.
 */
#include "model/datalog.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "core/strings.h"
#include "core/translate.h"
#include "hal/clock.h"
#include "hal/filesystem.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"

namespace {

constexpr const char* kFileName = "datalog.bin";
constexpr uint32_t kSettleMs = 4000;  // after a settings change
constexpr std::array<uint32_t, DATALOG_NUM_RATES> kIntervals = {1000, 5000, 10000, 30000, 60000};
constexpr std::array<const char*, DATALOG_NUM_RATES> kRateNames = {
    _tr_noop("1 sec"), _tr_noop("5 sec"), _tr_noop("10 sec"), _tr_noop("30 sec"), _tr_noop("60 sec")};
constexpr std::array<const char*, 4> kGpsNames = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."),
                                                  _tr_noop("GPS Speed"), _tr_noop("GPS Time")};

FILE* dlog;
// Clock time before which no record is written.
uint32_t next_update;
// Taken once when the file is opened. DATALOG_Update refuses a write that would pass it, so
// logging does not lengthen the file.
int dlog_size;
int data_size;
bool need_header_update;
// The item set and rate the last header was made for: a model load changes
// the model's set without telling the logger, so each pass compares.
uint8_t logged_set[DATALOG_SOURCE_BYTES];
uint8_t logged_rate;

bool has_bit(const uint8_t* set, unsigned item) { return set[item / 8] & (1u << (item % 8)); }

// Must match the bytes write_item() puts out for the same item; otherwise the room check and the
// start-up scan both lose their place.
int item_size(unsigned item) {
    if (item < DLOG_INPUTS) return 2;  // timers and telemetry
    if (item < DLOG_GPSLOC) return 1;
    if (item == DLOG_GPSLOC) return 8;
    if (item < DLOG_LAST) return 4;
    return 0;
}

// data_size is derived from the copied set, so the three values have to change together.
void take_settings() {
    std::memcpy(logged_set, Model.datalog.source, sizeof logged_set);
    logged_rate = Model.datalog.rate;
    data_size = DATALOG_GetSize(logged_set);
}

bool settings_changed() {
    return logged_rate != Model.datalog.rate ||
           std::memcmp(logged_set, Model.datalog.source, sizeof logged_set) != 0;
}

// Each value with its own small write, least significant byte first.
void put(uint32_t value, int bytes) {
    // Four bytes is the widest value, which is why a position goes out as two calls.
    uint8_t b[4];
    for (int i = 0; i < bytes; i++) b[i] = static_cast<uint8_t>(value >> (8 * i));
    fwrite(b, 1, static_cast<size_t>(bytes), dlog);
}

// Three single bytes and the 16-byte set make up DATALOG_HEADER_SIZE; find_append_position()
// relies on the set starting at offset 3.
void write_header() {
    put(DATALOG_HEADER_ID, 1);
    put(DATALOG_HEADER_ID2, 1);
    put(logged_rate, 1);
    fwrite(logged_set, 1, sizeof logged_set, dlog);
}

int8_t percent(int32_t value) {
    const int32_t p = value / 100;
    return static_cast<int8_t>(p < -128 ? -128 : p > 127 ? 127 : p);
}

void write_item(unsigned item) {
    if (item < DLOG_TELEMETRY) {
        // Milliseconds become seconds and put() keeps the low 16 bits, so 65536 s is stored as 0.
        put(static_cast<uint32_t>(TIMER_GetValue(item) / 1000), 2);
    } else if (item < DLOG_INPUTS) {
        put(static_cast<uint32_t>(TELEMETRY_GetValue(static_cast<int>(item - DLOG_TELEMETRY + 1))), 2);
    } else if (item < DLOG_GPSLOC) {
        // Items count from 0 but sources from 1: item 62 is source 1. A value of -5000 becomes -50
        // and is stored as 0xCE.
        const unsigned src = item - DLOG_INPUTS + 1;
        put(static_cast<uint8_t>(percent(MIXER_GetSourceVal(src, APPLY_SAFETY | APPLY_SCALAR))), 1);
    } else if (item == DLOG_GPSLOC) {
        put(static_cast<uint32_t>(Telemetry.latitude), 4);
        put(static_cast<uint32_t>(Telemetry.longitude), 4);
    } else if (item == DLOG_GPSALT) {
        put(static_cast<uint32_t>(Telemetry.altitude), 4);
    } else if (item == DLOG_GPSSPEED) {
        put(static_cast<uint32_t>(Telemetry.velocity), 4);
    } else if (item == DLOG_GPSTIME) {
        put(Telemetry.time, 4);
    }
}

// Walks the headers and records from the start; the append position is the
// first zero byte where a header or marker belongs, or the end of the file.
// The file is unbuffered, so it is read a block at a time: a large log costs
// a few hundred reads, not one per record.
long find_append_position(long size) {
    constexpr long BLOCK = 4096;
    static uint8_t block[BLOCK];
    long block_start = 0, block_len = 0;
    long pos = 0;
    long record = 1;  // marker only until a header says more
    while (pos < size) {
        long avail = block_start + block_len - pos;
        // Reloads when less than a whole header is left in the block and the file has more, so a
        // header across a block boundary is still seen in one piece. After a long step pos may lie
        // past the block; avail is then negative and also leads here.
        if (pos < block_start || (avail < DATALOG_HEADER_SIZE && block_start + block_len < size)) {
            // Returning the size on failure leaves no room, so nothing is written over data that
            // could not be read.
            if (fseek(dlog, pos, SEEK_SET) != 0) return size;
            block_start = pos;
            block_len = static_cast<long>(fread(block, 1, BLOCK, dlog));
            avail = block_len;
        }
        const uint8_t* buf = block + (pos - block_start);
        const long n = avail < DATALOG_HEADER_SIZE ? (avail < 0 ? 0 : avail) : DATALOG_HEADER_SIZE;
        // A read that yields nothing ends the walk here instead of looping.
        if (n == 0 || buf[0] == 0) break;
        if (buf[0] == DATALOG_MARKER) {
            // Values are skipped unread, so a 0 or 0xFF among them is not mistaken for an end or a
            // marker. With timer 1 and source 1 selected, a record is 1 + 2 + 1 = 4 bytes.
            pos += record;
        } else if (n < DATALOG_HEADER_SIZE) {
            return size;  // a header cut by the end of the file
        } else {
            pos += DATALOG_HEADER_SIZE;
            record = 1 + DATALOG_GetSize(buf + 3);
        }
    }
    // A last record cut by the end of the file carries pos past it.
    return pos < size ? pos : size;
}

}  // namespace

void DATALOG_Init() {
    if (dlog) fclose(dlog);
    dlog = nullptr;
    dlog_size = 0;
    take_settings();
    // Each start writes its own header before its first record, whatever the file already holds.
    need_header_update = true;
    next_update = CLOCK_getms();
    dlog = fopen(kFileName, "r+b");
    if (!dlog) return;
    // Must come before any other operation on the stream.
    setvbuf(dlog, nullptr, _IONBF, 0);
    long size = 0;
    if (fseek(dlog, 0, SEEK_END) == 0) size = ftell(dlog);
    if (size < 0) size = 0;
    dlog_size = static_cast<int>(size);
    // The seek is also what C requires between reading a stream and writing to it.
    fseek(dlog, find_append_position(size), SEEK_SET);
}

void DATALOG_UpdateState() {
    take_settings();
    need_header_update = true;
    next_update = CLOCK_getms() + kSettleMs;
}

// The pending header matters here: in an emptied file a record without one could not be sized.
void DATALOG_Reset() {
    if (dlog) fempty(dlog);
    DATALOG_UpdateState();
}

int DATALOG_Remaining() {
    if (!dlog) return 0;
    const long pos = ftell(dlog);
    if (pos < 0 || pos >= dlog_size) return 0;
    return dlog_size - static_cast<int>(pos);
}

// With nullptr the sum is 200: 124 for timers and telemetry, 56 for inputs and 20 for the GPS
// items.
int DATALOG_GetSize(const uint8_t* set) {
    int size = 0;
    for (unsigned i = 0; i < DLOG_LAST; i++)
        if (!set || has_bit(set, i)) size += item_size(i);
    return size;
}

// Changes the model's set alone; DATALOG_Update notices the difference on its next pass and renews
// the header.
void DATALOG_ApplyMask(unsigned item, int on) {
    if (item >= DLOG_LAST) return;
    const auto bit = static_cast<uint8_t>(1u << (item % 8));
    if (on)
        Model.datalog.source[item / 8] |= bit;
    else
        Model.datalog.source[item / 8] &= static_cast<uint8_t>(~bit);
}

int DATALOG_IsSelected(unsigned item) { return item < DLOG_LAST && has_bit(Model.datalog.source, item); }

// Only telemetry items depend on the current kind: with 10 values available, items 4 to 13 are
// usable.
int DATALOG_IsUsable(unsigned item) {
    if (item >= DLOG_LAST) return 0;
    if (item < DLOG_TELEMETRY || item >= DLOG_INPUTS) return 1;
    return item < static_cast<unsigned>(DLOG_TELEMETRY + TELEMETRY_GetNumTelemSrc());
}

void DATALOG_SelectAll(int on) {
    // Clearing first also drops items that were selected but are not usable now.
    std::memset(Model.datalog.source, 0, sizeof Model.datalog.source);
    if (!on) return;
    for (unsigned i = 0; i < DLOG_LAST; i++)
        if (DATALOG_IsUsable(i)) DATALOG_ApplyMask(i, 1);
}

void DATALOG_Update() {
    if (!dlog) return;
    // Comes before the room check, which needs the new data_size.
    if (settings_changed()) {
        take_settings();
        need_header_update = true;
    }
    if (!MIXER_SourceAsBoolean(Model.datalog.enable)) return;
    // Room for the whole write: a pending header, the marker and the values.
    const int needed = (need_header_update ? DATALOG_HEADER_SIZE : 0) + 1 + data_size;
    // Header and record are checked together, so a header is not written unless its first record
    // fits behind it.
    if (DATALOG_Remaining() < needed) return;
    const uint32_t now = CLOCK_getms();
    if (!CLOCK_Reached(now, next_update)) return;
    if (need_header_update) {
        write_header();
        need_header_update = false;
    }
    // Counted from this record, not from the missed deadline, so a long pause is not followed by a
    // burst of records.
    next_update = now + DATALOG_RateInterval(logged_rate);
    put(DATALOG_MARKER, 1);
    for (unsigned i = 0; i < DLOG_LAST; i++)
        if (has_bit(logged_set, i)) write_item(i);
}

const char* DATALOG_Source(char* buf, unsigned item) {
    buf[0] = '\0';
    if (item < DLOG_TELEMETRY) return TIMER_Name(buf, item);
    if (item < DLOG_INPUTS) return TELEMETRY_Name(buf, item - DLOG_TELEMETRY + 1);
    if (item < DLOG_GPSLOC) return INPUT_SourceName(buf, item - DLOG_INPUTS + 1);
    if (item < DLOG_LAST) strlcpy(buf, _tr(kGpsNames[item - DLOG_GPSLOC]), TELEM_STR_SIZE);
    return buf;
}

const char* DATALOG_RateString(unsigned rate) {
    return rate < kRateNames.size() ? _tr(kRateNames[rate]) : "";
}

// The fallback keeps an unknown rate from the model inside the table.
uint32_t DATALOG_RateInterval(unsigned rate) {
    return rate < kIntervals.size() ? kIntervals[rate] : kIntervals[0];
}
