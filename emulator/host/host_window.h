#pragma once

// True once per window event handled since the last call.
bool HOSTWIN_TakeEventSeen();
// Whether the window system can be reached at all.
bool HOSTWIN_DisplayAvailable();
