// Feeds arbitrary bytes to the hardware.ini reader.
#include <cstring>

#include "config/hardware.h"
#include "core/records.h"
#include "core/system_reset.h"
#include "fuzz/fuzz_root.h"

// Each input is loaded after a fresh reset; a negative result or an overlong pin name traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    fuzz_write("hardware.ini", data, size);
    SYSTEM_Reset();
    MCU_InitModules();
    if (CONFIG_LoadHardware() < 0) __builtin_trap();
    char name[8];
    // Four characters and the terminator take five of the eight bytes.
    for (const McuPin& pin : Transmitter.module_enable)
        if (strlen(MCU_GetPinName(name, &pin)) > 4) __builtin_trap();
    return 0;
}
