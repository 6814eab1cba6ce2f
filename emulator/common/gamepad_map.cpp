/*
 * Turns game pad readings into moves of the emulated controls. A map, taken from
 * GAMEPAD_DefaultMap and optionally changed by GAMEPAD_ReadMap, is installed with GAMEPAD_Init;
 * GAMEPAD_Apply then compares each reading with the last one and passes on what changed. Axes go
 * to analog inputs, while buttons either hold a handset button or flip a switch. The installed map
 * and the last applied state are shared by these calls, so GAMEPAD_Init has to come before the
 * first reading.
 */
#include "emulator/common/gamepad_map.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/ini.h"
#include "core/records.h"
#include "emulator/common/emu_inputs.h"

namespace {
// The index found here is used directly in the map's axes, so the order must match PadAxis; the
// button names below must match PadButton in the same way.
constexpr std::array<const char*, PAD_NUM_AXES> axis_names = {"leftx",  "lefty",       "rightx",
                                                              "righty", "lefttrigger", "righttrigger"};
constexpr std::array<const char*, PAD_NUM_BUTTONS> button_names = {"a",
                                                                   "b",
                                                                   "x",
                                                                   "y",
                                                                   "back",
                                                                   "guide",
                                                                   "start",
                                                                   "leftstick",
                                                                   "rightstick",
                                                                   "leftshoulder",
                                                                   "rightshoulder",
                                                                   "dpup",
                                                                   "dpdown",
                                                                   "dpleft",
                                                                   "dpright",
                                                                   "misc1",
                                                                   "paddle1",
                                                                   "paddle2",
                                                                   "paddle3",
                                                                   "paddle4",
                                                                   "touchpad"};

bool is_trigger(int axis) {
    return axis == static_cast<int>(PadAxis::TRIGGERLEFT) || axis == static_cast<int>(PadAxis::TRIGGERRIGHT);
}

// A resting pad wanders by a few tenths of a percent; smaller moves than this
// (on the -10000..10000 scale) are not the hand.
constexpr int32_t JITTER = 50;

GamepadMap map;
// The last value passed on for each axis, before any inversion. Jitter is measured against this
// and not against the previous reading.
std::array<int32_t, PAD_NUM_AXES> applied;
uint32_t held;  // the pad buttons down at the last reading
bool fresh;     // the next reading moves every mapped input

int index_of(const auto& names, const char* name) {
    for (size_t i = 0; i < names.size(); i++)
        if (strcasecmp(name, names[i]) == 0) return static_cast<int>(i);
    return -1;
}

bool is_none(const char* value) { return strcasecmp(value, "none") == 0; }

// Carries the map being filled and the result through the INI parser's single user pointer.
struct Reader {
    GamepadMap* map;
    GamepadMapResult* result;
};

// Returns the reason a line is refused, or nullptr when it was taken.
const char* assign(GamepadMap& m, const char* section, const char* name, const char* value, char* why,
                   size_t why_len) {
    if (strcasecmp(section, "axes") == 0) {
        const int axis = index_of(axis_names, name);
        if (axis < 0) {
            snprintf(why, why_len, "no pad axis \"%.40s\"", name);
            return why;
        }
        if (is_none(value)) {
            // Input 0 means no target, as real inputs start at 1; move() skips it.
            m.axes[axis] = {0, false};
            return nullptr;
        }
        // A leading '-' reverses the axis and is not part of the name: "-THR" gives input 3 with
        // invert set.
        const bool invert = value[0] == '-';
        const int input = EMU_AnalogByName(invert ? value + 1 : value);
        if (input < 0) {
            snprintf(why, why_len, "no stick or knob \"%.40s\"", value);
            return why;
        }
        m.axes[axis] = {static_cast<uint8_t>(input), invert};
        return nullptr;
    }
    if (strcasecmp(section, "buttons") == 0) {
        const int button = index_of(button_names, name);
        if (button < 0) {
            snprintf(why, why_len, "no pad button \"%.40s\"", name);
            return why;
        }
        if (is_none(value)) {
            m.buttons[button] = {PadButtonTarget::Kind::NONE, 0};
            return nullptr;
        }
        // Button names are tried before switch names, so a name in both tables would mean the
        // button.
        if (const int bit = EMU_ButtonByName(value); bit >= 0) {
            m.buttons[button] = {PadButtonTarget::Kind::BUTTON, static_cast<uint8_t>(bit)};
            return nullptr;
        }
        if (const int sw = EMU_SwitchByName(value); sw >= 0) {
            m.buttons[button] = {PadButtonTarget::Kind::SWITCH, static_cast<uint8_t>(sw)};
            return nullptr;
        }
        snprintf(why, why_len, "no button or switch \"%.40s\"", value);
        return why;
    }
    snprintf(why, why_len, "not in section [axes] or [buttons]");
    return why;
}

int map_line(void* user, const char* section, const char* name, const char* value) {
    auto& r = *static_cast<Reader*>(user);
    char why[sizeof r.result->why];
    // A null reason means the line was taken. Refused lines are all counted, but only the first
    // one's reason is kept for the caller.
    if (!assign(*r.map, section, name, value, why, sizeof why)) return 1;
    if (r.result->ignored++ == 0) snprintf(r.result->why, sizeof r.result->why, "%s", why);
    return 0;
}

void move(int axis, int32_t value) {
    const PadAxisTarget t = map.axes[axis];
    // Stored as the pad gave it, because GAMEPAD_Apply compares it with values that are not
    // inverted either. It is recorded even for an axis without a target.
    applied[axis] = value;
    if (t.input) EMU_SetAnalog(t.input, t.invert ? -value : value);
}

// Switches flip on a press; buttons are held while any pad button mapped to
// them is.
void act(const PadButtonTarget& t, bool down) {
    // A release does nothing here, and held buttons are left to button_mask().
    if (t.kind == PadButtonTarget::Kind::SWITCH && down) EMU_ToggleSwitch(static_cast<EmuSwitch>(t.index));
}

// Rebuilt from all the held pad buttons each time, so when two of them map to one handset button,
// releasing one keeps the bit set by the other. The bound on the index keeps the shift valid.
uint32_t button_mask(uint32_t pad_held) {
    uint32_t mask = 0;
    for (int b = 0; b < PAD_NUM_BUTTONS; b++) {
        const PadButtonTarget& t = map.buttons[b];
        if ((pad_held >> b) & 1 && t.kind == PadButtonTarget::Kind::BUTTON && t.index < 32)
            mask |= 1u << t.index;
    }
    return mask;
}
}  // namespace

