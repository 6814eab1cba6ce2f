// Language files and the translation of shown texts. A language file in
// language/ (name starting with "lang") holds its own name on line 1, then
// pairs of lines: ":" + the English text, then its translation. Lookup is by a
// 16-bit hash of the English text, so no English is stored.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_TRANSLATIONS = 429;
constexpr size_t TRANSLATION_POOL = 8192;  // translated texts, terminators included
constexpr size_t LANG_LINE = 300;          // line buffer of the language reader

// The translation of `text`, or `text` itself (the very same pointer) when no
// language is loaded, translation is switched off, or the text is unknown.
const char* _tr(const char* text);
// Marks a text for translation where it is defined; translated where shown.
constexpr const char* _tr_noop(const char* text) { return text; }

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
