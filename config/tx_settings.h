// The transmitter settings file tx.ini.
#pragma once

void CONFIG_LoadTx();
void CONFIG_SaveTxIfNeeded();
