// Back to power-on for the ground floor, in one call: what start-up, the
// headless platform, the tests and the fuzz targets begin from.
#pragma once

// The transmitter settings and the display theme zeroed as at power-on, no
// translation loaded (translation on), no button listener registered and no
// long press pending, no tune loaded or playing, the random generator at its
// seed.
void SYSTEM_Reset();
