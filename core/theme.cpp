/*
 * Defines the one theme record shared through the header's extern declaration.
 */
#include "core/theme.h"

DisplayConfig Display;
