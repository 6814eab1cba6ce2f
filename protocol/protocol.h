// The protocol manager: the one interface through which start-up, the model
// screens, the dialogs and the telemetry code reach whatever protocol runs.
#pragma once

#include <cstdint>

#include "protocol/interface.h"

// Display names of the 59 protocols, by protocol number.
extern const std::array<const char*, PROTOCOL_COUNT> ProtocolNames;

// The dialogs the manager raises; app/ binds the pages. Left unbound nothing
// is shown and no dialog is ever open.
struct ProtocolDialogs {
    int (*visible)();  // 1 while a dialog is open
    void (*show_safety)();
    void (*show_binding)(int update);
    void (*close_binding)();
    void (*show_modules)(const char* const* missing);  // NUM_MODULES names or nullptr
};
void PROTOCOL_SetDialogs(const ProtocolDialogs* dialogs);  // nullptr: unbound

// Start-up module check, then start the model's protocol.
void PROTOCOL_InitModules();
// Drives the safety, binding and module dialogs; every event-loop pass.
void PROTOCOL_CheckDialogs();

void PROTOCOL_Load(int ignored);
// void PROTOCOL_Init(uint8_t force);  (interface.h)
void PROTOCOL_DeInit();
void PROTOCOL_Bind();

int PROTOCOL_AutoBindEnabled();
int PROTOCOL_NumChannels();
int PROTOCOL_DefaultNumChannels();
uint32_t PROTOCOL_CurrentID();
ProtoOptionTable PROTOCOL_GetOptions();
void PROTOCOL_SetOptions();
// int PROTOCOL_GetTelemetryState();  (interface.h)
int PROTOCOL_GetTelemetryType();
void PROTOCOL_ResetTelemetry();

// 1 while the protocol is loaded but held by the safety check.
int PROTOCOL_WaitingForSafe();
// Bit i set for every safety entry i that is not in its safe position.
uint64_t PROTOCOL_CheckSafe();
// Channel slot (22 + position) of `input` in the protocol's channel map, else `def`.
int PROTOCOL_MapChannel(int input, int def);

// The manager's state flags (proto_state).
enum : uint8_t {
    PROTO_STATE_LOADED = 0x01,
    PROTO_STATE_STARTED = 0x02,
    PROTO_STATE_BINDING = 0x04,
    PROTO_STATE_BIND_DIALOG = 0x08,
    PROTO_STATE_MODULE_DIALOG = 0x10,
};
uint8_t PROTOCOL_State();
// The handler looked up by the last PROTOCOL_Load (nullptr for none).
ProtoHandler PROTOCOL_Handler();
// Back to power-on for the protocol subsystem (start-up and tests): no
// protocol loaded, started or binding, the built-in handlers in every row,
// the XN297 emulation at its start values. Does not touch the timer.
void PROTOCOL_Reset();
// Puts another handler into row `protocol` (1..58) and answers the previous
// one; for tests that stand in for a protocol. RestoreHandlers undoes all.
ProtoHandler PROTOCOL_SetHandler(int protocol, ProtoHandler cmds);
void PROTOCOL_RestoreHandlers();

// ---- option tables (model screen and protocols) -----------------------------
struct ProtoOptionInfo {
    const char* name;
    ProtoOptionTable values;  // the value strings
    int count;                // number of value strings
    bool numeric;             // else a list: stored value = index
    int32_t min, max;         // numeric range, or 0 .. count - 1 for a list
    int32_t step, fast_step;  // numeric steps (1, 1 for a list)
};
// Number of options in `table` (at most NUM_PROTO_OPTS are used).
int PROTOCOL_OptionCount(ProtoOptionTable table);
// Option `idx` of `table`; false when there is none.
bool PROTOCOL_OptionInfo(ProtoOptionTable table, int idx, ProtoOptionInfo* info);
// `value` limited to the declared range of option `idx` (values read from a
// file may lie outside it).
int16_t PROTOCOL_ClampOption(ProtoOptionTable table, int idx, int32_t value);