GamepadMap GAMEPAD_DefaultMap() {
    using K = PadButtonTarget::Kind;
    GamepadMap m{};
    auto axis = [&](PadAxis a, const char* input, bool invert) {
        // The name must exist in the lookup tables: a -1 would turn into 255 in this cast.
        m.axes[static_cast<int>(a)] = {static_cast<uint8_t>(EMU_AnalogByName(input)), invert};
    };
    auto button = [&](PadButton b, const char* name) {
        m.buttons[static_cast<int>(b)] = {K::BUTTON, static_cast<uint8_t>(EMU_ButtonByName(name))};
    };
    auto toggle = [&](PadButton b, EmuSwitch sw) {
        m.buttons[static_cast<int>(b)] = {K::SWITCH, static_cast<uint8_t>(sw)};
    };
    // The pad's vertical axes grow downwards; the handset's sticks upwards.
    axis(PadAxis::LEFTX, "LEFT_H", false);
    axis(PadAxis::LEFTY, "LEFT_V", true);
    axis(PadAxis::RIGHTX, "RIGHT_H", false);
    axis(PadAxis::RIGHTY, "RIGHT_V", true);
    axis(PadAxis::TRIGGERLEFT, "AUX4", false);
    axis(PadAxis::TRIGGERRIGHT, "AUX5", false);
    button(PadButton::DPUP, "Up");
    button(PadButton::DPDOWN, "Down");
    button(PadButton::DPLEFT, "Left");
    button(PadButton::DPRIGHT, "Right");
    button(PadButton::A, "Enter");
    button(PadButton::B, "Exit");
    toggle(PadButton::LEFTSHOULDER, EmuSwitch::GEAR);
    toggle(PadButton::RIGHTSHOULDER, EmuSwitch::FMODE);
    return m;
}

