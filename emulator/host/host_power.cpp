#include <FL/Fl.H>

#include <cstdlib>

#include "core/target.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/host/host_audio.h"
#include "emulator/host/host_clock.h"
#include "emulator/host/host_window.h"

int PWR_CheckPowerSwitch() {
    // Called on every event-loop pass: this keeps the window responsive.
    Fl::check();
    return EMU_PowerDown() ? 1 : 0;
}

void PWR_Sleep() {
    // Every tick interrupts the wait; wait again until a window event was
    // handled or 0.1 s have passed, so the idle loop does not run per tick.
    const uint32_t deadline = CLOCK_getms() + 100;
    HOSTWIN_TakeEventSeen();
    for (;;) {
        const int32_t left = static_cast<int32_t>(deadline - CLOCK_getms());
        if (left <= 0) return;
        Fl::wait(left / 1000.0);
        if (HOSTWIN_TakeEventSeen()) return;
    }
}

void PWR_Shutdown() {
    HOSTCLOCK_Stop();
    HOSTAUDIO_Close();
    std::exit(0);
}
