#include <FL/Fl.H>
#include <FL/x.H>
#include <poll.h>

#include <cstdlib>

#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/tick_stats.h"
#include "emulator/host/host_audio.h"
#include "emulator/host/host_clock.h"
#include "emulator/host/host_window.h"
#include "emulator/host/script_driver.h"
#include "hal/clock.h"
#include "hal/power.h"

int PWR_CheckPowerSwitch() {
    // Called on every event-loop pass: this keeps the window responsive.
    SCRIPTHOST_PassStarts();
    Fl::check();
    return EMU_PowerDown() ? 1 : 0;
}

void PWR_Sleep() {
    // Waits for a window event or 0.1 s. Every tick (a signal, when a deadline
    // is due) interrupts the wait, so the loop waits again; between ticks it
    // sleeps in poll() on the X connection alone, which costs a fraction of a
    // full toolkit wait.
    const uint32_t deadline = CLOCK_getms() + SCRIPTHOST_Idle(100);
    HOSTWIN_TakeEventSeen();
    Fl::wait(0);  // draws what changed and runs the read-out update
    if (HOSTWIN_TakeEventSeen()) return;
    for (;;) {
        const int32_t left = static_cast<int32_t>(deadline - CLOCK_getms());
        if (left <= 0) return;
        if (fl_display && XQLength(fl_display)) {
            Fl::wait(0);  // events already read by Xlib
            if (HOSTWIN_TakeEventSeen()) return;
            continue;
        }
        pollfd p = {fl_display ? ConnectionNumber(fl_display) : -1, POLLIN, 0};
        if (poll(&p, 1, left) > 0) {
            Fl::wait(0);
            if (HOSTWIN_TakeEventSeen()) return;
        }
    }
}

void PWR_Shutdown(int status) {
    HOSTCLOCK_Stop();
    TICKSTATS_ReportIfAsked();
    HOSTAUDIO_Close();
    std::exit(status);
}
