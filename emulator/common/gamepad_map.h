// A game pad as the handset's controls: which pad axis moves which stick or
// knob, which pad button presses which button or flips which switch, and the
// mapping file that changes the assignment. Pure: the platform reads the pad
// and hands its state in, so all of this is tested without a pad.
#pragma once

#include <array>
#include <cstdint>

// The pad's controls in the order of the game-controller library's own
// numbering; the names are that library's mapping names.
enum class PadAxis : uint8_t { LEFTX, LEFTY, RIGHTX, RIGHTY, TRIGGERLEFT, TRIGGERRIGHT, COUNT };
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    BACK,
    GUIDE,
    START,
    LEFTSTICK,
    RIGHTSTICK,
    LEFTSHOULDER,
    RIGHTSHOULDER,
    DPUP,
    DPDOWN,
    DPLEFT,
    DPRIGHT,
    MISC1,
    PADDLE1,
    PADDLE2,
    PADDLE3,
    PADDLE4,
    TOUCHPAD,
    COUNT
};
inline constexpr int PAD_NUM_AXES = static_cast<int>(PadAxis::COUNT);
inline constexpr int PAD_NUM_BUTTONS = static_cast<int>(PadButton::COUNT);

struct PadAxisTarget {
    uint8_t input;  // analog input 1..8; 0: the axis moves nothing
    bool invert;
};

struct PadButtonTarget {
    enum class Kind : uint8_t { NONE, BUTTON, SWITCH };
    Kind kind;
    uint8_t index;  // button bit 0..17, or the EmuSwitch
};

struct GamepadMap {
    std::array<PadAxisTarget, PAD_NUM_AXES> axes;
    std::array<PadButtonTarget, PAD_NUM_BUTTONS> buttons;
};

// Sticks as the handset's gimbals (up is +), triggers as the knobs AUX4 and
// AUX5, the D-pad as the arrows, A / B as Enter / Exit, the shoulders as the
// GEAR and FMODE switches.
GamepadMap GAMEPAD_DefaultMap();

struct GamepadMapResult {
    int status;     // 0 read as is; -1 the file cannot be read; else the first line ignored
    int ignored;    // how many lines were ignored
    char why[120];  // what was wrong with the first line ignored, or why the file cannot be read
};
// Reads a mapping file over `map` (which starts as the default): each line
// assigns one pad control, the others keep theirs. Lines that name no known
// control or target are ignored; a file that cannot be read leaves `map` as it was.
GamepadMapResult GAMEPAD_ReadMap(const char* path, GamepadMap& map);

// Pad axis -32768..32767 (a stick) or 0..32767 (a trigger, released at 0) to
// the inputs' -10000..10000; the ends land exactly on the ends.
int32_t GAMEPAD_StickValue(int raw);
int32_t GAMEPAD_TriggerValue(int raw);

// One reading of the pad: raw axes, and bit n set while button n is held.
struct GamepadReading {
    std::array<int16_t, PAD_NUM_AXES> axes;
    uint32_t buttons;
};

// A pad was opened: its next reading moves every input it is mapped to.
void GAMEPAD_Init(const GamepadMap& map);
// Hands one reading to the controls. An axis moves its input only when it
// has moved itself (beyond the pad's jitter), so keys, the mouse wheel and
// typed values keep working on inputs the resting pad is mapped to; a
// button acts when it goes down (and a handset button is let go when it
// comes up).
void GAMEPAD_Apply(const GamepadReading& reading);
// The pad is gone: lets go of the handset buttons it holds.
void GAMEPAD_Lost();
