/*
 * Holds the theme record Display and answers configuration calls with constants: model 1 is
 * current, reads and saves touch no file, and loading sets two Transmitter fields.
 */
#include "config/display_config.h"
#include "config/language.h"
#include "config/model_config.h"
#include "config/tx_settings.h"
#include "model/records.h"
DisplayConfig Display;
void CONFIG_ReadDisplay() {}
void CONFIG_ReadLang(uint8_t) {}
uint8_t CONFIG_GetCurrentModel() { return 1; }
uint8_t CONFIG_ReadModel(uint8_t) { return 1; }
void CONFIG_SaveModelIfNeeded() {}
void CONFIG_LoadTx() { Transmitter.mode = 2; Transmitter.current_model = 1; }
void CONFIG_SaveTxIfNeeded() {}
