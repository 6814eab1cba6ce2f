// Back to power-on for the model in use, in one call.
#pragma once

// Model zeroed as at power-on (MODEL_SetDefaults gives a new model), the
// standard mixer's channel map cleared, the timers stopped at their start
// values, no input change pending. The mixer and the telemetry have resets
// of their own (MIXER_Reset, TELEMETRY_Reset).
void MODEL_Reset();
