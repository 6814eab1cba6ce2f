// Foreground waits that poll the hardware: waiting for Enter.
#pragma once

void wait_press();
void wait_release();
void wait_press_release(int pressed);
