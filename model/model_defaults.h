// What a new or cleared model holds: the model reader starts from it and
// leaves out of a file whatever still equals it.
#pragma once

#include <cstdint>

// The values that differ from zero.
constexpr int8_t MODEL_DEFAULT_SCALAR = 100;     // every mixer line, use-trim set
constexpr uint8_t MODEL_DEFAULT_SWASH_MIX = 60;  // aileron, elevator and collective mix
constexpr uint8_t MODEL_DEFAULT_TRIM_STEP = 1;
constexpr uint8_t MODEL_DEFAULT_LIMIT = 150;       // both travel limits, percent
constexpr uint8_t MODEL_DEFAULT_SERVOSCALE = 100;  // output scale, percent
constexpr int8_t MODEL_DEFAULT_PPM_MAP = -1;       // PPM input not mapped
constexpr uint16_t MODEL_DEFAULT_CENTER_PW = 1500;
constexpr uint16_t MODEL_DEFAULT_DELTA_PW = 400;

// Model becomes the default model.
void MODEL_SetDefaults();
// The mixing part of the defaults: the mixer lines, templates and trims
// cleared, no swash, then the default scalars, limits, trim steps, swash mix,
// PPM map and pulse widths. What a template restores before it is read.
void MODEL_SetMixingDefaults();
