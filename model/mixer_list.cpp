// The mixer line list (kept compact and grouped by slot, so the cycle walks it
// only to the first unused line), limits and templates.
#include <cstring>

#include "core/translate.h"
#include "model/mixer.h"
#include "model/model_defaults.h"

namespace {

// A destination past the last channel is refused before it can index templates. The None and
// cyclic templates hold no lines, so lines left on such slots count as droppable.
bool slot_takes_lines(unsigned slot) {
    if (slot >= static_cast<unsigned>(NUM_CHANNELS)) return false;
    const uint8_t t = Model.templates[slot];
    return t == MIXERTEMPLATE_SIMPLE || t == MIXERTEMPLATE_EXPO_DR || t == MIXERTEMPLATE_COMPLEX;
}

// Drops unused lines and lines of slots without a line template.
unsigned compact() {
    // Works in place: n never runs ahead of i, so a line only moves to a lower index and nothing
    // unread is overwritten. Used lines at 0, 2 and 5 end up at 0, 1 and 2.
    unsigned n = 0;
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_MIXERS); i++) {
        const Mixer& m = Model.mixers[i];
        if (m.src == 0 || !slot_takes_lines(m.dest)) continue;
        if (n != i) Model.mixers[n] = m;
        n++;
    }
    // Clearing the tail makes the first line with src 0 the end of the list, which MIXER_GetMixers
    // stops at.
    std::memset(&Model.mixers[n], 0, (NUM_MIXERS - n) * sizeof(Mixer));
    return n;
}

// Regroups the first n lines by slot, keeping their order within a slot.
void order(unsigned n) {
    // One pass over the lines per slot keeps the sort stable: destinations 2, 0, 2 become 0, 2, 2
    // with the two slot 2 lines in their former order. A line is only picked up if its dest is
    // below NUM_CHANNELS.
    Mixer sorted[NUM_MIXERS];
    unsigned k = 0;
    for (unsigned slot = 0; slot < static_cast<unsigned>(NUM_CHANNELS); slot++)
        for (unsigned i = 0; i < n; i++)
            if (Model.mixers[i].dest == slot) sorted[k++] = Model.mixers[i];
    std::memcpy(Model.mixers, sorted, k * sizeof(Mixer));
}

}  // namespace

unsigned MIXER_GetMixers(unsigned slot, Mixer* out, unsigned max) {
    unsigned n = 0;
    for (const Mixer& m : Model.mixers) {
        // Relies on the compact list: a gap would hide the lines behind it.
        if (m.src == 0) break;
        if (m.dest != slot) continue;
        if (n >= max) break;
        out[n++] = m;
    }
    return n;
}

int MIXER_SetMixers(const Mixer* lines, unsigned count) {
    if (count > static_cast<unsigned>(NUM_MIXERS)) return 0;
    // The lines may come from the list itself.
    Mixer given[NUM_MIXERS];
    // Copied before the old lines are cleared and the list is compacted, since both steps write to
    // the list. With count 0 `lines` is not read.
    if (count) std::memcpy(given, lines, count * sizeof(Mixer));
    const unsigned slot = count ? given[0].dest : 0;
    if (count) {
        // The fit is checked before anything changes. At most `others` lines survive compact() and
        // at most `count` are added, so n cannot pass NUM_MIXERS below.
        unsigned others = 0;
        for (const Mixer& m : Model.mixers)
            if (m.src && m.dest != slot) others++;
        if (count + others > static_cast<unsigned>(NUM_MIXERS)) return 0;
        for (Mixer& m : Model.mixers)
            if (m.src && m.dest == slot) m.src = 0;
    }
    // Removes the lines just marked unused; the new ones are then appended from n on.
    unsigned n = compact();
    const bool complex =
        slot < static_cast<unsigned>(NUM_CHANNELS) && Model.templates[slot] == MIXERTEMPLATE_COMPLEX;
    for (unsigned i = 0; i < count; i++) {
        Mixer m = given[i];
        // A fixed-value line needs no source, but an unused line is one without.
        if (m.src == 0 && m.curve.type == CURVE_FIXED) m.src = 1;
        // Stored, a line without a source would end the list early for every reader.
        if (m.src == 0) continue;
        // Only the Complex template lets a line choose whether it uses the trim; elsewhere it is
        // forced on.
        if (!complex) MIXER_SetUseTrim(m, true);
        Model.mixers[n++] = m;
    }
    // The new lines sit at the end until this moves them into their slot's group, in the order
    // given.
    order(n);
    return 1;
}

Mixer* MIXER_GetAllMixers() { return Model.mixers; }
Trim* MIXER_GetAllTrims() { return Model.trims; }

void MIXER_InitMixer(Mixer* mixer, unsigned channel) {
    // Sources count from 1 and slots from 0: slot 0 starts on source 1. A nonzero source also
    // makes the line count as used.
    mixer->src = static_cast<uint8_t>(channel + 1);
    mixer->dest = static_cast<uint8_t>(channel);
    mixer->sw = 0;
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->curve.type = CURVE_EXPO;
    std::memset(mixer->curve.points, 0, sizeof(mixer->curve.points));
}

// Sets these four fields only; a caller that needs the whole record reset has to clear it first.
void MIXER_SetDefaultLimit(Limit* limit) {
    limit->max = MODEL_DEFAULT_LIMIT;
    limit->min = MODEL_DEFAULT_LIMIT;
    limit->servoscale = MODEL_DEFAULT_SERVOSCALE;
    limit->servoscale_neg = 0;
}

void MIXER_GetLimit(unsigned channel, Limit* out) {
    if (channel >= static_cast<unsigned>(NUM_OUT_CHANNELS)) {
        std::memset(out, 0, sizeof(*out));
        return;
    }
    *out = Model.limits[channel];
}

void MIXER_SetLimit(unsigned channel, const Limit* in) {
    if (channel >= static_cast<unsigned>(NUM_OUT_CHANNELS)) return;
    Model.limits[channel] = *in;
}

unsigned MIXER_GetTemplate(unsigned slot) {
    return slot < static_cast<unsigned>(NUM_CHANNELS) ? Model.templates[slot]
                                                      : static_cast<unsigned>(MIXERTEMPLATE_NONE);
}

void MIXER_SetTemplate(unsigned slot, unsigned t) {
    // The slot's lines stay in the list. If the new template takes no lines, the next successful
    // MIXER_SetMixers drops them, even one with count 0.
    if (slot < static_cast<unsigned>(NUM_CHANNELS)) Model.templates[slot] = static_cast<uint8_t>(t);
}

const char* MIXER_TemplateName(unsigned t) {
    // Indexed by template number, so the order must follow the MIXERTEMPLATE values.
    static constexpr const char* names[] = {"None",    "Simple",  "Expo&DR", "Complex",
                                            "Cyclic1", "Cyclic2", "Cyclic3"};
    return _tr(t < MIXERTEMPLATE_MAX ? names[t] : "Unknown");
}

const char* MIXER_SwashType(unsigned t) {
    static constexpr const char* names[] = {"None", "120", "120X", "140", "90"};
    // Only "None" is a word to translate; the other names are returned as they are, and an unknown
    // type gives an empty string.
    if (t == SWASH_TYPE_NONE) return _tr(names[0]);
    return t < SWASH_TYPE_LAST ? names[t] : "";
}
