// The telemetry panel: a small second window listing the current protocol's
// telemetry values, each with an entry; a value entered there arrives as if
// the receiver had sent it. F2 in the emulator window opens and closes it.
#pragma once

void TELEMPANEL_Toggle();
