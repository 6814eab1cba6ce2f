// Whether an X display can be opened, asked before the toolkit tries (which
// would end the process).
#include <X11/Xlib.h>

#include "emulator/host/host_window.h"

bool HOSTWIN_DisplayAvailable() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}
