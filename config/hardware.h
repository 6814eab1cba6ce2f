// hardware.ini: which radio modules are fitted, the pin that selects each of
// them, their power amplifiers and an optional fixed transmitter identifier.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "core/tx_modules.h"

// The defaults: CYRF6936 on B12 with an amplifier, nothing else.
void MCU_InitModules();
// Reads hardware.ini over the defaults; a missing file leaves them. Returns
// the INI reader's result (0, the first refused line, or -1 without a file).
int CONFIG_LoadHardware();
// Parses pin text ("A13", "S0F", "None") into `pin`. Returns 1 on success; a
// record of module 4 (the switch) is stored but reported as 0.
int MCU_SetPin(McuPin* pin, const char* text);
// "B12", "F3", or "None"; `buf` needs 4 bytes at least (returns buf, or the
// constant "None").
const char* MCU_GetPinName(char* buf, const McuPin* pin);
// 0..4 by name (any case), -1 when unknown.
int get_module_index(const char* name);
