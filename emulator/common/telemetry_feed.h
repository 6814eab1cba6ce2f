// Telemetry values set by hand (a script line, the window's telemetry panel)
// as if a receiver had just sent them: the value is stored where the
// protocol's decoder stores it and marked updated, so the alarms, the monitor
// and the data logger see it exactly as a decoded one.
#pragma once

#include <cstdint>
#include <string>

// The value number of the current kind whose short name (as the firmware
// shows it; any case) is `name`: 1..N of the kind or a GPS field; -1 if none.
int TELEMFEED_Find(const char* name);

// The values a number can hold: the firmware's range where it gives one;
// for the rest (status codes, the GPS fields) what the field stores.
void TELEMFEED_Range(int telem, int64_t& lo, int64_t& hi);

// Stores `value` as received. False, with `error` saying why, when `telem`
// is not a value of the current kind or `value` is outside its range.
bool TELEMFEED_Receive(int telem, int64_t value, std::string& error);

// The same by short name and decimal text.
bool TELEMFEED_ReceiveText(const char* name, const char* value, std::string& error);

// Value numbers of the current kind in the order they are listed: 1..N, then
// the GPS fields. `index` from 0; -1 past the end.
int TELEMFEED_Listed(int index);
