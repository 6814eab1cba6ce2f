// What the main screen shows for its elements, shared with the layout editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"

// Box sources: timers 1-4, telemetry values 5-62, channel slots 63-88.
bool MAINPAGE_BoxIsTimer(unsigned src);
bool MAINPAGE_BoxIsTelemetry(unsigned src);
bool MAINPAGE_BoxIsChannel(unsigned src);
bool MAINPAGE_BoxSourceValid(unsigned src);
// Timer ms, telemetry value, or channel percent; 0 for other sources.
int32_t MAINPAGE_GetBoxValue(unsigned src);
// "-.--V" at or below 1000 mV, else volts with two decimals.
const char* MAINPAGE_BatteryText(char* buf, size_t size, int millivolts);
// Whether a new battery reading is shown: it differs from the shown one in
// 10 mV steps, and is not a single step up.
bool MAINPAGE_BatteryChanged(int shown_mv, int now_mv);
// The icon a toggle element shows now, or -1 when it is hidden.
int MAINPAGE_ToggleIcon(const LayoutElement& elem);
