// Feeds arbitrary bytes to the display theme reader.
#include "config/display_config.h"
#include "fuzz/fuzz_root.h"

// Traps when the load returns a negative result or any label holds an unlisted style or font.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    // Must come first: fuzz_write aborts if the directory is absent.
    fuzz_make_dir("media");
    fuzz_write("media/config.ini", data, size);
    if (CONFIG_ReadDisplay() < 0) __builtin_trap();
    for (const LabelDesc& l : Display.labels)
        if (l.style > LABEL_INVERTED || (l.font != 0 && l.font != 1 && l.font != THEME_DEFAULT_FONT))
            __builtin_trap();
    return 0;
}
