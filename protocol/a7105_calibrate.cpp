/*
 * Starts A7105 calibrations through register 0x02 and polls it until it reads 0, limited both by
 * time and by number of polls. The combined routine runs the filter step first and stops at the
 * first failure.
 */
#include "protocol/a7105_calibrate.h"

#include "hal/clock.h"
#include "protocol/a7105.h"

namespace {
constexpr uint32_t CALIB_MSEC = 500;
// Keeps a clock that does not move (interrupts held off) from hanging a start.
constexpr int MAX_POLLS = 100000;
}  // namespace

bool A7105_Calibrate(uint8_t what) {
    A7105_WriteReg(A7105_02_CALC, what);
    const uint32_t deadline = CLOCK_getms() + CALIB_MSEC;
    for (int polls = 0; polls < MAX_POLLS; polls++) {
        // Read before the deadline is checked, so a calibration that finishes right at the limit
        // still succeeds.
        if (A7105_ReadReg(A7105_02_CALC) == 0) return true;
        if (CLOCK_Reached(CLOCK_getms(), deadline)) return false;
    }
    return false;
}

bool A7105_CalibrateIf() { return A7105_Calibrate(0x01) && !(A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10); }

bool A7105_CalibrateIfAndVco() {
    if (!A7105_CalibrateIf()) return false;
    A7105_WriteReg(0x24, 0x13);
    A7105_WriteReg(0x26, 0x3B);
    for (uint8_t ch : {uint8_t{0x00}, uint8_t{0xA0}}) {
        A7105_WriteReg(A7105_0F_CHANNEL, ch);
        if (!A7105_Calibrate(0x02) || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & 0x08)) return false;
    }
    return true;
}
