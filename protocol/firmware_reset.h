// Back to power-on for every subsystem, in the order of the floors: what the
// headless platform, the tests and the fuzz targets start from.
#pragma once

// SYSTEM_Reset, GUI_Reset, MODEL_Reset, MIXER_Reset, TELEMETRY_Reset and
// PROTOCOL_Reset; the clock is the caller's.
void FIRMWARE_Reset();
