/*
 * Changes one field of the caller's Limit in place and returns the text for it. Nothing here
 * stores the limit in the model, so the caller has to act on *changed.
 */
#include "pages/mixer/limit_fields.h"

#include "core/translate.h"
#include "gui/textsel.h"
#include "pages/list_screen.h"

namespace {
constexpr int FAILSAFE_MAX = 125;
constexpr int SUBTRIM_MAX = 500;

void note(bool* changed, bool moved) {
    if (changed) *changed = moved;
}
}  // namespace

// The flags are compared before and after, so a step right on a channel that is already reversed
// reports no change.
const char* LIMITFIELD_Reverse(Limit& limit, int dir, bool* changed) {
    const uint8_t before = limit.flags;
    if (dir > 0) limit.flags |= CH_REVERSE;
    if (dir < 0) limit.flags &= static_cast<uint8_t>(~CH_REVERSE);
    note(changed, before != limit.flags);
    return (limit.flags & CH_REVERSE) ? _tr("Reversed") : _tr("Normal");
}

const char* LIMITFIELD_Failsafe(Limit& limit, int dir, bool* changed) {
    if (!(limit.flags & CH_FAILSAFE_EN)) {
        note(changed, false);
        return _tr("Off");
    }
    bool moved = false;
    limit.failsafe = static_cast<int8_t>(
        GUI_TextSelectHelper(limit.failsafe, -FAILSAFE_MAX, FAILSAFE_MAX, dir, 1, 5, &moved));
    note(changed, moved);
    return LISTSCREEN_Format("%d", limit.failsafe);
}

void LIMITFIELD_ToggleFailsafe(Limit& limit) { limit.flags ^= CH_FAILSAFE_EN; }

const char* LIMITFIELD_Subtrim(Limit& limit, int dir, bool* changed) {
    bool moved = false;
    limit.subtrim = static_cast<int16_t>(
        GUI_TextSelectHelper(limit.subtrim, -SUBTRIM_MAX, SUBTRIM_MAX, dir, 1, 5, &moved));
    note(changed, moved);
    const int v = limit.subtrim;
    // The sign is printed apart because -5 / 10 is 0 and would lose it: -5 shows as "-0.5", -15 as
    // "-1.5".
    const int mag = v < 0 ? -v : v;
    return LISTSCREEN_Format("%s%d.%d", v < 0 ? "-" : "", mag / 10, mag % 10);
}
