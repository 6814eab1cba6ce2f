/*
 * Names each module by its TxModule number, so the order must follow the enum.
 */
#include "core/tx_modules.h"

const char* const MODULE_NAME[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};
