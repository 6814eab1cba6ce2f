// The model file: reading, writing and the change check.
#pragma once

#include <cstdint>

uint8_t CONFIG_GetCurrentModel();
uint8_t CONFIG_ReadModel(uint8_t model_num);
void CONFIG_SaveModelIfNeeded();
