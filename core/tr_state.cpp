/*
 * Holds the switch that _tr reads and TranslationOff clears and restores.
 */
#include "core/tr_state.h"

uint8_t tr_enabled = 1;
