// The mixer engine: inputs, trims, mixer lines, swash mixing and limits into
// the 16 output channels.
#pragma once

#include <cstdint>

void MIXER_Init();
void MIXER_CalcChannels();
int MIXER_SourceAsBoolean(unsigned src);
