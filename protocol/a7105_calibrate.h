// The A7105 calibration step the A7105 protocols share: start a calibration
// and wait for the chip to finish it.
#pragma once

#include <cstdint>

// Register 0x02 <- `what` (0x01 IF, 0x02 VCO), then waits until it reads 0 again;
// false when 500 ms pass first.
bool A7105_Calibrate(uint8_t what);

// The IF filter calibration, failed also when the chip flags it (0x22 bit 4).
bool A7105_CalibrateIf();

// The chip's whole calibration after its register set-up: the IF filter, then
// the VCO on channels 0x00 and 0xA0; false if any step fails or times out.
// The caller then sets its own VCO band register.
bool A7105_CalibrateIfAndVco();
