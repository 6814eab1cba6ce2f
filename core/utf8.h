// UTF-8 decoding for the text printer.
#pragma once

#include <cstdint>

// Decodes one 1- to 6-byte sequence at `text` into *code_point and returns the
// byte after it. Returns null (and sets *code_point to 0) for a byte that cannot
// start a sequence (0x80-0xBF, 0xFE, 0xFF) and for a sequence that the string's
// terminator cuts short, so a caller never walks past the end of the text.
// Continuation bytes are otherwise taken as they are (low 6 bits, unchecked).
const char* utf8_to_u32(const char* text, uint32_t* code_point);
