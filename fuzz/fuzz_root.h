// Shared by the settings-file fuzz targets: every reader opens a fixed path
// below the file-system root, so each target works in a scratch directory of
// its own and writes the input there as the file under test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

inline char fuzz_root_dir[] = "/tmp/txfuzz-XXXXXX";

inline void fuzz_enter_root() {
    static bool entered = false;
    if (entered) return;
    if (!mkdtemp(fuzz_root_dir) || chdir(fuzz_root_dir) != 0) abort();
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_root_dir, ec);
    });
    entered = true;
}

// Creates `dir` below the scratch root if it is not there yet.
inline void fuzz_make_dir(const char* dir) { mkdir(dir, 0755); }

inline void fuzz_write(const char* path, const uint8_t* data, size_t size) {
    FILE* fh = fopen(path, "wb");
    if (!fh) abort();
    if (size) fwrite(data, 1, size, fh);
    fclose(fh);
}
