// Reading the protocols' option tables: names, list values and numeric ranges.
#include "core/strings.h"
#include "protocol/protocol.h"

namespace {

// The value strings of the option whose name sits at table[i]; returns the
// index of the next option's name.
int skip_values(ProtoOptionTable table, int i, int* count) {
    // Steps over the name at table[i], then counts strings up to the null that closes the option.
    // For a name at 0 with four values at 1-4, the null is at 5, count is 4 and 6 is returned.
    int n = 0;
    for (i++; table[i]; i++) n++;
    if (count) *count = n;
    return i + 1;
}

}  // namespace

// A null where a name is due ends the table, which is why a table closes with two nulls in a row.
int PROTOCOL_OptionCount(ProtoOptionTable table) {
    if (!table) return 0;
    int n = 0;
    for (int i = 0; table[i] && n < NUM_PROTO_OPTS; n++) i = skip_values(table, i, nullptr);
    return n;
}

bool PROTOCOL_OptionInfo(ProtoOptionTable table, int idx, ProtoOptionInfo* info) {
    if (!table || idx < 0 || idx >= PROTOCOL_OptionCount(table)) return false;
    int i = 0;
    for (int k = 0; k < idx; k++) i = skip_values(table, i, nullptr);
    int n = 0;
    skip_values(table, i, &n);
    ProtoOptionInfo o{};
    o.name = table[i];
    o.values = table + i + 1;
    o.count = n;
    const int32_t a = n > 0 ? exact_atoi(o.values[0]) : 0;
    const int32_t b = n > 1 ? exact_atoi(o.values[1]) : 0;
    const int32_t c = n > 2 ? exact_atoi(o.values[2]) : 0;
    // Numeric means two values that are not both 0, optionally with a nonzero third; anything else
    // is a list.
    o.numeric = (a || b) && (n == 2 || (n == 3 && c));
    o.step = o.fast_step = 1;
    if (o.numeric) {
        o.min = a;
        o.max = b;
        if (n == 3) {
            // The low half is the step, the high half the fast step: 6553610 = 100 * 65536 + 10
            // gives 10 and 100.
            const uint32_t packed = static_cast<uint32_t>(c);
            o.step = static_cast<int32_t>(packed & 0xFFFF);
            o.fast_step = static_cast<int32_t>(packed >> 16);
            if (o.step == 0) o.step = 1;
            if (o.fast_step == 0) o.fast_step = o.step;
        }
    } else {
        o.min = 0;
        o.max = n > 0 ? n - 1 : 0;
    }
    if (info) *info = o;
    return true;
}

int16_t PROTOCOL_ClampOption(ProtoOptionTable table, int idx, int32_t value) {
    ProtoOptionInfo o;
    if (PROTOCOL_OptionInfo(table, idx, &o)) {
        // The range may be declared high to low, so the bounds are sorted first.
        const int32_t lo = o.min < o.max ? o.min : o.max;
        const int32_t hi = o.min < o.max ? o.max : o.min;
        if (value < lo) value = lo;
        if (value > hi) value = hi;
    }
    if (value < INT16_MIN) value = INT16_MIN;
    if (value > INT16_MAX) value = INT16_MAX;
    return static_cast<int16_t>(value);
}
