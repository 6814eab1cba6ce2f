/*
 * Reports no critical battery, as bit 0 stays clear, and leaves the backlight alone.
 */
#include "core/power.h"
uint8_t BATTERY_Check() { return 0; }
void AUTODIMMER_Init() {}
void AUTODIMMER_Update() {}
void AUTODIMMER_Check() {}
