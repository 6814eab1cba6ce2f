// hardware.ini: which radio modules are fitted, the pin that selects each of
// them, their power amplifiers and an optional fixed transmitter identifier.
#pragma once

#include <cstdint>

#include "model/records.h"

// Module numbers; the names below are also the suffixes of the file's keys.
enum TxModule : uint8_t { CYRF6936 = 0, A7105, CC2500, NRF24L01, MULTIMOD, TX_MODULE_LAST };
extern const char* const MODULE_NAME[TX_MODULE_LAST];

// Port words of an McuPin.
constexpr uint32_t PORT_NONE = 0;
constexpr uint32_t PORT_A = 0xAAAAAAAA;
constexpr uint32_t PORT_B = 0xBBBBBBBB;
constexpr uint32_t PORT_C = 0xCCCCCCCC;
constexpr uint32_t PORT_D = 0xDDDDDDDD;
constexpr uint32_t PORT_E = 0xEEEEEEEE;
constexpr uint32_t PORT_G = 0xABCDEFAB;
constexpr uint32_t PORT_SWITCH = 0xFFFFFFFF;  // a line of the module switch

constexpr uint8_t EXTRA_HW_FORCE_MODULES = 0x02;  // keep modules whose check failed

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
