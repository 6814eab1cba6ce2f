// Binds the hook tables through which the lower floors reach the higher ones:
// the protocol manager's dialogs, the model's protocol queries and alarm
// dialog, the layout's page names, the dimmer on a key press and the mixer
// on the 5 ms tick.
#pragma once

void APP_BindHooks();
