#include "app/usb_mode.h"

#include "hal/peripherals.h"
#include "hal/power.h"

void USB_Connect() {
    USB_Enable(0, 1);
    // PWR_Sleep waits for a window event or 0.1 s: the poll never spins.
    while (!PWR_CheckPowerSwitch()) PWR_Sleep();
    PWR_Shutdown();
}
