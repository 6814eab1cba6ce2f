// Feeds arbitrary bytes to the INI reader as a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/ini.h"

namespace {

int touch(void* user, const char* section, const char* name, const char* value) {
    // Read every byte handed over, so the sanitizer sees a bad pointer or a
    // missing terminator at once.
    auto* sum = static_cast<size_t*>(user);
    *sum += strlen(section) + strlen(name) + strlen(value);
    if (strlen(section) >= INI_MAX_SECTION || strlen(name) >= INI_MAX_LINE || strlen(value) >= INI_MAX_LINE)
        __builtin_trap();
    // Exercise the refuse and stop paths too.
    if (name[0] == '!') return 0;
    if (name[0] == '~') return -1;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* fh = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!fh) return 0;
    size_t sum = 0;
    const int result = ini_parse_file(fh, touch, &sum);
    fclose(fh);
    if (result < 0) __builtin_trap();  // only a file that cannot be opened gives -1
    return 0;
}
