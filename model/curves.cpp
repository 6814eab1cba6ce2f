/*
 * Shapes an input on the value scale into an output with integer arithmetic. CURVE_Evaluate clamps
 * the input, works out the simple shapes itself and hands the others to expo(), deadband(),
 * segments() or spline(), which rely on that clamp for their ranges. Nothing is kept between
 * calls: the curve's type, points and smooth flag decide the result. The point-count formula and
 * the name table are both computed from the type number, so they must follow the order of the type
 * enum.
 */
#include "model/curves.h"

#include <cstdlib>

#include "core/tfp_format.h"
#include "core/translate.h"

namespace {

constexpr int32_t clamp_input(int32_t x) {
    return x > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : (x < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : x);
}

// Holds for the point types alone: type 9 gives 3 points, type 14 gives 13.
int points_of(unsigned type) { return 2 * static_cast<int>(type) - 15; }

// v * v * v scaled, computed unsigned as the graphs do: exact for 0..10000
// and k in 0..100.
int32_t expo_term(uint32_t v, uint32_t k) {
    // Dividing after each product keeps the steps within 32 bits. For v 5000 and k 50, t is 2500,
    // t3 is 1250 and the result 3125.
    const uint32_t t = v * v / 10000;
    const uint32_t t3 = t * v / 10000;
    return static_cast<int32_t>((k * t3 + (100 - k) * v + 50) / 100);
}

int32_t expo(int32_t x, const Curve& c) {
    int32_t k = x < 0 ? c.points[1] : c.points[0];
    if (k == 0) return x;
    // A file may hold up to +-127; beyond +-100 the unsigned term would wrap.
    if (k > 100) k = 100;
    if (k < -100) k = -100;
    const int32_t a = std::abs(x);
    // A negative strength uses the same term mirrored from the far end: at a = 5000, k 50 yields
    // 3125 and k -50 yields 6875. Both ends, 0 and 10000, stay fixed.
    const int32_t y = k > 0 ? expo_term(a, k) : CHAN_MAX_VALUE - expo_term(CHAN_MAX_VALUE - a, -k);
    return x < 0 ? -y : y;
}

int32_t deadband(int32_t x, const Curve& c) {
    const int32_t k = static_cast<uint8_t>(x < 0 ? c.points[1] : c.points[0]);
    const int32_t a = std::abs(x);
    int32_t gain;
    // Also keeps a = 0 away from the division by a; with any other k it falls into the zero-gain
    // branch.
    if (k == 0) {
        gain = 10000;
    } else if (a < k * 10) {
        gain = 0;
    } else {
        // Stretches the travel beyond the band so that full input still gives 10000. With k 100
        // and a 5500, y is 5000 and the gain 9090, which returns 4999 after truncation.
        const int32_t y = (1000 * (a - 10000) + (1000 - k) * 10000) / (1000 - k);
        gain = y * 10000 / a;
    }
    return x * gain / 10000;
}

// Straight segments between points cut to whole percent; above the last cut
// end the last point holds.
int32_t segments(int32_t x, const Curve& c) {
    const int n = points_of(c.type);
    const int32_t step = 20000 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        // The cuts truncate toward zero: with 7 points the step is 3333, the first segment ends at
        // -6600 and the last at 9900.
        const int32_t x0 = ((i * step - 10000) / 100) * 100;
        const int32_t x1 = ((i * step - 10000 + step) / 100) * 100;
        if (x >= x0 && x <= x1) {
            // Interpolates in whole percent and scales afterwards, so the output moves in steps of
            // 100: from point 0 to point 50 over 0..10000, x 2500 gives 1200.
            return ((x - x0) * (c.points[i + 1] - c.points[i]) / (x1 - x0) + c.points[i]) * 100;
        }
    }
    return c.points[n - 1] * 100;
}

// Tangent at point k: the mean of the neighbouring secants, flat at a local
// extreme and limited to three times a secant so the spline never overshoots.
int32_t tangent(const Curve& c, int n, int k) {
    const int32_t d = 200 / (n - 1);
    if (k == 0) return ((c.points[1] - c.points[0]) * 1024) / d;
    if (k == n - 1) return ((c.points[k] - c.points[k - 1]) * 1024) / d;
    const int32_t m1 = ((c.points[k] - c.points[k - 1]) * 1024) / d;
    const int32_t m2 = ((c.points[k + 1] - c.points[k]) * 1024) / d;
    // Zero secants must leave here, since both are divisors below.
    if (m1 == 0 || m2 == 0 || (m1 > 0) != (m2 > 0)) return 0;
    const int32_t m = (m1 + m2) / 2;
    // With 5 points and secants 204 and 1638, the mean 921 exceeds three times 204 and becomes
    // 612.
    if ((m * 1024) / m1 > 3072) return 3 * m1;
    if ((m * 1024) / m2 > 3072) return 3 * m2;
    return m;
}

