// What the model floor asks of the floors above it: the protocol that runs
// and the alarm dialog. app/ binds the protocol manager and the pages; left
// unbound, no protocol runs (no telemetry, no safety hold, no channel map).
#pragma once

#include <cstdint>

struct ModelHooks {
    int (*waiting_for_safe)();  // 1 while the protocol is held by the safety check
    int (*telemetry_state)();   // -1 unsupported, 0 off, 1 on
    void (*reset_telemetry)();  // the user reset the telemetry values
    // The channel order map of protocol `protocol` (PROTO_MAP_LEN inputs), or nullptr.
    const uint8_t* (*channel_map)(int protocol);
    void (*show_telemetry_alarm)();
};
void MODEL_SetHooks(const ModelHooks* hooks);  // nullptr: unbound
const ModelHooks& MODEL_Hooks();
