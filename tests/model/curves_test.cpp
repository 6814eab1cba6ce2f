// Curve evaluation: every type, in the exact integer arithmetic of the graphs.
#include "model/curves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Value initialisation zeroes the whole Curve before the listed points go in, so points a caller
// leaves out read as 0 rather than as stack leftovers.
Curve make(uint8_t type, std::vector<int8_t> points = {}, bool smooth = false) {
    Curve c{};
    c.type = type;
    c.smooth = smooth;
    // Nothing checks the length here: the list must fit the points array of Curve. The longest
    // lists in use are the 13 values for CURVE_13POINT.
    for (size_t i = 0; i < points.size(); i++) c.points[i] = points[i];
    return c;
}

// One row of the evaluation table. Points are whole percent while x and y run in hundredths of a
// percent, so a point of 50 stands for 5000 and full scale is 10000. Inputs may lie beyond full
// scale to exercise the clamping.
struct Case {
    const char* what;
    uint8_t type;
    std::vector<int8_t> points;
    bool smooth;
    int32_t x;
    int32_t y;
};

// Expected values are exact integers, so the order of multiplying, dividing and truncating
// matters. "> 0" with start -50 stretches -5000..10000 over 0..10000: at 2500 that is 7500 * 10000
// / 15000 = 5000. With start 10, input 1001 gives 1 * 10000 / 9000, cut to 1. Expo 50 mixes half
// the cube with half the line: -0.25 gives -0.0078 - 0.125, so -1328. Point curves without
// smoothing yield whole percents: for 7 points, 9800 lies 3200 into the 3300 wide last segment,
// 96.97 %, cut to 9600.
const std::vector<Case> cases = {
    // 1-to-1 is the one type that does not clamp
    {"1-to-1", CURVE_NONE, {}, false, 15000, 15000},
    {"1-to-1 negative", CURVE_NONE, {}, false, -32000, -32000},
    {"fixed", CURVE_FIXED, {}, false, -7000, 10000},
    {"min/max at threshold", CURVE_MIN_MAX, {0}, false, 0, 10000},
    {"min/max below", CURVE_MIN_MAX, {0}, false, -1, -10000},
    {"min/max threshold 50", CURVE_MIN_MAX, {50}, false, 4999, -10000},
    {"zero/max above", CURVE_ZERO_MAX, {-20}, false, -2000, 10000},
    {"zero/max below", CURVE_ZERO_MAX, {-20}, false, -2001, 0},
    {"> 0 with D = 0", CURVE_GT_ZERO, {100}, false, 10000, 0},
    {"> 0 start -50, below", CURVE_GT_ZERO, {-50}, false, -5000, 0},
    {"> 0 start -50, top", CURVE_GT_ZERO, {-50}, false, 10000, 10000},
    {"> 0 start -50, 2500", CURVE_GT_ZERO, {-50}, false, 2500, 5000},
    {"> 0 start 0, clamped input", CURVE_GT_ZERO, {0}, false, 20000, 10000},
    {"> 0 truncates", CURVE_GT_ZERO, {10}, false, 1001, 1},
    {"< 0 above start", CURVE_LT_ZERO, {0}, false, 1, 0},
    {"< 0 bottom", CURVE_LT_ZERO, {0}, false, -10000, -10000},
    {"< 0 start 50", CURVE_LT_ZERO, {50}, false, -2500, -5000},
    {"< 0 with D = 0", CURVE_LT_ZERO, {-100}, false, -10000, 0},
    {"absval centre 0 is |x|", CURVE_ABSVAL, {0}, false, -4321, 4321},
    {"absval centre 0 positive", CURVE_ABSVAL, {0}, false, 1234, 1234},
    {"absval centre 50 below", CURVE_ABSVAL, {50}, false, -10000, 10000},
    {"absval centre 50 at centre", CURVE_ABSVAL, {50}, false, 5000, 0},
    {"absval centre 50 above", CURVE_ABSVAL, {50}, false, 7500, 5000},
    {"absval centre 100 top", CURVE_ABSVAL, {100}, false, 10000, 0},
    {"expo 0 clamps first", CURVE_EXPO, {0, 0}, false, 15000, 10000},
    {"expo 100", CURVE_EXPO, {100, 0}, false, 5000, 1250},
    {"expo -100", CURVE_EXPO, {-100, 0}, false, 5000, 8750},
    {"expo negative side uses p1", CURVE_EXPO, {0, 100}, false, -5000, -1250},
    {"expo 50 on -2500", CURVE_EXPO, {50, 50}, false, -2500, -1328},
    {"expo ends stay", CURVE_EXPO, {60, -60}, false, -10000, -10000},
    // stored values beyond +-100 (a file may hold +-127) act as +-100
    {"expo 127 acts as 100", CURVE_EXPO, {127, 0}, false, 5000, 1250},
    {"expo -127 acts as -100", CURVE_EXPO, {0, -127}, false, -5000, -8750},
    {"deadband off", CURVE_DEADBAND, {0, 0}, false, 1234, 1234},
    {"deadband inside", CURVE_DEADBAND, {100, 0}, false, 999, 0},
    {"deadband edge", CURVE_DEADBAND, {100, 0}, false, 1000, 0},
    {"deadband full", CURVE_DEADBAND, {100, 0}, false, 10000, 10000},
    {"deadband negative side", CURVE_DEADBAND, {0, 100}, false, -5500, -4999},
    {"deadband read unsigned", CURVE_DEADBAND, {-56, 0}, false, 1999, 0},  // -56 is 200 = 20 %
    {"3 point bottom", CURVE_3POINT, {0, 50, 100}, false, -10000, 0},
    {"3 point centre", CURVE_3POINT, {0, 50, 100}, false, 0, 5000},
    {"3 point 5000", CURVE_3POINT, {0, 50, 100}, false, 5000, 7500},
    {"3 point top", CURVE_3POINT, {0, 50, 100}, false, 10000, 10000},
    {"3 point whole percent", CURVE_3POINT, {0, 50, 100}, false, 5099, 7500},
    {"5 point", CURVE_5POINT, {-100, -20, 0, 20, 100}, false, -7500, -6000},
    // 7 points: S = 3333, the first segment ends cut toward zero at -6600
    {"7 point first segment end", CURVE_7POINT, {-100, 0, 0, 0, 0, 0, 100}, false, -6600, 0},
    {"7 point inside first segment", CURVE_7POINT, {-100, 0, 0, 0, 0, 0, 100}, false, -8300, -50 * 100},
    // ... and the last one at 9900, above which the last point holds
    {"7 point last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, false, 9800, 9600},
    {"7 point above last cut end", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, false, 9901, 10000},
    {"13 point above 9900 is p12",
     CURVE_13POINT,
     {-100, -80, -60, -40, -20, -10, 0, 10, 20, 40, 60, 80, 30},
     false,
     9950,
     3000},
    {"13 point last segment",
     CURVE_13POINT,
     {-100, -80, -60, -40, -20, -10, 0, 10, 20, 40, 60, 80, 30},
     false,
     9100,
     5500},
    {"smooth 3 point line -5000", CURVE_3POINT, {-100, 0, 100}, true, -5000, -5000},
    {"smooth 3 point line 2500", CURVE_3POINT, {-100, 0, 100}, true, 2500, 2500},
    {"smooth 3 point line 5000", CURVE_3POINT, {-100, 0, 100}, true, 5000, 5000},
    {"smooth 3 point bent -5000", CURVE_3POINT, {0, 50, 100}, true, -5000, 2500},
    {"smooth 3 point bent 2500", CURVE_3POINT, {0, 50, 100}, true, 2500, 6250},
    {"smooth ends hit the points", CURVE_5POINT, {10, 40, -30, 20, 90}, true, 10000, 9000},
    {"smooth clamps", CURVE_5POINT, {10, 40, -30, 20, 90}, true, -20000, 1000},
    // a local extreme is flat: the spline stays at the point next to it
    {"smooth extreme flat", CURVE_5POINT, {0, 100, 50, 50, 50}, true, -4000, 9482},
    // tangents limited to 3x the secant (m*1024/m1 > 3072): T(1) = 3 * m1
    {"smooth steep tangent", CURVE_5POINT, {0, 1, 100, 100, 100}, true, -2500, 5084},
    {"unknown type keeps x", 20, {}, false, 1234, 1234},
};

TEST(Curve, EvaluateTable) {
    for (const Case& c : cases) {
        const Curve curve = make(c.type, c.points, c.smooth);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // label and input tell which row failed.
        EXPECT_EQ(CURVE_Evaluate(c.x, &curve), c.y) << c.what << " at " << c.x;
    }
}

// Sweeps a rising 7 point curve in steps of 10 and compares each sample with the one before it.
TEST(Curve, SmoothCurveNeverLeavesItsPoints) {
    // Monotone points: the limited tangents keep the spline monotone.
    const Curve c = make(CURVE_7POINT, {-100, -90, -20, 0, 10, 90, 100}, true);
    // The left end is sampled on its own to seed the comparison, which is why the loop starts one
    // step later, at -9990.
    int32_t last = CURVE_Evaluate(-10000, &c);
    for (int32_t x = -9990; x <= 10000; x += 10) {
        const int32_t y = CURVE_Evaluate(x, &c);
        // the 1/1024 fixed point wobbles by up to segment width / 1024
        EXPECT_GE(y, last - 5) << x;
        // No slack at the top: the last point is 100, so even rounding must not lift the result
        // above 10000.
        EXPECT_LE(y, 10000) << x;
        last = y;
    }
}

// The peak of 100 sits at x = -5000 with lower points on both sides. A tangent there with any
// slope would push the spline past 10000 on one side, so the curve must be flat at that point.
TEST(Curve, SmoothCurveDoesNotOvershootAnExtreme) {
    const Curve c = make(CURVE_5POINT, {0, 100, 50, 50, 50}, true);
    // Points lie 5000 apart and the step of 25 divides that evenly, so the sweep lands on every
    // point as well as between them.
    for (int32_t x = -10000; x <= 10000; x += 25) {
        const int32_t y = CURVE_Evaluate(x, &c);
        EXPECT_LE(y, 10000) << x;
        EXPECT_GE(y, 0) << x;
    }
}

// EXPO is kept out of the table because its name carries a value from its points, whereas the rows
// build curves with all points zero.
TEST(Curve, NumPointsAndNames) {
    const struct {
        uint8_t type;
        unsigned points;
        const char* name;
    } rows[] = {
        {CURVE_NONE, 0, "1-to-1"},       {CURVE_FIXED, 0, "Fixed"},       {CURVE_MIN_MAX, 1, "Min/Max"},
        {CURVE_ZERO_MAX, 1, "Zero/Max"}, {CURVE_GT_ZERO, 1, "> 0"},       {CURVE_LT_ZERO, 1, "< 0"},
        {CURVE_ABSVAL, 1, "ABSVAL"},     {CURVE_DEADBAND, 2, "Deadband"}, {CURVE_3POINT, 3, "3 Point"},
        {CURVE_5POINT, 5, "5 Point"},    {CURVE_7POINT, 7, "7 Point"},    {CURVE_9POINT, 9, "9 Point"},
        {CURVE_11POINT, 11, "11 Point"}, {CURVE_13POINT, 13, "13 Point"}, {15, 0, "Unknown"},
    };
    // One buffer serves every call, so each name is compared before the next call can overwrite
    // it. The longest names expected here take 8 characters plus the terminator.
    char buf[32];
    for (const auto& r : rows) {
        const Curve c = make(r.type);
        // The cast makes a failure print the type as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(CURVE_NumPoints(&c), r.points) << int(r.type);
        EXPECT_STREQ(CURVE_GetName(buf, &c), r.name);
    }
    // The two points differ so that the name shows which one it uses: the first, -35, while 20
    // does not appear.
    const Curve expo = make(CURVE_EXPO, {-35, 20});
    EXPECT_EQ(CURVE_NumPoints(&expo), 2u);
    EXPECT_STREQ(CURVE_GetName(buf, &expo), "EXPO -35");
}

}  // namespace
