/*
 * Calls the six subsystem resets in a fixed sequence, from the system up to the protocol layer.
 */
#include "protocol/firmware_reset.h"

#include "core/system_reset.h"
#include "gui/gui.h"
#include "model/mixer.h"
#include "model/model_reset.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"

void FIRMWARE_Reset() {
    SYSTEM_Reset();
    GUI_Reset();
    MODEL_Reset();
    MIXER_Reset();
    TELEMETRY_Reset();
    PROTOCOL_Reset();
}
