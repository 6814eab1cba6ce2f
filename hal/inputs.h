// The button matrix and the analog inputs.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <cstdint>

uint32_t ScanButtons();
constexpr uint32_t BUT_ENTER_MASK = 0x10000;  // button 17 in the ScanButtons mask
void CHAN_Init();
int32_t CHAN_ReadInput(int channel);
int32_t CHAN_ReadRawInput(int channel);
