// The transmitter settings file tx.ini, loaded at start over the defaults and
// written back only when the record changed (CRC-32 of all of Transmitter).
#pragma once

// Defaults, hardware.ini, then tx.ini; takes the CRC. Returns the INI
// reader's result for tx.ini (0, the first refused line, or -1 without a file).
int CONFIG_LoadTx();
// Writes tx.ini when the record changed since it was loaded or last saved.
// Does nothing before CONFIG_LoadTx (USB mode), so no zeroed file is written.
// A failed save keeps the old CRC, so the next call tries again. A tx.ini
// that exists but could not be read is never written over. 1 when saved or
// nothing needed saving, 0 when the settings could not be saved (reported).
int CONFIG_SaveTxIfNeeded();
// Writes tx.ini in full. 1 on success, 0 when it cannot be written (the old
// file then stays whole).
int CONFIG_WriteTx();
// Forgets the loaded state (as at power-on).
void CONFIG_InitTx();
