/*
 * Defines the theme record Display; CONFIG_ReadDisplay leaves its contents as they are.
 */
#include "config/display_config.h"
DisplayConfig Display;
void CONFIG_ReadDisplay() {}
