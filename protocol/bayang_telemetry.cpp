#include "protocol/bayang_telemetry.h"

#include "model/telemetry.h"
#include "protocol/checksum.h"

namespace {
void store(int value_id, int32_t v) {
    Telemetry.value[value_id] = v;
    TELEMETRY_SetUpdated(value_id);
}
}  // namespace

bool BAYANG_ParseTelemetry(std::span<const uint8_t> a) {
    if (a.size() != BAYANG_ANSWER_SIZE) return false;
    if (a[0] != BAYANG_ANSWER_TYPE || a[14] != PROTO_Sum8(a.first(14))) return false;
    store(TELEM_DSM_FLOG_VOLT1, ((a[3] & 7) << 8) | a[4]);
    store(TELEM_DSM_FLOG_VOLT2, ((a[5] & 7) << 8) | a[6]);
    store(TELEM_DSM_FLOG_HOLDS, a[7] * 2);
    store(TELEM_DSM_FLOG_FADESL, (a[3] & 0x08) ? 100 : 0);
    // The two top bits of byte 8 say which fade counter follows; the fourth
    // code has none and goes to the unused value 0.
    static constexpr int counter_ids[4] = {TELEM_DSM_FLOG_FADESA, TELEM_DSM_FLOG_FADESB,
                                           TELEM_DSM_FLOG_FADESR, 0};
    store(counter_ids[a[8] >> 6], ((a[8] & 0x3F) << 8) | a[9]);
    return true;
}
