// Stick calibration, started from the transmitter configuration page.
#pragma once

// Runs the calibration screens in a loop of their own until the user keeps
// or drops the new values, then shows the configuration page again. A
// power-off on the way drops them; the event loop then saves and shuts down.
void calibrate_sticks();
