// A chip set-up that can fail (a calibration that never finishes, a failure
// bit) is repeated, the chip reset before each try, from the protocol timer:
// the start returns at once and the firmware keeps running while a chip stays
// silent. On the first success the protocol's own callback takes over.
#pragma once

#include <cstdint>

struct ProtoSetup {
    int (*reset)();          // the chip's reset (core/target.h)
    bool (*setup)();         // false when the set-up failed
    void (*ready)();         // after the set-up succeeded (nullptr: nothing)
    uint16_t (*callback)();  // the protocol's timer callback
    uint16_t first_delay;    // its first call after the set-up
};

// Time between two tries of a failed set-up.
constexpr uint16_t PROTO_SETUP_RETRY_DELAY = 1000;

// Tries the set-up now; on success runs `ready` and arms the callback, else
// arms the timer to try again every PROTO_SETUP_RETRY_DELAY.
void PROTO_StartWithSetup(const ProtoSetup& s);
// True while a failed set-up is waiting for its next try.
bool PROTO_SetupPending();
