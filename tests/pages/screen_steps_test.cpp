// The stepping rules of the trim and telemetry alarm screens.
#include <gtest/gtest.h>

#include "core/records.h"
#include "model/telemetry.h"
#include "pages/telemconfig_page.h"
#include "pages/trim_page.h"

namespace {

// Checks the order of a trim step as one path: 191 to 194 come first, then 1 to 190. So stepping
// down from 1 lands on 194, and 191 and 190 are the ends, where a step returns the same value. The
// text is not linear: 55 down gives 54, shown as 5.4, but 100 reads 10 and 190 reads 100. A dir of
// 2 moves ten values, 1 to 11.
TEST(TrimStep, OrderAndTexts) {
    const struct {
        uint8_t from;
        int dir;
        uint8_t to;
        const char* text;
    } cases[] = {
        {1, -1, 194, "3 Pos"},    {194, -1, 193, "Momentary"}, {193, -1, 192, "Toggle"},
        {192, -1, 191, "On/Off"}, {191, -1, 191, "On/Off"},    {191, +1, 192, "Toggle"},
        {194, +1, 1, "0.1"},      {99, +1, 100, "10"},         {189, +1, 190, "100"},
        {190, +1, 190, "100"},    {55, -1, 54, "5.4"},         {1, +2, 11, "1.1"},
    };
    char buf[12];
    for (const auto& c : cases) {
        // Cleared for each row, so a true left by the row before cannot count for a step that
        // stayed at an end.
        bool changed = false;
        const uint8_t got = TRIMPAGE_StepValue(c.from, c.dir, &changed);
        EXPECT_EQ(got, c.to) << int(c.from) << " " << c.dir;
        EXPECT_EQ(changed, c.from != c.to) << int(c.from);
        EXPECT_STREQ(TRIMPAGE_StepText(buf, got), c.text) << int(got);
    }
}

// The step depends on the limits, the value and the direction. At 1000 with a maximum of 999,
// going up uses 10 but going down uses 1, since a step of 10 would jump from 1000 to 990 over the
// values between.
TEST(TelemAlarmSteps, StepSizesByRangeAndValue) {
    const struct {
        int32_t min, max, value;
        int dir;
        uint32_t step, big;
    } cases[] = {
        {50, 500, 100, 1, 50, 500},                                    // minimum of 50 and more
        {0, 999, 1000, 1, 10, 100},                                    // small range, at 1000 going up
        {0, 999, 1000, -1, 1, 10},                                     // ... going down
        {0, 999, 1001, -1, 10, 100},        {0, 9999, 5, 1, 10, 100},  // 1000-9999
        {-100, 30000, 10000, 1, 100, 1000}, {-100, 30000, 10000, -1, 10, 100}, {-100, 30000, 500, 1, 1, 10},
    };
    for (const auto& c : cases) {
        const TelemStep s = TELEMCFG_Steps(c.min, c.max, c.value, c.dir);
        EXPECT_EQ(s.step, c.step) << c.min << ".." << c.max << " " << c.value << " " << c.dir;
        EXPECT_EQ(s.big, c.big) << c.min << ".." << c.max << " " << c.value << " " << c.dir;
    }
}

TEST(TelemAlarmValue, StepsOverValuesWithoutARange) {
    TELEMETRY_Reset();
    TELEMETRY_SetType(TELEM_DEVO);
    const int n = TELEMETRY_GetNumTelemSrc();
    // Every value reached has a range; stepping ends at none or the last one.
    int v = 0;
    // Twice as many steps as there are sources, so the last ones push against the end of the list
    // and must still return a source with a range.
    for (int i = 0; i < 2 * n; i++) {
        v = TELEMCFG_StepValue(v, n, 1);
        ASSERT_NE(TELEMETRY_GetMaxValue(static_cast<unsigned>(v)), 0) << v;
    }
    for (int i = 0; i < 2 * n; i++) v = TELEMCFG_StepValue(v, n, -1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(TELEMCFG_StepValue(200, n, -1) <= n, true);  // a stale number is brought into range
}

}  // namespace
