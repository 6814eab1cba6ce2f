// The language list, opened from the transmitter configuration page.
#pragma once

// Lists English and every language file; Enter loads the chosen one and
// calls `done`, Exit calls it without a change. `done` shows the caller's
// page again.
void LANGPage_Select(void (*done)());
