// The game pad beside the firmware: a thread of its own looks at the pad and
// moves the emulated controls, which the firmware reads as ever.
#pragma once

// Takes the mapping from `map_path` (the default mapping when null) and
// starts looking for a pad. Messages about the file and the pad go to
// standard error.
void PAD_Start(const char* map_path);
