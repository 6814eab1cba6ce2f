/*
 * A timer update that leaves the timers' state unchanged.
 */
#include "model/timer.h"
void TIMER_Update() {}
