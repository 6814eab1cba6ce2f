// The emulated display blank with no window behind it, and the floors that
// draw on it (system, GUI) at power-on: where every display test starts.
#pragma once

#include "core/system_reset.h"
#include "emulator/common/display.h"
#include "gui/gui.h"

namespace txtest {

inline void ResetDisplay() {
    DISPLAY_SetHooks(nullptr, nullptr);
    DISPLAY_Init();
    SYSTEM_Reset();
    GUI_Reset();
}

}  // namespace txtest
