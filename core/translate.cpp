/*
 * Keeps translations in two fixed arrays: entries of hash and offset, and a pool of terminated
 * strings the offsets point into. TR_LoadPairs fills both in file order and closes the list with
 * an end mark; _tr hashes its argument and scans up to that mark. Pointers returned from the pool
 * show different text once another file is loaded over it.
 */
#include "core/translate.h"

#include <cstring>

#include "core/ini.h"
#include "hal/clock.h"

namespace {

struct LookupEntry {
    uint16_t hash;
    uint16_t offset;  // into strings; END_MARK after the last entry
};
constexpr uint16_t END_MARK = 0xFFFF;

// Entry 0 holding the end mark means no translation is active.
LookupEntry lookupmap[MAX_TRANSLATIONS + 1] = {{0, END_MARK}};
char strings[TRANSLATION_POOL];

}  // namespace

void TR_Clear() { lookupmap[0].offset = END_MARK; }

void TR_LoadPairs(FILE* fh) {
    char line[LANG_LINE];
    int count = 0;
    size_t used = 0;
    // Bounded like every settings file: no real language file comes near it.
    for (int lines = 0; lines < INI_MAX_LINES && fgets(line, sizeof(line), fh); lines++) {
        if (line[0] != ':') continue;
        CLOCK_ResetWatchdog();
        // Escapes are resolved before hashing, so the key matches the text as the program holds it
        // in memory.
        fix_crlf(line + 1);
        if (count == MAX_TRANSLATIONS) break;
        const uint16_t hash = fnv_16_str(line + 1);
        if (!fgets(line, sizeof(line), fh)) break;
        const size_t len = fix_crlf(line);
        // Stops before a text that does not fit, terminator included; the pairs stored so far stay
        // usable.
        if (used + len + 1 > TRANSLATION_POOL) break;
        lookupmap[count].hash = hash;
        lookupmap[count].offset = static_cast<uint16_t>(used);
        memcpy(strings + used, line, len + 1);
        used += len + 1;
        count++;
    }
    // Always has room: count is at most MAX_TRANSLATIONS, and the array has one entry more.
    lookupmap[count].offset = END_MARK;
}

uint16_t fnv_16_str(const char* text) {
    uint32_t hash = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        hash *= 16777619u;
        hash ^= *p;
    }
    return static_cast<uint16_t>((hash & 0xFFFF) ^ (hash >> 16));
}

size_t fix_crlf(char* line) {
    char* out = line;
    // Works in place because out never overtakes in; a backslash before any other character is
    // kept.
    for (const char* in = line; *in && *in != '\r' && *in != '\n'; in++) {
        if (in[0] == '\\' && (in[1] == 'n' || in[1] == 't')) {
            *out++ = in[1] == 'n' ? '\n' : '\t';
            in++;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return static_cast<size_t>(out - line);
}

const char* _tr(const char* text) {
    if (!tr_enabled || lookupmap[0].offset == END_MARK) return text;
    const uint16_t hash = fnv_16_str(text);
    for (const auto& e : lookupmap) {
        if (e.offset == END_MARK) break;
        // The first match wins, so of two entries with equal hashes the earlier one is shown.
        if (e.hash == hash) return strings + e.offset;
    }
    return text;
}

// Saving the old value lets these objects nest: an inner one puts back 0, and the outermost
// restores the original setting.
TranslationOff::TranslationOff() : saved_(tr_enabled) { tr_enabled = 0; }
TranslationOff::~TranslationOff() { tr_enabled = saved_; }
