// Number parsing shared by the settings-file readers: lenient like atoi (a
// number at the start, anything after it ignored), but long digit strings
// saturate at the 32-bit range instead of overflowing.
#pragma once

#include <cstdint>

int32_t ini_atoi(const char* text);
// For unsigned 32-bit fields: the number taken modulo 2^32 (so -1 is
// 0xFFFFFFFF and every value the writer prints with %u reads back).
uint32_t ini_atou32(const char* text);
// Hexadecimal with or without "0x"; saturates at 0xFFFFFFFF.
uint32_t ini_hextoul(const char* text);
