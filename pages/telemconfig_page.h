// The stepping rules of the telemetry alarm screen.
#pragma once

#include <cstdint>

// The value an alarm watches, stepped by `dir` over 0..n: values whose
// maximum is 0 are skipped; 0 (none) always stops the step.
int TELEMCFG_StepValue(int value, int n, int dir);

// Step and big step of an alarm threshold for a value of range min..max,
// from `value` in direction `dir`.
struct TelemStep {
    uint32_t step;
    uint32_t big;
};
TelemStep TELEMCFG_Steps(int32_t min, int32_t max, int32_t value, int dir);
