// Feeds arbitrary bytes to the model file reader, writes the model back and
// reads that again: whatever was read, the writer's file must be accepted by
// the reader without a refused line, and from then on reading and writing
// must give the same file. Runs on the real floors up to the settings files;
// only the page names the quick pages are read by are the target's own.
#include <cstring>
#include <string>

#include "config/model_config.h"
#include "config/model_file.h"
#include "config/model_layout.h"
#include "core/ini.h"
#include "core/records.h"
#include "fuzz/fuzz_root.h"
#include "protocol/firmware_reset.h"

namespace {
const char* page_name(int id) {
    static const char* const names[] = {"None", "None", "Reverse", "Mixer", "Model setup", "Timers"};
    return (id >= 0 && id < 6) ? names[id] : "Other";
}
constexpr LayoutPages pages = {[] { return 6; }, page_name};
}  // namespace

// ---- the target -----------------------------------------------------------------
namespace {
std::string slurp(const char* path) {
    std::string s;
    FILE* fh = fopen(path, "rb");
    if (!fh) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fh)) > 0) s.append(buf, n);
    fclose(fh);
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    LAYOUT_SetPages(&pages);
    fuzz_make_dir("models");
    // Every input from power-on: the floors in order, then the model file's
    // own state.
    FIRMWARE_Reset();
    CONFIG_InitModel();
    fuzz_write("models/model1.ini", data, size);
    CONFIG_ReadModel(1);
    if (strlen(Model.name) > 22) __builtin_trap();
    if (!CONFIG_WriteModel(2)) __builtin_trap();
    // The written file is read without a refused line ...
    CONFIG_ReadModel(3);
    if (CONFIG_IniParse("models/model2.ini", model_file::model_ini_handler, nullptr) != 0) __builtin_trap();
    // ... and, once written from what it reads (a value the writer leaves out
    // comes back as its default), it stays the same.
    CONFIG_ReadModel(2);
    if (!CONFIG_WriteModel(4)) __builtin_trap();
    CONFIG_ReadModel(4);
    if (!CONFIG_WriteModel(5)) __builtin_trap();
    if (slurp("models/model4.ini") != slurp("models/model5.ini")) __builtin_trap();
    return 0;
}
