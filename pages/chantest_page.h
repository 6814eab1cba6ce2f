// The channel monitor (page 24): the mixer outputs or the raw inputs as
// numbers, refreshed every 100 ms.
#pragma once

#include <cstdint>

// Opens the monitor on the mixer outputs over another screen (the mixer
// list). Exit calls `back(argument)` instead of changing pages; while it is
// open, the calling page's event function runs PAGE_ChantestEvent.
void PAGE_ChantestModal(void (*back)(int argument), int argument);

// Monitor views (the page's argument 1 opens the inputs).
enum ChantestKind : uint8_t { CHANTEST_MIXER_OUTPUT = 0, CHANTEST_STICK_INPUT = 1, CHANTEST_BUTTONS = 2 };
