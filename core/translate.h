// The translation of shown texts: a table of translated strings looked up by a
// 16-bit hash of the English text, so no English is stored. The language
// reader (config/language.h) fills it from a language file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/tr_state.h"

constexpr int MAX_TRANSLATIONS = 429;
constexpr size_t TRANSLATION_POOL = 8192;  // translated texts, terminators included
constexpr size_t LANG_LINE = 300;          // line buffer of the language reader

// The translation of `text`, or `text` itself (the very same pointer) when no
// language is loaded, translation is switched off, or the text is unknown.
const char* _tr(const char* text);
// Marks a text for translation where it is defined; translated where shown.
constexpr const char* _tr_noop(const char* text) { return text; }

// Forgets every translation: English from now on.
void TR_Clear();
// Reads the pairs of a language file (":" + English line, then its
// translation) from `fh` into the table, over whatever was loaded before.
void TR_LoadPairs(FILE* fh);

// Turns "\n" and "\t" written as two characters into a line feed and a tab,
// ends the text at its first CR or LF, and returns its length.
size_t fix_crlf(char* line);
// The 16-bit hash of a text: 32-bit FNV-1, high and low halves XORed.
uint16_t fnv_16_str(const char* text);

// Keeps translation off while it lives, for writing settings files.
class TranslationOff {
public:
    TranslationOff();
    ~TranslationOff();
    TranslationOff(const TranslationOff&) = delete;
    TranslationOff& operator=(const TranslationOff&) = delete;

private:
    uint8_t saved_;
};
