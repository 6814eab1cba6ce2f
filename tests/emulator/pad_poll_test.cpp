// The game pad through the game-controller library, with the library's
// virtual pads: no hardware, no window.
#include "emulator/host/pad_poll.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "hal/inputs.h"
#include "hal/power.h"
#include "tests/emulator/gamepad_fixture.h"

namespace {
using namespace padtest;

// A test attaches a virtual pad, changes its axes and buttons, and calls PADPOLL_Step to carry
// them to the handset's controls. Nothing reaches the controls between steps, so each change needs
// a step before it is checked.
class PadPoll : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        ASSERT_TRUE(PADPOLL_Init(GAMEPAD_DefaultMap())) << SDL_GetError();
    }
    void TearDown() override {
        // The pad has to be closed and detached while the library is still running, so this comes
        // before PADPOLL_Quit.
        unplug();
        PADPOLL_Quit();
        Controls::TearDown();
    }
    // A virtual pad with the library's standard layout: axes and buttons in
    // its own order.
    void plug() {
        // The last argument is the number of hats: none, as the D-pad is among the buttons.
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // This handle is the test's own, used to set the virtual pad's state; PADPOLL_Step has to
        // find the pad by itself.
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    void unplug() {
        // Does nothing without a pad, so TearDown can call it after a test that never plugged one
        // in or has already pulled it out.
        if (!joystick) return;
        // The ID must be read before the handle is closed. It finds the pad again below, because
        // detaching takes a device index, and indexes can shift as pads come and go.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void axis(SDL_GameControllerAxis a, int16_t raw) { SDL_JoystickSetVirtualAxis(joystick, a, raw); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down); }
    // A virtual trigger is a full-range axis; the library folds it to 0..32767.
    void trigger(SDL_GameControllerAxis a, int pulled) {
        // Released (0) becomes -32768, half (16384) becomes 0 and full (32767) becomes 32766.
        // Going there and back can lose a count, which is why the trigger checks allow a
        // difference of 1.
        axis(a, static_cast<int16_t>(pulled * 2 - 32768 > 32767 ? 32767 : pulled * 2 - 32768));
    }

    int index = -1;
    // Null means that no pad is plugged in; unplug() goes by this.
    SDL_Joystick* joystick = nullptr;
};

TEST_F(PadPoll, NoPadLooksAgainAboutOnceASecond) {
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_SEARCH_MS);
    EXPECT_FALSE(PADPOLL_Connected());
    // In mode 2 this stick starts at the bottom. A resting pad would centre it, so an unchanged
    // value shows that no reading was applied.
    const int32_t thr = CHAN_ReadInput(LEFT_V);
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_SEARCH_MS);
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), thr) << "no pad moves nothing";
}

TEST_F(PadPoll, AxesOnTheirInputsFromEndToEnd) {
    plug();
    // The step that finds the pad already returns the shorter reading interval.
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_READ_MS);
    ASSERT_TRUE(PADPOLL_Connected());
    struct Case {
        SDL_GameControllerAxis axis;
        int16_t raw;
        int input;
        int32_t value;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, LEFT_H, -10000},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, LEFT_H, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, LEFT_H, 10000},
        {SDL_CONTROLLER_AXIS_LEFTX, -8192, LEFT_H, -2500},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, RIGHT_H, -10000},
        {SDL_CONTROLLER_AXIS_RIGHTX, 0, RIGHT_H, 0},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, RIGHT_H, 10000},
        {SDL_CONTROLLER_AXIS_RIGHTX, 24575, RIGHT_H, 7499},
        // Up on the pad is negative, up on a gimbal positive.
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, LEFT_V, 10000},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, LEFT_V, 0},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, LEFT_V, -10000},
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, LEFT_V, -5000},
        {SDL_CONTROLLER_AXIS_RIGHTY, -32768, RIGHT_V, 10000},
        {SDL_CONTROLLER_AXIS_RIGHTY, 0, RIGHT_V, 0},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, RIGHT_V, -10000},
        {SDL_CONTROLLER_AXIS_RIGHTY, -3277, RIGHT_V, 1000},
    };
    for (const auto& c : cases) {
        // An axis stays where it was put, so earlier cases leave the other axes off centre; only
        // the input of the current case is checked.
        axis(c.axis, c.raw);
        PADPOLL_Step();
        EXPECT_EQ(CHAN_ReadInput(c.input), c.value) << "axis " << c.axis << " raw " << c.raw;
    }
    struct Trigger {
        SDL_GameControllerAxis axis;
        int pulled;
        int input;
        int32_t value;
    } triggers[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, AUX4, -10000},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, AUX4, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, AUX4, 10000},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, AUX5, 10000},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8192, AUX5, -5000},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, AUX5, -10000},
    };
    for (const auto& t : triggers) {
        trigger(t.axis, t.pulled);
        PADPOLL_Step();
        EXPECT_NEAR(CHAN_ReadInput(t.input), t.value, 1) << "trigger " << t.axis << " at " << t.pulled;
    }
}

TEST_F(PadPoll, ButtonsAndSwitches) {
    plug();
    PADPOLL_Step();
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PADPOLL_Step();
    EXPECT_EQ(ScanButtons(), (1u << BIT_ENTER) | (1u << 13));
    button(SDL_CONTROLLER_BUTTON_A, false);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    PADPOLL_Step();
    // The shoulder button is still down in this second step. Taking it for another press would
    // flip GEAR back to 0.
    PADPOLL_Step();
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(position(15, 2), 1) << "GEAR flipped once";
}

TEST_F(PadPoll, PluggedInAndOutWhileRunning) {
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_SEARCH_MS);
    plug();
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_READ_MS);
    button(SDL_CONTROLLER_BUTTON_B, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    PADPOLL_Step();
    EXPECT_EQ(ScanButtons(), 1u << BIT_EXIT);
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 10000);

    unplug();
    // One step notices the loss, lets go of Exit and returns to searching. Only buttons are
    // released; stick inputs keep their last value.
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_SEARCH_MS);
    EXPECT_FALSE(PADPOLL_Connected());
    EXPECT_EQ(ScanButtons(), 0u) << "a held button is let go with the pad";
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 10000) << "the stick stays where the pad left it";

    plug();
    EXPECT_EQ(PADPOLL_Step(), PADPOLL_READ_MS);
    EXPECT_TRUE(PADPOLL_Connected());
    // The step that finds a pad also applies its first reading, so the 10000 left by the old pad
    // is gone after a single call.
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 0) << "the new pad's resting stick";
}

TEST_F(PadPoll, AMappingFileRemaps) {
    GamepadMap m = GAMEPAD_DefaultMap();
    ASSERT_EQ(GAMEPAD_ReadMap(write_map("[axes]\nleftx = AUX6\nlefty = LEFT_V\n[buttons]\na = Exit\n"
                                        "rightshoulder = TRIM_R+\n")
                                  .c_str(),
                              m)
                  .status,
              0);
    // Runs on top of the Init in SetUp and replaces the default mapping before a pad is there.
    ASSERT_TRUE(PADPOLL_Init(m));
    plug();
    PADPOLL_Step();
    // leftx now drives AUX6, so nothing on the pad may overwrite this value.
    EMU_SetAnalog(LEFT_H, 3000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    PADPOLL_Step();
    EXPECT_EQ(CHAN_ReadInput(AUX6), -10000);
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 3000);
    // The line in the file names the default input but has no minus, so it also removes the
    // default inversion, which would give 10000.
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), -10000) << "not inverted";
    EXPECT_EQ(ScanButtons(), (1u << BIT_EXIT) | (1u << 11));
}
}  // namespace
