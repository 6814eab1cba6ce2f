// The start-up safety check: no transmission while a source the model names
// is away from its safe position.
#include "model/mixer.h"
#include "protocol/protocol.h"

namespace {

enum SafetyMode : uint8_t { SAFE_NONE = 0, SAFE_MIN = 1, SAFE_ZERO = 2, SAFE_MAX = 3 };
constexpr int THROTTLE_INPUT = 3;
constexpr int APPLY_SAFETY = 4;

// Value of the source in channel slot `slot` (input slots 0-21, channels 22-47,
// PPM inputs 48-55, as source number minus one).
int32_t slot_value(int slot) {
    const int src = slot + 1;
    if (src >= SRC_FIRST_CHANNEL && src < SRC_FIRST_PPM)
        return MIXER_GetChannel(static_cast<unsigned>(src - SRC_FIRST_CHANNEL), APPLY_SAFETY);
    // Inputs and PPM inputs are read as the mixer last saw them.
    if (src >= 1 && src <= SRC_LAST) return raw[src];
    return 0;
}

}  // namespace

int PROTOCOL_MapChannel(int input, int def) {
    if (Model.protocol < 0 || Model.protocol >= PROTOCOL_COUNT) return def;
    const uint8_t* map = ProtocolChannelMap[static_cast<size_t>(Model.protocol)];
    if (!map) return def;
    for (int i = 0; i < PROTO_MAP_LEN; i++)
        if (map[i] == input) return NUM_INPUTS + i;
    return def;
}

uint64_t PROTOCOL_CheckSafe() {
    uint64_t unsafe = 0;
    for (int i = 0; i <= NUM_SOURCES; i++) {
        const uint8_t mode = Model.safety[i];
        if (mode == SAFE_NONE || mode > SAFE_MAX) continue;
        const int slot = (i == 0) ? PROTOCOL_MapChannel(THROTTLE_INPUT, NUM_INPUTS + 2) : i - 1;
        const int32_t pct = slot_value(slot) / 100;  // truncates toward zero
        bool bad = false;
        switch (mode) {
            case SAFE_MIN: bad = pct >= -98; break;
            case SAFE_ZERO: bad = pct < -1 || pct > 1; break;
            case SAFE_MAX: bad = pct <= 98; break;
            default: break;
        }
        if (bad) unsafe |= uint64_t{1} << i;
    }
    return unsafe;
}
