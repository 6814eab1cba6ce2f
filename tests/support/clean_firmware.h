// Every test starts from power-on: the subsystems' resets in the order of
// the floors, so no fixture picks its own set of Init calls and no test sees
// what the one before it left. The clock is the caller's (HEADLESS_Reset).
#pragma once

#include <gtest/gtest.h>

#include "core/system_reset.h"
#include "emulator/headless/headless.h"
#include "gui/gui.h"
#include "model/mixer.h"
#include "model/model_reset.h"
#include "model/telemetry.h"
#include "protocol/firmware_reset.h"

namespace txtest {

// The floors up to the model: system, GUI, model, mixer, telemetry.
inline void ResetModelFloor() {
    SYSTEM_Reset();
    GUI_Reset();
    MODEL_Reset();
    MIXER_Reset();
    TELEMETRY_Reset();
}

// Every subsystem, the protocol manager included.
inline void ResetFirmware() { FIRMWARE_Reset(); }

// Fixtures: the virtual clock at 0 and the floors at power-on.
class CleanModel : public ::testing::Test {
protected:
    void SetUp() override {
        HEADLESS_Reset(0);
        ResetModelFloor();
    }
};

class CleanFirmware : public ::testing::Test {
protected:
    void SetUp() override {
        HEADLESS_Reset(0);
        ResetFirmware();
    }
};

}  // namespace txtest
