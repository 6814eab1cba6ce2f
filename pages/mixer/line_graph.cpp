/*
 * Turns an input value into the height to plot for one mixer line, and holds the marked input
 * within the channel range.
 */
#include "pages/mixer/line_graph.h"

#include "model/curves.h"

int32_t LINEGRAPH_Value(const Mixer& line, int32_t x, bool with_offset, int32_t clamp) {
    if (SRC_IsInverted(line.src)) x = -x;
    // Multiplying before dividing keeps small scales alive: 150 at scale 50 gives 75.
    int32_t y = CURVE_Evaluate(x, &line.curve) * line.scalar / 100;
    if (with_offset) y += line.offset * 100;
    if (y > clamp) return clamp;
    if (y < -clamp) return -clamp;
    return y;
}

int32_t LINEGRAPH_Position(int32_t value) {
    if (value > CHAN_MAX_VALUE) return CHAN_MAX_VALUE;
    if (value < CHAN_MIN_VALUE) return CHAN_MIN_VALUE;
    return value;
}
