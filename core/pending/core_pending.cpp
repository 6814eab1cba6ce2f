/*
 * Button, tune and dimmer calls return at once; BATTERY_Check leaves bit 0 clear, so no battery is
 * reported critical.
 */
#include "core/buttons.h"
#include "core/music.h"
#include "core/power.h"
void BUTTON_Handler() {}
void MUSIC_Play(Music) {}
uint8_t BATTERY_Check() { return 0; }
void AUTODIMMER_Init() {}
void AUTODIMMER_Update() {}
void AUTODIMMER_Check() {}
