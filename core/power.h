// Battery watch and backlight dimmer.
#pragma once

#include <cstdint>

// Bit 0 set: the battery is critical (the settings were saved, the flash is
// write-protected).
uint8_t BATTERY_Check();
void AUTODIMMER_Init();
void AUTODIMMER_Update();
void AUTODIMMER_Check();
