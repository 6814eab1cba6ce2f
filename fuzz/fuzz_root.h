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
#include <cstring>
#include <filesystem>
#include <string>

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

// libFuzzer reads the corpus and writes new inputs and crash artifacts by
// the paths it was given, after the scratch root was entered: relative paths
// in the arguments (corpus directories, -artifact_prefix= and the other path
// flags) are made absolute first, against the directory it was started in.
inline const char* fuzz_absolute(const char* arg) {
    static constexpr const char* kPathFlags[] = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict=",
        "-seed_inputs=",     "-features_dir=",        "-data_flow_trace="};
    std::string prefix;
    std::string path = arg;
    if (arg[0] == '-') {
        for (const char* f : kPathFlags)
            if (path.rfind(f, 0) == 0) prefix = f;
        if (prefix.empty()) return arg;  // a flag without a path
        path.erase(0, prefix.size());
    }
    if (path.empty() || path[0] == '/' || path.find(',') != std::string::npos) return arg;
    // An artifact prefix may name a file prefix in a directory: keep its end.
    const std::string whole = prefix + (std::filesystem::current_path() / path).string();
    char* copy = static_cast<char*>(malloc(whole.size() + 1));
    if (!copy) abort();
    memcpy(copy, whole.c_str(), whole.size() + 1);
    return copy;
}

// Creates `dir` below the scratch root if it is not there yet.
inline void fuzz_make_dir(const char* dir) { mkdir(dir, 0755); }

inline void fuzz_write(const char* path, const uint8_t* data, size_t size) {
    FILE* fh = fopen(path, "wb");
    if (!fh) abort();
    if (size) fwrite(data, 1, size, fh);
    fclose(fh);
}

// Before libFuzzer looks at its arguments: make them absolute, then enter the
// scratch root once for the whole run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char** args = static_cast<char**>(calloc(static_cast<size_t>(*argc) + 1, sizeof(char*)));
    if (!args) abort();
    for (int i = 0; i < *argc; i++) args[i] = const_cast<char*>(i ? fuzz_absolute((*argv)[i]) : (*argv)[i]);
    *argv = args;
    fuzz_enter_root();
    return 0;
}
