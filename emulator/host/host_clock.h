// The host's millisecond interrupt: a one-shot POSIX timer, armed for the
// next deadline, whose signal runs the tick on the main thread, so a tick
// never overlaps foreground code.
#pragma once

// Blocks the tick signal in the calling thread; threads started afterwards
// (the audio library's) inherit the mask.
void HOSTCLOCK_BlockInThisThread(bool block);
// Stops the timer for good (before the process ends).
void HOSTCLOCK_Stop();
