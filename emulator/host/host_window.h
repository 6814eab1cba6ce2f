#pragma once

// True once per window event handled since the last call.
bool HOSTWIN_TakeEventSeen();
