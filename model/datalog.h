// The data logger: the model's chosen values recorded into "datalog.bin" at
// the chosen rate while its switch is on. The file keeps its size; records are
// appended until it is full.
//
// File layout (little-endian): a 19-byte header (3, 0xEC, rate, the 16-byte
// item set) starts each run of records with one item set; each record is the
// marker 0xFF and the value of every selected item in item order. A zero
// byte where a header or marker is expected ends the data.
#pragma once

#include <cstdint>

// Loggable items, numbered 0..121; item n is bit n % 8 of byte n / 8 of the set.
enum DatalogItem : int {
    DLOG_TIMERS = 0,      // timers 1-4, whole seconds, 2 bytes
    DLOG_TELEMETRY = 4,   // telemetry values 1-58 of the current kind, 2 bytes
    DLOG_INPUTS = 62,     // sources 1-56 in percent, 1 signed byte
    DLOG_GPSLOC = 118,    // latitude then longitude, 4 bytes each
    DLOG_GPSALT = 119,    // 4 bytes
    DLOG_GPSSPEED = 120,  // 4 bytes
    DLOG_GPSTIME = 121,   // packed date and time, 4 bytes
    DLOG_LAST = 122,
};
constexpr int DATALOG_NUM_ITEMS = DLOG_LAST;
constexpr int DATALOG_NUM_RATES = 5;
constexpr int DATALOG_HEADER_SIZE = 19;
constexpr uint8_t DATALOG_HEADER_ID = 3;
constexpr uint8_t DATALOG_HEADER_ID2 = 0xEC;
constexpr uint8_t DATALOG_MARKER = 0xFF;

// Opens "datalog.bin" (an existing file only; it is never created), finds the
// append position and takes the model's item set. Start-up; also resets.
void DATALOG_Init();
// Every 100 ms pass: writes one record when logging is on and it is due.
void DATALOG_Update();
// After the log settings changed: new record size, a new header before the
// next record, which comes 4 s from now at the earliest.
void DATALOG_UpdateState();
// Clears the file to zero bytes (its size kept) and logs from its start.
void DATALOG_Reset();
// Bytes left after the append position; 0 without a file.
int DATALOG_Remaining();
// Bytes of one record's values (marker not counted) for a 16-byte item set;
// nullptr: every item.
int DATALOG_GetSize(const uint8_t* set);
// Sets or clears one item of the model's set.
void DATALOG_ApplyMask(unsigned item, int on);
// Whether the model's set holds the item.
int DATALOG_IsSelected(unsigned item);
// Whether the item can give a value: not a telemetry value beyond those of
// the current telemetry kind.
int DATALOG_IsUsable(unsigned item);
// "Select" on the data-log screen: clears the whole set, or selects every
// usable item (never the bits past the last item).
void DATALOG_SelectAll(int on);

// Name of item 0..121 (model files store these, untranslated); `buf` holds
// at least 48 bytes. "" for other numbers.
const char* DATALOG_Source(char* buf, unsigned item);
// "1 sec", "5 sec", "10 sec", "30 sec", "60 sec"; "" for an unknown rate.
const char* DATALOG_RateString(unsigned rate);
// The logging interval of a rate in ms (that of "1 sec" for unknown rates).
uint32_t DATALOG_RateInterval(unsigned rate);
