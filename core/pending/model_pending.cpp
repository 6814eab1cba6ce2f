#include "model/datalog.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"
#include "model/records.h"
#include "core/target.h"
void DATALOG_Init() {}
void DATALOG_Update() {}
void MIXER_Init() {}
// Until the mixer lands the inputs go straight to the first channels.
void MIXER_CalcChannels() {
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i < NUM_INPUTS ? CHAN_ReadInput(i + 1) : 0;
}
int MIXER_SourceAsBoolean(unsigned) { return 0; }
void INPUT_CheckChanges() {}
void TELEMETRY_Alarm() {}
void TIMER_Update() {}
