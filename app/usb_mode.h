// USB mode: the transmitter shows as a USB drive.
#pragma once

// Shows as a USB drive until the power switch is turned off; never returns.
[[noreturn]] void USB_Connect();
