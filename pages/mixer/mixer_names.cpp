// Channel names of the mixer screens: the protocol's channel order, reversed
// channels and the heli's swash inputs show in the name.
#include "core/tfp_format.h"
#include "core/translate.h"
#include "model/sources.h"
#include "pages/mixer/mixer_page.h"
#include "pages/page_memory.h"
#include "protocol/protocol.h"

namespace {
// Both name callbacks format into this one buffer, so a name has to be used or copied before the
// next one is asked for.
char name_text[32];
// Holds the source part while name_text is being written, so the formatter does not read from the
// buffer it fills.
char source_text[24];

constexpr int MAPPED_CHANNELS = 5;                  // the channels a protocol's map orders
constexpr int FIRST_SWASH_SLOT = NUM_OUT_CHANNELS;  // virtual channels 1-3

// The count test comes first because it also bounds the index into the limits.
bool is_reversed(int slot) { return slot < MIXPAGE_NumOutputs() && (Model.limits[slot].flags & CH_REVERSE); }
}  // namespace

MixerPage& MIXPAGE_State() { return PAGE_Mem<MixerPage>(); }

int MIXPAGE_NumOutputs() {
    return Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
}

// Looks at the shown outputs alone: a cyclic template on a channel past num_channels does not
// count. The model type is left to the caller.
bool MIXPAGE_HasCyclic() {
    for (int c = 0; c < MIXPAGE_NumOutputs(); c++) {
        const uint8_t t = Model.templates[c];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3) return true;
    }
    return false;
}

const char* MIXPAGE_ChannelNameCB(GuiObject*, const void* data) {
    return INPUT_SourceName(name_text, static_cast<unsigned>(PAGE_DataInt(data) + SRC_FIRST_CHANNEL));
}

const char* MIXPAGE_ChanNameProtoCB(GuiObject*, const void* data) {
    const int slot = PAGE_DataInt(data);
    if (slot >= FIRST_SWASH_SLOT && slot < FIRST_SWASH_SLOT + 3 && Model.type == MODELTYPE_HELI &&
        MIXPAGE_HasCyclic()) {
        static const char* const swash[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("COL")};
        tfp_snprintf(name_text, sizeof(name_text), "%s-%s", _tr("CYC"), _tr(swash[slot - FIRST_SWASH_SLOT]));
        return name_text;
    }
    const char* reversed = (slot < NUM_OUT_CHANNELS && is_reversed(slot)) ? "!" : "";
    const uint8_t* map = PROTOCOL_Row(Model.protocol).map;
    // The first five slots show their number and the mapped input: a reversed slot 0 starts with
    // "!1-". A protocol without a map falls through to the plain source name.
    if (slot < MAPPED_CHANNELS && map) {
        const bool rev = Model.limits[slot].flags & CH_REVERSE;
        tfp_snprintf(name_text, sizeof(name_text), "%s%d-%s", rev ? "!" : "", slot + 1,
                     INPUT_SourceNameAbbrevSwitch(source_text, map[slot]));
        return name_text;
    }
    tfp_snprintf(name_text, sizeof(name_text), "%s%s", reversed,
                 INPUT_SourceName(source_text, static_cast<unsigned>(slot + SRC_FIRST_CHANNEL)));
    return name_text;
}
