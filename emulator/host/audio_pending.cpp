// Silent until the audio output lands.
#include "core/target.h"
#include "emulator/host/host_audio.h"
void HOSTAUDIO_Close() {}
void SOUND_Init() {}
void SOUND_SetFrequency(unsigned, unsigned) {}
void SOUND_Start(unsigned, uint16_t (*)()) {}
void SOUND_StartWithoutVibrating(unsigned, uint16_t (*)()) {}
void SOUND_Stop() {}
