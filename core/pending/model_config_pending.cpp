/*
 * Reports model 1 as current; CONFIG_ReadModel returns 1 for any number and leaves Model
 * untouched.
 */
#include "config/model_config.h"
uint8_t CONFIG_GetCurrentModel() { return 1; }
uint8_t CONFIG_ReadModel(uint8_t) { return 1; }
void CONFIG_SaveModelIfNeeded() {}
