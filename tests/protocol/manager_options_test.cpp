// Reading option tables: lists, numeric ranges with packed steps, the limit of
// eight options, and clamping stored values into their ranges.
#include <ostream>

#include "tests/protocol/manager_fixture.h"

using namespace manager_test;

namespace {

// Each option is a name and its value strings, closed by its own nullptr; one more nullptr ends
// the table. A numeric row gives min, max and an optional packed step, with the fast step in the
// upper 16 bits and the step in the lower 16: 3276810 = 50 * 65536 + 10. Row 6 has nothing in the
// upper half, so its fast step falls back to the step, 5.
constexpr const char* table[] = {
    "Telemetry", "On",    "X350",  "Off",      nullptr,  // 0 list
    "Center PW", "1000",  "1800",  "3276810",  nullptr,  // 1 numeric 10 / 50
    "Frame",     "10000", "30000", "32768100", nullptr,  // 2 numeric 100 / 500
    "AD2GAIN",   "0",     "2000",  "655361",   nullptr,  // 3 numeric 1 / 10
    "Freq",      "-127",  "127",   nullptr,              // 4 numeric, no steps
    "Switch",    "Off",   "On",    nullptr,              // 5 list
    "Servo Hz",  "50",    "400",   "5",        nullptr,  // 6 numeric 5 / 5
    "Odd",       "0",     "1",     "0",        nullptr,  // 7 list: third value 0
    "Ninth",     "a",     "b",     nullptr,              // never shown
    nullptr,
};

// For a list, min and max are indexes of its strings, 0 to count - 1. The count takes in every
// string after the name, so the step string of a numeric row counts too: 3 with steps, 2 for
// "Freq" without.
struct OptCase {
    int idx;
    const char* name;
    bool numeric;
    int32_t min, max, step, fast;
    int count;
};
void PrintTo(const OptCase& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<OptCase> {};

TEST_P(Options, Decoded) {
    const OptCase& c = GetParam();
    ProtoOptionInfo o;
    // Stop here on failure, since the checks below read o.
    ASSERT_TRUE(PROTOCOL_OptionInfo(table, c.idx, &o));
    EXPECT_STREQ(o.name, c.name);
    EXPECT_EQ(o.numeric, c.numeric);
    EXPECT_EQ(o.min, c.min);
    EXPECT_EQ(o.max, c.max);
    EXPECT_EQ(o.step, c.step);
    EXPECT_EQ(o.fast_step, c.fast);
    EXPECT_EQ(o.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Table, Options,
                         ::testing::Values(OptCase{0, "Telemetry", false, 0, 2, 1, 1, 3},
                                           OptCase{1, "Center PW", true, 1000, 1800, 10, 50, 3},
                                           OptCase{2, "Frame", true, 10000, 30000, 100, 500, 3},
                                           OptCase{3, "AD2GAIN", true, 0, 2000, 1, 10, 3},
                                           OptCase{4, "Freq", true, -127, 127, 1, 1, 2},
                                           OptCase{5, "Switch", false, 0, 1, 1, 1, 2},
                                           OptCase{6, "Servo Hz", true, 50, 400, 5, 5, 3},
                                           OptCase{7, "Odd", false, 0, 2, 1, 1, 3}));

TEST(OptionTable, AtMostEightOptions) {
    EXPECT_EQ(PROTOCOL_OptionCount(table), 8);
    // Index 8 is the "Ninth" row: present in the table, yet refused by the limit. The refusing
    // calls take a null result pointer.
    EXPECT_FALSE(PROTOCOL_OptionInfo(table, 8, nullptr));
    EXPECT_FALSE(PROTOCOL_OptionInfo(table, -1, nullptr));
    EXPECT_EQ(PROTOCOL_OptionCount(nullptr), 0);
    constexpr const char* empty[] = {nullptr};
    EXPECT_EQ(PROTOCOL_OptionCount(empty), 0);
    EXPECT_FALSE(PROTOCOL_OptionInfo(empty, 0, nullptr));
}

// A list clamps to its indexes, so 5 in the three-entry "Telemetry" becomes 2. Index 8 has no
// declared range, which leaves just the limits of a signed 16-bit value: 100000 becomes 32767.
TEST(OptionTable, ClampIntoDeclaredRange) {
    const struct {
        int idx;
        int32_t in, out;
    } cases[] = {{0, 5, 2},          {0, -1, 0},          {0, 1, 1},         {1, 0, 1000},
                 {1, 1500, 1500},    {1, 9999, 1800},     {2, 32767, 30000}, {4, -32768, -127},
                 {8, 100000, 32767}, {8, -100000, -32768}};
    for (auto c : cases) EXPECT_EQ(PROTOCOL_ClampOption(table, c.idx, c.in), c.out) << c.idx << " " << c.in;
}

TEST_F(Manager, ShippedOptionTableOfPpm) {
    Model.protocol = PROTOCOL_PPM;
    // The options come from the loaded protocol, so the model's protocol is set first and then
    // loaded.
    PROTOCOL_Load(1);
    ProtoOptionTable t = PROTOCOL_GetOptions();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(PROTOCOL_OptionCount(t), 4);
    ProtoOptionInfo o;
    ASSERT_TRUE(PROTOCOL_OptionInfo(t, 3, &o));
    EXPECT_STREQ(o.name, "Frame Size");
    EXPECT_TRUE(o.numeric);
    EXPECT_EQ(o.step, 100);
    EXPECT_EQ(o.fast_step, 500);
}

}  // namespace
