// What the curve graphs of the mixer and standard-mode screens plot: one
// mixer line's response, in the mixer's own integer arithmetic.
#pragma once

#include <cstdint>

#include "core/records.h"

// The line's curve of x (x negated first for an inverted source), times the
// scale, plus the offset when `with_offset`, clamped to +-`clamp`.
int32_t LINEGRAPH_Value(const Mixer& line, int32_t x, bool with_offset, int32_t clamp);
// The marked input position: `value` clamped to +-10000.
int32_t LINEGRAPH_Position(int32_t value);
