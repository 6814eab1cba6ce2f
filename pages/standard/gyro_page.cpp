// "Gyro sense": the gyro gain of each position of the gyro switch, on
// channel 5 (GEAR) or channel 7 (AUX2).
#include "core/theme.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
// Edits the gyro gain as the scalar of one mixer line per position of the gyro switch. gyro_output
// names the channel that holds these lines; the init derives it from the model, and line reads it
// on each lookup. Choosing the other channel moves the lines there, after which the same gain
// widgets work on the moved lines. Each gain shown is also copied to output.
constexpr int MAX_POSITIONS = STDMIX_MAX_LINES;
constexpr int GAIN_MAX = 100;

struct GyroObjs {
    GuiLabel invalid;
    GuiLabel channel_label;
    GuiTextSelect channel;
    GuiLabel label[MAX_POSITIONS];
    GuiTextSelect gain[MAX_POSITIONS];
};

uint8_t& gyro_output = std_statics.gyro_output;
int8_t (&output)[MAX_POSITIONS] = std_statics.output;

GyroObjs& objs() { return PAGE_Objs<GyroObjs>(); }

Mixer* line(int pos) {
    Mixer* l[STDMIX_MAX_LINES];
    const int n = STDMIX_Lines(gyro_output, l, STDMIX_MAX_LINES);
    return pos < n && pos < STDMIX_MAX_LINES ? l[pos] : nullptr;
}

// The lines move with the channel; the other channel has none left.
void move_lines(uint8_t from, uint8_t to) {
    Mixer l[STDMIX_MAX_LINES];
    // The lines are copied out before either channel's template changes, and carry the new
    // destination when they are stored. The old channel is emptied last.
    const unsigned n = MIXER_GetMixers(from, l, STDMIX_MAX_LINES);
    for (unsigned i = 0; i < n; i++) l[i].dest = to;
    MIXER_SetTemplate(to, MIXERTEMPLATE_EXPO_DR);
    if (n) MIXER_SetMixers(l, n);
    MIXER_SetTemplate(from, MIXERTEMPLATE_NONE);
    MIXER_SetMixers(nullptr, 0);
}

const char* channel_cb(GuiObject*, int dir, void*) {
    const StdChannelMap& s = mapped_std_channels;
    bool changed = false;
    // Kept because the next statement overwrites gyro_output, and move_lines needs both channels.
    const uint8_t before = gyro_output;
    gyro_output =
        static_cast<uint8_t>(GUI_TextSelectHelper(gyro_output, s.gear, s.aux2, dir, 2, 2, &changed));
    if (changed) {
        move_lines(before, gyro_output);
        for (GuiTextSelect& g : objs().gain)
            if (GUI_IsObjectInList(&g)) _GUI_Redraw(&g);
    }
    if (gyro_output == s.gear) return LISTSCREEN_Format("%s/%s5", _tr("GEAR"), _tr("Ch"));
    return LISTSCREEN_Format("%s/%s7", _tr("AUX2"), _tr("Ch"));
}

const char* gain_cb(GuiObject*, int dir, void* data) {
    const int pos = PAGE_DataInt(data);
    Mixer* m = line(pos);
    if (!m) return "";
    // Maps the scalar's -100 to 100 onto a gain of 0 to 100: 50 shows as 75, and a gain of 25 is
    // stored as -50. An odd scalar is rounded, 51 also giving 75, but stays as it is until the
    // gain is changed.
    const int now = (m->scalar + 100) / 2;
    bool changed = false;
    const int gain = GUI_TextSelectHelper(now, 0, GAIN_MAX, dir, 1, 2, &changed);
    if (changed) m->scalar = static_cast<int8_t>(gain * 2 - 100);
    // Written on every call, not just after a change, so it follows what is shown.
    output[pos] = static_cast<int8_t>(gain);
    return LISTSCREEN_Format("%d%%", gain);
}

const char* label_cb(GuiObject*, const void* data) {
    return LISTSCREEN_Format("%s %d", _tr("Value"), PAGE_DataInt(data));
}
}  // namespace

void PAGE_GyroSenseInit(int8_t) {
    const StdChannelMap& s = mapped_std_channels;
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Gyro sense"));
    GyroObjs& gui = PAGE_ClearObjs<GyroObjs>();
    Mixer* l[STDMIX_MAX_LINES];
    // Any line on aux2 decides for that channel, even if gear has lines as well; with none on
    // either, gear is taken.
    gyro_output = STDMIX_Lines(s.aux2, l, STDMIX_MAX_LINES) ? s.aux2 : s.gear;
    const int positions = STDMIX_NumPositions(s.gyro_sw);
    // The lines must match the switch positions one to one, and the second test keeps the loop
    // below within the widget arrays.
    if (STDMIX_Lines(gyro_output, l, STDMIX_MAX_LINES) != positions || positions > MAX_POSITIONS) {
        STDMIX_ShowInvalid(&gui.invalid);
        return;
    }
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.channel_label, 0, 4, 18, 2, &plain, nullptr, nullptr, _tr("Channel"));
    GUI_CreateTextSelectPlate(&gui.channel, 20, 4, 20, 2, &plain, nullptr, channel_cb, nullptr);
    for (int p = 0; p < positions; p++) {
        const uint16_t y = static_cast<uint16_t>(6 + 2 * p);
        void* data = const_cast<void*>(PAGE_IntData(p));
        GUI_CreateLabelBox(&gui.label[p], 0, y, 18, 2, &plain, label_cb, nullptr, data);
        GUI_CreateTextSelectPlate(&gui.gain[p], 20, y, 10, 2, &plain, nullptr, gain_cb, data);
    }
    GUI_SetSelected(&gui.channel);
}
