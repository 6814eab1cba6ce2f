/*
 * Builds the channel and mode names of the standard-mode pages, finds the mixer lines of one slot,
 * counts switch positions and draws two small page parts. The pages share std_statics, which
 * STDMIX_Init sets back to zero. Channel names are composed in static buffers, so a returned name
 * lasts until the next one is asked for.
 */
#include "pages/standard/std_common.h"

#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "model/sources.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
constexpr int MAPPED_CHANNELS = 5;
constexpr int PITCH_CHANNEL = 6;  // numbered from 1
char name_text[24];
char input_text[24];
}  // namespace

StdPageStatics std_statics;

void STDMIX_Init() { std_statics = StdPageStatics{}; }

const char* STDMIX_ModeName(int mode) {
    switch (mode) {
        case 0: return _tr("Normal");
        case 1: return _tr("Idle Up 1");
        case 2: return _tr("Idle Up 2");
        default: return _tr("Thr hold");
    }
}

const char* STDMIX_channelname_cb(GuiObject*, const void* data) {
    const int ch = PAGE_DataInt(data) + 1;
    // Standard mode lays a protocol without a map out in the order ELE AIL THR RUD GEAR.
    const uint8_t* map = PROTOCOL_Row(Model.protocol).map;
    if (!map) map = EATRG;
    // ch counts from 1 and the map from 0: data 2 gives ch 3 and reads map[2]. Past the pitch
    // channel, ch 7 becomes 7-AUX2, since 7 - 5 = 2.
    if (ch <= MAPPED_CHANNELS)
        tfp_snprintf(name_text, sizeof(name_text), "%d-%s", ch,
                     INPUT_SourceNameAbbrevSwitch(input_text, map[ch - 1]));
    else if (ch == PITCH_CHANNEL)
        tfp_snprintf(name_text, sizeof(name_text), "%d-%s", ch, _tr("PIT"));
    else
        tfp_snprintf(name_text, sizeof(name_text), "%d-%s%d", ch, _tr("AUX"), ch - MAPPED_CHANNELS);
    return name_text;
}

int STDMIX_NumPositions(uint8_t sw) {
    const int n = INPUT_NumSwitchPos(static_cast<unsigned>(INPUT_GetFirstSwitch(SRC_Number(sw))));
    return n < 1 ? 1 : n;
}

int STDMIX_Lines(uint8_t slot, Mixer** out, int max) {
    int n = 0;
    for (Mixer& m : Model.mixers) {
        // A zero source ends the list, so lines behind a gap are not looked at.
        if (m.src == 0) break;
        if (m.dest != slot) continue;
        // Storing stops at max while counting goes on, so the result can exceed the number of
        // pointers written to out.
        if (n < max) out[n] = &m;
        n++;
    }
    return n;
}

void STDMIX_ShowInvalid(GuiLabel* label) {
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(label, 0, 2, 0, 0, &plain, nullptr, nullptr, _tr("Invalid model ini!"));
}

void STDMIX_ShowShortHeader(const char* title, uint8_t width) {
    PAGE_ShowHeaderWithHeight(title, Display.labels[DEFAULT_FONT_INDEX].font, width, 2);
}
