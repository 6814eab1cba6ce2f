/*
 * Ignores the language number, so the loaded translation stays as it was.
 */
#include "config/language.h"
void CONFIG_ReadLang(uint8_t) {}