GamepadMapResult GAMEPAD_ReadMap(const char* path, GamepadMap& out) {
    GamepadMapResult result{};
    // Works on a copy that starts from the caller's map. Controls the file does not mention keep
    // their targets, and a failed read leaves `out` untouched.
    GamepadMap m = out;
    Reader r{&m, &result};
    const int status = ini_parse(path, map_line, &r);
    if (status < 0) {
        result.status = -1;
        // EIO stands in when the failure left errno at 0, so that the message still reports an
        // error.
        snprintf(result.why, sizeof result.why, "%s", strerror(errno ? errno : EIO));
        return result;
    }
    // Lines the INI reader itself refused (no '=', an unclosed section).
    if (status > 0 && result.ignored == 0) {
        result.ignored = 1;
        snprintf(result.why, sizeof result.why, "not a name = value line");
    }
    result.status = status;
    // Refused lines do not stop this: the lines that were accepted still take effect.
    out = m;
    return result;
}

// Maps -32768 to 32767 onto the full scale with 0 staying 0; for example, -16384 * 10000 / 32768
// is -5000. The products fit in 32 bits because the ends are handled first.
int32_t GAMEPAD_StickValue(int raw) {
    // Each half on its own: the pad has one step more below the centre than above.
    if (raw <= -32768) return CHAN_MIN_VALUE;
    if (raw >= 32767) return CHAN_MAX_VALUE;
    return raw < 0 ? raw * 10000 / 32768 : raw * 10000 / 32767;
}

// A trigger rests at 0 and moves one way only, so its travel covers the whole scale: released
// gives the minimum, and 16384 gives 10000 - 10000 = 0.
int32_t GAMEPAD_TriggerValue(int raw) {
    if (raw <= 0) return CHAN_MIN_VALUE;
    if (raw >= 32767) return CHAN_MAX_VALUE;
    return raw * 20000 / 32767 - 10000;
}

void GAMEPAD_Init(const GamepadMap& m) {
    map = m;
    applied.fill(0);
    // With nothing held, a button already down at the first reading counts as a press and flips
    // its switch, if it is mapped to one.
    held = 0;
    fresh = true;
}

void GAMEPAD_Apply(const GamepadReading& reading) {
    for (int a = 0; a < PAD_NUM_AXES; a++) {
        const int32_t v =
            is_trigger(a) ? GAMEPAD_TriggerValue(reading.axes[a]) : GAMEPAD_StickValue(reading.axes[a]);
        // Dropped moves leave `applied` alone, so slow motion still adds up: from 3000, a reading
        // of 3030 is ignored but 3050 passes.
        const int32_t d = v > applied[a] ? v - applied[a] : applied[a] - v;
        // The ends and the centre are always reached, however small the last move.
        const bool mark = v == 0 || v == CHAN_MIN_VALUE || v == CHAN_MAX_VALUE;
        // The first reading after GAMEPAD_Init moves all axes, even one whose value equals the 0
        // that `applied` starts with. Later, going from 30 to exactly 0 passes although it is
        // below JITTER.
        if (fresh || d >= JITTER || (mark && d)) move(a, v);
    }
    // The exclusive or leaves a bit for each button that differs from the last reading, so holding
    // a button down does not flip its switch again.
    const uint32_t changed = reading.buttons ^ held;
    for (int b = 0; b < PAD_NUM_BUTTONS; b++)
        if (changed & (1u << b)) act(map.buttons[b], (reading.buttons >> b) & 1);
    held = reading.buttons;
    EMU_SetPadButtons(button_mask(held));
    fresh = false;
}

// Releases the pad's buttons, but sticks, knobs and switches stay where they were. As `held` is
// cleared, a button still down in the next reading counts as a new press.
void GAMEPAD_Lost() {
    held = 0;
    EMU_SetPadButtons(0);
}
