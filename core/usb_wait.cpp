/*
 * Blocks until Enter is in the wanted state, sleeping between polls while still resetting the
 * watchdog and obeying the power switch.
 */
#include "core/usb_wait.h"

#include "hal/clock.h"
#include "hal/inputs.h"
#include "hal/peripherals.h"
#include "hal/power.h"

void wait_press_release(int pressed) {
    for (;;) {
        CLOCK_ResetWatchdog();
        const bool down = (ScanButtons() & BUT_ENTER_MASK) != 0;
        // Checked before sleeping, so a state already reached returns at once.
        if (down == (pressed != 0)) return;
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        PWR_Sleep();
    }
}

void wait_press() { wait_press_release(1); }
void wait_release() { wait_press_release(0); }
