// Feeds arbitrary bytes to the language loader as a language file, then looks
// texts up and lists the language's name.
#include <cstring>

#include "config/language.h"
#include "core/records.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    fuzz_make_dir("language");
    fuzz_write("language/lang_x", data, size);
    CONFIG_ReadLang(1);
    if (Transmitter.language != 1) __builtin_trap();
    // Every stored translation is a terminated string inside the pool.
    const char* probes[] = {"Main page", "", "None", "Model setup", "x"};
    for (const char* p : probes)
        if (strlen(_tr(p)) >= LANG_LINE) __builtin_trap();
    char name[64];
    CONFIG_LanguageName(name, sizeof(name), 1);
    if (strlen(name) >= sizeof(name)) __builtin_trap();
    CONFIG_ReadLang(0);
    return 0;
}
