/*
 * Turns raw answer bytes into telemetry values, checking the answer's length before each read.
 * During log set-up, table items are matched by type, group and name against a short list. Block
 * data and link-quality answers are recognised by their leading bytes, and their values are stored
 * and marked as updated.
 */
#include "protocol/cflie_telemetry.h"

#include <cstring>

#include "model/telemetry.h"

namespace {
struct Sought {
    uint8_t type;
    const char* group;
    const char* name;
    CflieLogVar var;
};
constexpr Sought sought[] = {
    {2, "pm", "vbatMV", CflieLogVar::Vbat},
    {2, "pm", "extVbatMV", CflieLogVar::ExtVbat},
    {1, "radio", "rssi", CflieLogVar::Rssi},
};

// The zero-terminated text starting at `at`, or an empty span when it runs
// past the end.
std::span<const uint8_t> text_at(std::span<const uint8_t> a, size_t at) {
    for (size_t i = at; i < a.size(); i++)
        if (a[i] == 0) return a.subspan(at, i - at + 1);
    // Only a missing terminator gives an empty span; a text of no letters still has size 1 for its
    // zero.
    return {};
}

bool same(std::span<const uint8_t> t, const char* s) {
    return !t.empty() && t.size() == std::strlen(s) + 1 && std::memcmp(t.data(), s, t.size()) == 0;
}

void set(int telem, int32_t v) {
    Telemetry.value[telem] = v;
    TELEMETRY_SetUpdated(telem);
}
uint16_t le16(std::span<const uint8_t> a, size_t at) { return static_cast<uint16_t>(a[at] | a[at + 1] << 8); }
}  // namespace

bool CFLIE_IsEmptyLink(std::span<const uint8_t> a) { return !a.empty() && (a[0] == 0xF3 || a[0] == 0xF7); }

CflieLogVar CFLIE_TocItem(std::span<const uint8_t> a) {
    if (a.size() < 5) return CflieLogVar::None;
    const auto group = text_at(a, 4);
    if (group.empty()) return CflieLogVar::None;
    // The group's size counts its zero, so after "pm" the name starts at 4 + 3 = 7.
    const auto name = text_at(a, 4 + group.size());
    if (name.empty()) return CflieLogVar::None;
    for (const Sought& s : sought)
        if (a[3] == s.type && same(group, s.group) && same(name, s.name)) return s.var;
    return CflieLogVar::None;
}

void CFLIE_LogTelemetry(std::span<const uint8_t> a) {
    if (a.size() <= 4 || a[0] != 0x52 || a[1] != 0x01) return;
    // Length is tested per field, so a 7-byte answer updates just this one. 3700 mV is stored as
    // 370.
    if (a.size() >= 7) set(TELEM_DSM_FLOG_VOLT2, le16(a, 5) / 10);
    if (a.size() >= 9) set(TELEM_DSM_FLOG_VOLT1, le16(a, 7) / 10);
    if (a.size() >= 10) set(TELEM_DSM_FLOG_FADESA, a[9]);
}

void CFLIE_AckTelemetry(std::span<const uint8_t> a) {
    if (!CFLIE_IsEmptyLink(a) || a.size() <= 2 || a[1] != 1) return;
    set(TELEM_DSM_FLOG_FADESA, a[2]);
    if (a.size() > 7 && a[3] == 2) {
        // Built unsigned, as byte 7 may set the top bit; a tenth of the value then fits int32_t.
        const uint32_t v = static_cast<uint32_t>(a[4]) | static_cast<uint32_t>(a[5]) << 8 |
                           static_cast<uint32_t>(a[6]) << 16 | static_cast<uint32_t>(a[7]) << 24;
        set(TELEM_DSM_FLOG_VOLT2, static_cast<int32_t>(v / 10));
    }
}
