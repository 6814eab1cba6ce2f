// Language files. A language file in language/ (name starting with "lang")
// holds its own name on line 1, then pairs of lines: ":" + the English text,
// then its translation; core/translate.h keeps the table they fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/translate.h"

// Loads language n (1-based, in directory order) or switches to English (0).
// On any failure English stays and the setting `language` is 0.
void CONFIG_ReadLang(uint8_t idx);
// Switches translation off (0) or back on (1).
void CONFIG_EnableLanguage(int on);

// The number of language files, English not counted.
int CONFIG_NumLanguages();
// The name shown for language n: "English" for 0, else the file's first line,
// or "Unknown" (translated) when the file is missing or its first line is empty
// or a ":" line. Written into buf (cut to size) and returned.
const char* CONFIG_LanguageName(char* buf, size_t size, int n);
