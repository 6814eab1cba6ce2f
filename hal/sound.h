// The buzzer.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <cstdint>

void SOUND_Init();
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_Stop();
