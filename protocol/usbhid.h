// USB joystick: the channels as a HID joystick report.
#pragma once

#include <cstdint>

#include "protocol/interface.h"

constexpr int USBHID_REPORT_LEN = 9;  // 8 signed axes, then 4 button bits

// Set while the USB layer can take the next report; the callback sends only then.
extern volatile uint8_t PrevXferComplete;

// The report last built.
const int8_t* USBHID_Report();
