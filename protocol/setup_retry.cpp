/*
 * Tries a chip's set-up at once and, while it fails, again from the timer, working from a private
 * copy of the caller's ProtoSetup.
 */
#include "protocol/setup_retry.h"

#include "hal/clock.h"

namespace {
ProtoSetup pending;
bool waiting;

bool try_setup(const ProtoSetup& s) {
    // Restarted for each try, since a slow reset and set-up could otherwise use up the watchdog's
    // time.
    CLOCK_ResetWatchdog();
    s.reset();
    if (!s.setup()) return false;
    if (s.ready) s.ready();
    return true;
}

uint16_t retry_cb() {
    if (!try_setup(pending)) return PROTO_SETUP_RETRY_DELAY;
    waiting = false;
    // Replaces this callback; a result of 0 keeps the deadline just armed.
    CLOCK_StartTimer(pending.first_delay, pending.callback);
    return 0;
}
}  // namespace

void PROTO_StartWithSetup(const ProtoSetup& s) {
    pending = s;
    waiting = !try_setup(s);
    if (waiting)
        CLOCK_StartTimer(PROTO_SETUP_RETRY_DELAY, retry_cb);
    else
        CLOCK_StartTimer(s.first_delay, s.callback);
}

bool PROTO_SetupPending() { return waiting; }
