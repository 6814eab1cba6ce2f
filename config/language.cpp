/*
 * Lists the language files and loads the chosen one into the translation table. Counting, naming
 * and loading share the is_lang_file filter, so a number from 1 to CONFIG_NumLanguages means the
 * same file in each while the directory is unchanged.
 */
#include "config/language.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "config/dir_list.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/tr_state.h"
#include "hal/filesystem.h"

namespace {

constexpr char LANG_DIR[] = "language";
constexpr char LANG_PREFIX[] = "lang";

bool is_lang_file(const char* name) { return strncasecmp(name, LANG_PREFIX, sizeof(LANG_PREFIX) - 1) == 0; }

FILE* open_lang_file(int n) {
    char name[13];
    if (!CONFIG_FindFile(LANG_DIR, is_lang_file, n, name)) return nullptr;
    char path[sizeof(LANG_DIR) + 1 + sizeof(name)];
    tfp_snprintf(path, sizeof(path), "%s/%s", LANG_DIR, name);
    return FS_OpenRead(path);
}

}  // namespace

void CONFIG_ReadLang(uint8_t idx) {
    // Clearing the table and the setting first means that each early return below leaves English
    // active.
    TR_Clear();
    Transmitter.language = 0;
    if (idx == 0) return;
    FILE* fh = open_lang_file(idx);
    if (!fh) return;
    TR_LoadPairs(fh);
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
    // Skips a UTF-8 byte order mark. The tests stop at the first mismatch, so an empty line is not
    // examined past its terminator.
    if (static_cast<unsigned char>(name[0]) == 0xEF && static_cast<unsigned char>(name[1]) == 0xBB &&
        static_cast<unsigned char>(name[2]) == 0xBF)
        name += 3;
    // The cast is sound because `name` points into the local, writable `line`.
    char* end = const_cast<char*>(name) + strcspn(name, "\r\n");
    *end = '\0';
    if (name[0] == '\0' || name[0] == ':') name = _tr("Unknown");
    strlcpy(buf, name, size);
    return buf;
}
