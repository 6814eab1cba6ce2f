// The radio modules a transmitter may carry and how their select pins are
// written: what the protocols and the hardware settings share.
#pragma once

#include <cstdint>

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
