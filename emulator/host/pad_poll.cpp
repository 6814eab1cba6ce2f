/*
 * Keeps at most one SDL game controller open and passes its axes and buttons to the mapping. After
 * PADPOLL_Init has succeeded, each PADPOLL_Step updates SDL, drops a pad that is gone, opens one
 * if none is held and reads it. A null `pad` means still searching. The state has no lock, so
 * calls must not overlap.
 */
#include "emulator/host/pad_poll.h"

#include <SDL.h>

#include <cstdio>

// read_pad casts plain indices to SDL's enums, so both numberings must agree; a mismatch checked
// here stops the build.
static_assert(static_cast<int>(PadAxis::COUNT) == SDL_CONTROLLER_AXIS_MAX);
static_assert(static_cast<int>(PadAxis::TRIGGERLEFT) == SDL_CONTROLLER_AXIS_TRIGGERLEFT);
static_assert(static_cast<int>(PadButton::COUNT) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(PadButton::DPUP) == SDL_CONTROLLER_BUTTON_DPAD_UP);
static_assert(static_cast<int>(PadButton::TOUCHPAD) == SDL_CONTROLLER_BUTTON_TOUCHPAD);

namespace {
bool ready;
GamepadMap pad_map;
SDL_GameController* pad;
// The search repeats about once a second, so each message is given once until PADPOLL_Init clears
// these flags.
bool said_none;
bool said_unmapped;

void open_first() {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++) {
        if (!SDL_IsGameController(i)) continue;
        pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        GAMEPAD_Init(pad_map);
        const char* name = SDL_GameControllerName(pad);
        fprintf(stderr, "txemu: gamepad \"%s\" connected\n", name ? name : "?");
        return;
    }
    if (n > 0 && !said_unmapped) {
        const char* name = SDL_JoystickNameForIndex(0);
        fprintf(stderr, "txemu: joystick \"%s\" has no game-controller mapping; not used\n",
                name ? name : "?");
        said_unmapped = true;
    }
    if (!said_none) {
        fprintf(stderr, "txemu: no gamepad connected (one plugged in later is picked up)\n");
        said_none = true;
    }
}

void close_pad(const char* why) {
    GAMEPAD_Lost();
    SDL_GameControllerClose(pad);
    pad = nullptr;
    fprintf(stderr, "txemu: gamepad %s\n", why);
}

void read_pad() {
    // Starts with no button set, as the loop only adds bits: button 3 held gives 1u << 3, or 8.
    GamepadReading r{};
    for (int a = 0; a < PAD_NUM_AXES; a++)
        r.axes[a] = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
    for (int b = 0; b < PAD_NUM_BUTTONS; b++)
        if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b))) r.buttons |= 1u << b;
    GAMEPAD_Apply(r);
}
}  // namespace

bool PADPOLL_Init(const GamepadMap& map) {
    pad_map = map;
    said_none = said_unmapped = false;
    // A repeated call replaces the stored map and re-enables the messages, but does not start
    // SDL's part twice.
    if (ready) return true;
    // The emulator keeps its own handling of Ctrl+C and termination.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        fprintf(stderr, "txemu: no game-controller support (%s); running without a gamepad\n",
                SDL_GetError());
        return false;
    }
    // The pad's state is read directly: no event queue fills up unread.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    ready = true;
    return true;
}

int PADPOLL_Step() {
    if (!ready) return PADPOLL_SEARCH_MS;
    // Reads every open pad and looks for pads that came or went.
    SDL_GameControllerUpdate();
    // Closing clears `pad`, so the same step goes on to look for a replacement instead of waiting
    // another second.
    if (pad && !SDL_GameControllerGetAttached(pad)) close_pad("disconnected");
    if (!pad) open_first();
    if (!pad) return PADPOLL_SEARCH_MS;
    read_pad();
    return PADPOLL_READ_MS;
}

bool PADPOLL_Connected() { return pad != nullptr; }

void PADPOLL_Quit() {
    if (pad) {
        GAMEPAD_Lost();
        SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    // Balances the one successful SDL_InitSubSystem; `ready` keeps a second call from releasing it
    // again.
    if (ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    ready = false;
}