// Cubic Hermite spline through the points, in 1/1024 fixed point.
int32_t spline(int32_t x, const Curve& c) {
    const int n = points_of(c.type);
    const int32_t step = 20000 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        const int32_t x0 = i * step - 10000;
        // The last segment is stretched to full scale: with 7 points the truncated step would end
        // it at 9998 and leave larger inputs without a segment.
        const int32_t x1 = (i == n - 2) ? 10000 : x0 + step;
        if (x < x0 || x > x1) continue;
        const int32_t y0 = c.points[i] * 100;
        const int32_t y1 = c.points[i + 1] * 100;
        const int32_t m0 = tangent(c, n, i);
        const int32_t m1 = tangent(c, n, i + 1);
        const int32_t h = x1 - x0;
        const int32_t t = ((x - x0) * 1024) / h;
        const int32_t t2 = t * t / 1024;
        const int32_t t3 = t2 * t / 1024;
        const int32_t h00 = 2 * t3 - 3 * t2 + 1024;
        const int32_t h10 = t3 - 2 * t2 + t;
        const int32_t h01 = 3 * t2 - 2 * t3;
        const int32_t h11 = t3 - t2;
        // For points -100, 0, 100 and x 5000, t is 512, both tangents are 1024 and their terms
        // cancel, leaving 10000 * 512 / 1024 = 5000.
        return (y0 * h00 + (m0 * h10 / 1024) * h + (m1 * h11 / 1024) * h + y1 * h01) / 1024;
    }
    return 0;
}

}  // namespace

int32_t CURVE_Evaluate(int32_t x, const Curve* curve) {
    const Curve& c = *curve;
    // Returns before the clamp, so values beyond full scale pass unchanged.
    if (c.type == CURVE_NONE) return x;
    x = clamp_input(x);
    const int32_t p = c.points[0] * 100;
    switch (c.type) {
        case CURVE_FIXED: return CHAN_MAX_VALUE;
        case CURVE_MIN_MAX: return x >= p ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
        case CURVE_ZERO_MAX: return x >= p ? CHAN_MAX_VALUE : 0;
        case CURVE_GT_ZERO: {
            const int32_t d = 10000 - p;
            // A point at 100 % or above leaves no travel to scale. With p 2000, x 6000 gives 4000
            // * 10000 / 8000 = 5000.
            if (d <= 0) return 0;
            return x >= p ? (x - p) * 10000 / d : 0;
        }
        case CURVE_LT_ZERO: {
            // d is negative here, which gives the output its negative sign: with p -2000, x -6000
            // gives 5000 * -1.
            const int32_t d = -p - 10000;
            if (d >= 0) return 0;
            return x > p ? 0 : (p - x) * 10000 / d;
        }
        case CURVE_ABSVAL: {
            const int32_t d = x < p ? -p - 10000 : 10000 - p;
            if (x < p ? d >= 0 : d <= 0) return 0;
            return (x - p) * 10000 / d;
        }
        case CURVE_EXPO: return expo(x, c);
        case CURVE_DEADBAND: return deadband(x, c);
        default: break;
    }
    if (c.type >= CURVE_3POINT && c.type <= CURVE_13POINT) return c.smooth ? spline(x, c) : segments(x, c);
    return x;  // an unknown type leaves the (clamped) value alone
}

unsigned CURVE_NumPoints(const Curve* curve) {
    const unsigned type = curve->type;
    if (type >= CURVE_MIN_MAX && type <= CURVE_ABSVAL) return 1;
    if (type == CURVE_EXPO || type == CURVE_DEADBAND) return 2;
    if (type >= CURVE_3POINT && type <= CURVE_13POINT) return static_cast<unsigned>(points_of(type));
    return 0;
}

const char* CURVE_GetName(char* buf, const Curve* curve) {
    static constexpr const char* names[] = {
        "1-to-1",   "Fixed",   "Min/Max", "Zero/Max", "> 0",     "< 0",      "ABSVAL",   "EXPO %d",
        "Deadband", "3 Point", "5 Point", "7 Point",  "9 Point", "11 Point", "13 Point",
    };
    const unsigned type = curve->type;
    if (type == CURVE_EXPO) {
        // The translated name serves as the format string, so a translation must keep its single
        // %d.
        tfp_snprintf(buf, 32, _tr(names[type]), curve->points[0]);
    } else if (type == CURVE_GT_ZERO || type == CURVE_LT_ZERO) {
        tfp_snprintf(buf, 32, "%s", names[type]);
    } else {
        tfp_snprintf(buf, 32, "%s", _tr(type <= CURVE_MAX ? names[type] : "Unknown"));
    }
    return buf;
}
