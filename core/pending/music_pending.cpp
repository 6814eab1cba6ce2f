/*
 * Accepts any sound event and returns without starting the buzzer.
 */
#include "core/music.h"
void MUSIC_Play(Music) {}
