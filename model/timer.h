// The model timers.
#pragma once

void TIMER_Update();
