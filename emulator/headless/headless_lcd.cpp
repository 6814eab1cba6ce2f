#include "emulator/common/clock_tick.h"
#include "emulator/common/display.h"
#include "emulator/headless/script.h"
#include "hal/display.h"

// No window: the display lives in memory only, and the script reads it back.
// The controls take their start positions on the first event-loop pass, as
// they do after window creation.
void LCD_Init() {
    DISPLAY_Init();
    SCRIPT_SetDisplayHooks(DISPLAY_WriteText, DISPLAY_WritePng);
    stick_reset_pending.store(1);
}
