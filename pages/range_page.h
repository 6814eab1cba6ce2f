// The range test (page 25).
#pragma once

// Starts (1) or ends (0) the test: the model's power goes to its lowest level
// and back. Nothing happens when the test is already in that state.
void RANGE_test(int on);
