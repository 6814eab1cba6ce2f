// Language files and the translation of shown texts.
#pragma once

#include <cstdint>

void CONFIG_ReadLang(uint8_t idx);
