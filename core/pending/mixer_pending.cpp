#include "core/target.h"
#include "model/mixer.h"
#include "model/records.h"
#include "model/sources.h"
void MIXER_Init() {}
// Until the mixer lands the inputs go straight to the first channels.
void MIXER_CalcChannels() {
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = CHAN_ReadInput(i + 1);
}
int MIXER_SourceAsBoolean(unsigned) { return 0; }
void INPUT_CheckChanges() {}
