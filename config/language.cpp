#include "config/language.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "config/dir_list.h"
#include "config/ini.h"
#include "config/tr_state.h"
#include "core/strings.h"
#include "core/target.h"
#include "core/tfp_format.h"
#include "model/records.h"

namespace {

struct LookupEntry {
    uint16_t hash;
    uint16_t offset;  // into strings; END_MARK after the last entry
};
constexpr uint16_t END_MARK = 0xFFFF;
constexpr char LANG_DIR[] = "language";
constexpr char LANG_PREFIX[] = "lang";

// Entry 0 holding the end mark means no translation is active.
LookupEntry lookupmap[MAX_TRANSLATIONS + 1] = {{0, END_MARK}};
char strings[TRANSLATION_POOL];

bool is_lang_file(const char* name) { return strncasecmp(name, LANG_PREFIX, sizeof(LANG_PREFIX) - 1) == 0; }

FILE* open_lang_file(int n) {
    char name[13];
    if (!CONFIG_FindFile(LANG_DIR, is_lang_file, n, name)) return nullptr;
    char path[sizeof(LANG_DIR) + 1 + sizeof(name)];
    tfp_snprintf(path, sizeof(path), "%s/%s", LANG_DIR, name);
    return FS_OpenRead(path);
}

void load_pairs(FILE* fh) {
    char line[LANG_LINE];
    int count = 0;
    size_t used = 0;
    // Bounded like every settings file: no real language file comes near it.
    for (int lines = 0; lines < INI_MAX_LINES && fgets(line, sizeof(line), fh); lines++) {
        if (line[0] != ':') continue;
        CLOCK_ResetWatchdog();
        fix_crlf(line + 1);
        if (count == MAX_TRANSLATIONS) break;
        const uint16_t hash = fnv_16_str(line + 1);
        if (!fgets(line, sizeof(line), fh)) break;
        const size_t len = fix_crlf(line);
        if (used + len + 1 > TRANSLATION_POOL) break;
        lookupmap[count].hash = hash;
        lookupmap[count].offset = static_cast<uint16_t>(used);
        memcpy(strings + used, line, len + 1);
        used += len + 1;
        count++;
    }
    lookupmap[count].offset = END_MARK;
}

}  // namespace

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
        if (e.hash == hash) return strings + e.offset;
    }
    return text;
}

void CONFIG_ReadLang(uint8_t idx) {
    lookupmap[0].offset = END_MARK;
    Transmitter.language = 0;
    if (idx == 0) return;
    FILE* fh = open_lang_file(idx);
    if (!fh) return;
    load_pairs(fh);
    fclose(fh);
    Transmitter.language = idx;
}

void CONFIG_EnableLanguage(int on) { tr_enabled = on ? 1 : 0; }

int CONFIG_NumLanguages() { return CONFIG_CountFiles(LANG_DIR, is_lang_file); }

const char* CONFIG_LanguageName(char* buf, size_t size, int n) {
    if (n == 0) {
        strlcpy(buf, "English", size);
        return buf;
    }
    char line[LANG_LINE] = "";
    FILE* fh = open_lang_file(n);
    if (fh) {
        if (!fgets(line, sizeof(line), fh)) line[0] = '\0';
        fclose(fh);
    }
    const char* name = line;
    if (static_cast<unsigned char>(name[0]) == 0xEF && static_cast<unsigned char>(name[1]) == 0xBB &&
        static_cast<unsigned char>(name[2]) == 0xBF)
        name += 3;
    char* end = const_cast<char*>(name) + strcspn(name, "\r\n");
    *end = '\0';
    if (name[0] == '\0' || name[0] == ':') name = _tr("Unknown");
    strlcpy(buf, name, size);
    return buf;
}

TranslationOff::TranslationOff() : saved_(tr_enabled) { tr_enabled = 0; }
TranslationOff::~TranslationOff() { tr_enabled = saved_; }
