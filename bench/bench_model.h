// The models the benchmarks run on, built in the Model record: a large model
// uses every mixer line, channel limit, trim, timer, alarm and layout element,
// each part varied the way a real one is.
#pragma once

namespace bench {

// All zero but the name.
void ClearModel(const char* name);

// Four lines on each of the 26 slots, mixing the curve and mux types a real
// model uses; every line depends on a switch or a source that changes.
void FullMixers();
// Every limit step in use on the 16 channels.
void FullLimits();
// Limits as a new model has them.
void DefaultLimits();
// The ten trims on sticks and channels, some behind a switch.
void FullTrims();
void FullTimers();
void FullAlarms();
// A full main-screen layout: boxes, toggles, bar graphs, trims, icon,
// battery and power.
void FullLayout();

// Cleared, on `protocol` with a fixed ID, the channels spread over the range.
void ProtocolModel(int protocol);

}  // namespace bench
