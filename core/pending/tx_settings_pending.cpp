/*
 * Loading sets stick mode 2 and model 1, keeping the other Transmitter fields; saving writes
 * nothing.
 */
#include "config/tx_settings.h"
#include "model/records.h"
void CONFIG_LoadTx() {
    Transmitter.mode = 2;
    Transmitter.current_model = 1;
}
void CONFIG_SaveTxIfNeeded() {}
