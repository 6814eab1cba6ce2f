// txemu --script FILE: the runner's script language against the real window,
// in real time. Commands run on the main thread between two event-loop
// passes (from the idle wait), as the runner runs them on the virtual clock.
#pragma once

// Reads the script; a bad line is a message naming it and exit status 2.
// The trace and the chips' answers before the first wait, press or hold take
// effect at once: call it before the firmware starts.
void SCRIPTHOST_Load(const char* path);

// From the idle wait: runs the commands that are due and answers how long the
// wait may last at most (`limit` when no script runs).
unsigned SCRIPTHOST_Idle(unsigned limit);

// From the start of every event-loop pass: notes whether the pass will run
// the 100 ms work (the screen refresh a release waits for).
void SCRIPTHOST_PassStarts();
