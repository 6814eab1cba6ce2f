// Foreground waits that poll the hardware: USB mode and waiting for Enter.
#pragma once

// Shows as a USB drive until the power switch is turned off; never returns.
[[noreturn]] void USB_Connect();
void wait_press();
void wait_release();
void wait_press_release(int pressed);
