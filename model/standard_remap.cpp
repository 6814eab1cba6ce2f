// Channel order by protocol: channels 1-5 follow the protocol's map.
#include <cstring>

#include "core/records.h"
#include "model/channel_order.h"
#include "model/mixer.h"
#include "model/model_hooks.h"
#include "model/standard.h"
#include "model/standard_map.h"

namespace {

// Moves a model's settings for channels 1-5 to the order the current protocol expects.
// RemapChannelsForProtocol() compares the old map with the one from std_current_map(), turns the
// difference into a table of old slot to new slot, and applies it to mixer lines, per-channel
// settings and the references held by trims, timers and layout elements. MIXER_SetMixers() runs
// last, once the lines carry their new destinations.
constexpr int MAPPED = PROTO_MAP_LEN;
constexpr int DATALOG_FIRST_CHANNEL = 61 + SRC_FIRST_CHANNEL;  // item of Ch1
constexpr int BOX_FIRST_CHANNEL = SRC_FIRST_CHANNEL + 40;      // box source of Ch1

bool datalog_bit(int item) { return Model.datalog.source[item / 8] & (1u << (item % 8)); }
void set_datalog_bit(int item, bool on) {
    if (on)
        Model.datalog.source[item / 8] |= static_cast<uint8_t>(1u << (item % 8));
    else
        Model.datalog.source[item / 8] &= static_cast<uint8_t>(~(1u << (item % 8)));
}

// An exact, non-inverted reference to channel `first + i` moves to `first + new(i)`.
template <typename T>
void move_ref(T& ref, int first, const int* to) {
    // Bit 7 puts an inverted source outside the five-channel window, so it stays as it is. With
    // channel 1 at 23 and to[0] = 1, a reference of 23 becomes 24.
    const int i = static_cast<int>(ref) - first;
    if (i >= 0 && i < MAPPED) ref = static_cast<T>(first + to[i]);
}

}  // namespace

const uint8_t* std_current_map() { return MODEL_Hooks().channel_map(Model.protocol); }

void RemapChannelsForProtocol(const uint8_t* from) {
    const uint8_t* to = std_current_map();
    if (!from || !to || std::memcmp(from, to, MAPPED) == 0) return;
    // Indexed by old slot, gives the new slot of the same input: `from` starting 2, 1, 3 against
    // `to` starting 1, 2, 3 yields 1, 0, 2.
    int moved[MAPPED];
    for (int i = 0; i < MAPPED; i++) {
        moved[i] = 0;
        for (int j = 0; j < MAPPED; j++) {
            if (to[j] == from[i]) {
                moved[i] = j;
                break;
            }
        }
    }

    for (Mixer& m : Model.mixers) {
        if (m.src == 0) break;
        if (m.dest < MAPPED) m.dest = static_cast<uint8_t>(moved[m.dest]);
    }

    // Copied out in full before anything is written back: in a swap, the first write would
    // otherwise destroy the other channel's old settings.
    uint8_t templates[MAPPED];
    Limit limits[MAPPED];
    uint8_t safety[MAPPED];
    bool logged[MAPPED];
    for (int i = 0; i < MAPPED; i++) {
        templates[i] = Model.templates[i];
        limits[i] = Model.limits[i];
        safety[i] = Model.safety[SRC_FIRST_CHANNEL + i];
        logged[i] = datalog_bit(DATALOG_FIRST_CHANNEL + i);
    }
    for (int i = 0; i < MAPPED; i++) {
        const int j = moved[i];
        Model.templates[j] = templates[i];
        Model.limits[j] = limits[i];
        Model.safety[SRC_FIRST_CHANNEL + j] = safety[i];
        set_datalog_bit(DATALOG_FIRST_CHANNEL + j, logged[i]);
    }

    for (Trim& t : Model.trims) {
        move_ref(t.src, SRC_FIRST_CHANNEL, moved);
        move_ref(t.sw, SRC_FIRST_CHANNEL, moved);
    }
    for (Timer& t : Model.timers) {
        move_ref(t.src, SRC_FIRST_CHANNEL, moved);
        move_ref(t.resetsrc, SRC_FIRST_CHANNEL, moved);
    }
    for (LayoutElement& e : Model.layout.elem) {
        if (e.x == 0 && e.y == 0) break;
        uint8_t src = static_cast<uint8_t>(e.src);
        switch (e.type) {
            case ELEM_TOGGLE: move_ref(src, SRC_FIRST_CHANNEL, moved); break;
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: move_ref(src, BOX_FIRST_CHANNEL, moved); break;
            // Bars number the channels from 1, not from SRC_FIRST_CHANNEL.
            case ELEM_BAR: move_ref(src, 1, moved); break;
            default: break;
        }
        e.src = src;
    }
    MIXER_SetMixers(nullptr, 0);
}
