#include "emulator/common/clock_tick.h"
#include "gui/lcd.h"

// No window: the display lives in memory only. The controls take their start
// positions on the first event-loop pass, as they do after window creation.
void LCD_Init() { stick_reset_pending.store(1); }
