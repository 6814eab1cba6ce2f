// Curves: the shaping every mixer line applies to its source value.
#pragma once

#include <cstdint>

#include "core/records.h"

// The curve's output for input x on the value scale (10000 = 100 %), in the
// integer arithmetic the curve graphs and the channels share.
int32_t CURVE_Evaluate(int32_t x, const Curve* curve);
// How many of the 13 points the curve's type uses.
unsigned CURVE_NumPoints(const Curve* curve);
// The name shown for the curve ("EXPO %d" with the first point for expo).
// `buf` must hold at least 32 characters.
const char* CURVE_GetName(char* buf, const Curve* curve);
