// The protocol manager: looks up the model's protocol, starts and stops it,
// tracks binding and answers the queries of the screens for it.
#include "protocol/protocol.h"

#include <cstdlib>
#include <cstring>

#include "core/music.h"
#include "hal/clock.h"
#include "hal/inputs.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/proto_desc.h"
#include "protocol/xn297.h"

namespace {

ProtoHandler PROTO_Cmds;
uint8_t proto_state;
uint32_t bind_time;
bool bind_forever;  // binding until told: kept apart so no deadline can alias it
int32_t ele_start, ail_start;

constexpr uint8_t STATE_LOADED = PROTO_STATE_LOADED;
constexpr uint8_t STATE_STARTED = PROTO_STATE_STARTED;
constexpr uint8_t STATE_BINDING = PROTO_STATE_BINDING;
constexpr uint8_t STATE_BIND_DIALOG = PROTO_STATE_BIND_DIALOG;
constexpr uint8_t STATE_MODULE_DIALOG = PROTO_STATE_MODULE_DIALOG;

constexpr int STICK_MOVE_THRESHOLD = 3000;  // 15 % of the full range of 20000

bool has_handler() { return Model.protocol != PROTOCOL_NONE && PROTO_Cmds != nullptr; }

// The constants of a row (channel counts, options, telemetry) answer from its
// descriptor when the handler is not loaded because the chip is not fitted:
// the model keeps its settings, only starting the protocol is refused.
intptr_t send(ProtoCommand cmd, intptr_t otherwise) {
    if (has_handler()) return PROTO_Cmds(cmd);
    const ProtocolRow row = PROTOCOL_Row(Model.protocol);
    if (!row.cmds || !row.desc) return otherwise;
    return PROTO_ConstantAnswer(*row.desc, cmd, otherwise);
}

// The model's handler, with the module switch set to its chip; nullptr when
// the chip is not fitted.
void load_handler() {
    if (PROTOCOL_HasModule(Model.protocol)) {
        PROTO_Cmds = PROTOCOL_Row(Model.protocol).cmds;
        PROTOCOL_SetSwitch(PROTOCOL_GetModule(Model.protocol));
    } else {
        PROTO_Cmds = nullptr;
    }
}

int cap_channels(intptr_t n) {
    if (n > NUM_OUT_CHANNELS) return NUM_OUT_CHANNELS;
    if (n < 0) return 0;
    return static_cast<int>(n);
}

}  // namespace

void PROTOCOL_Reset() {
    PROTO_Cmds = nullptr;
    proto_state = 0;
    bind_time = 0;
    bind_forever = false;
    ele_start = ail_start = 0;
    PROTOCOL_RestoreHandlers();
    XN297_Init();
}

uint8_t PROTOCOL_State() { return proto_state; }
ProtoHandler PROTOCOL_Handler() { return PROTO_Cmds; }

void PROTOCOL_Load(int) {
    load_handler();
    // The telemetry kind is the row's, fitted or not: it names the values
    // that alarms, the data log and the layout refer to.
    if (PROTOCOL_GetTelemetryState() != -1) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(PROTOCOL_GetTelemetryType());
    }
}

void PROTOCOL_DeInit() {
    CLOCK_StopTimer();
    send(CMD_DEINIT, 0);
    // The binding box is screen state: it stays up until the dialog pass closes it.
    proto_state &= STATE_BIND_DIALOG;
}

void PROTOCOL_Init(uint8_t force) {
    if (!force && (proto_state & STATE_MODULE_DIALOG)) return;
    PROTOCOL_DeInit();
    PROTOCOL_Load(1);
    proto_state = static_cast<uint8_t>(STATE_LOADED | (proto_state & STATE_BIND_DIALOG));
    // A count from a damaged file must never make a protocol read past Channels.
    if (Model.num_channels > NUM_OUT_CHANNELS) Model.num_channels = NUM_OUT_CHANNELS;
    if (!force && PROTOCOL_CheckSafe()) return;
    proto_state |= STATE_STARTED;
    if (has_handler())
        PROTO_Cmds(CMD_INIT);
    else
        CLOCK_StopTimer();
}

void PROTOCOL_Bind() {
    if (!(proto_state & STATE_LOADED)) PROTOCOL_Init(0);
    if (!(proto_state & STATE_STARTED)) return;
    send(CMD_BIND, 0);
}

int PROTOCOL_AutoBindEnabled() { return static_cast<int>(send(CMD_AUTOBIND_ENABLED, 1)); }
int PROTOCOL_NumChannels() { return cap_channels(send(CMD_NUM_CHANNELS, NUM_OUT_CHANNELS)); }
int PROTOCOL_DefaultNumChannels() { return cap_channels(send(CMD_DEFAULT_NUM_CHANNELS, NUM_OUT_CHANNELS)); }
uint32_t PROTOCOL_CurrentID() { return static_cast<uint32_t>(send(CMD_CURRENT_ID, 0)); }
ProtoOptionTable PROTOCOL_GetOptions() { return PROTO_OptionsFrom(send(CMD_GET_OPTIONS, 0)); }
void PROTOCOL_SetOptions() { send(CMD_SET_OPTIONS, 0); }
int PROTOCOL_GetTelemetryState() { return static_cast<int>(send(CMD_TELEMETRY_STATE, -1)); }
int PROTOCOL_GetTelemetryType() { return static_cast<int>(send(CMD_TELEMETRY_TYPE, TELEM_DEVO)); }
void PROTOCOL_ResetTelemetry() { send(CMD_RESET_TELEMETRY, 0); }

int PROTO_NumChannels(int max) {
    int n = Model.num_channels;
    if (max > NUM_OUT_CHANNELS) max = NUM_OUT_CHANNELS;
    if (max < 0) max = 0;
    return n > max ? max : n;
}

// ---- binding -----------------------------------------------------------------

void PROTOCOL_SetBindState(uint32_t msec) {
    if (msec == 0) {
        proto_state &= static_cast<uint8_t>(~STATE_BINDING);
        return;
    }
    bind_forever = (msec == 0xFFFFFFFFu);
    bind_time = bind_forever ? 0xFFFFFFFFu : CLOCK_getms() + msec;
    proto_state |= STATE_BINDING;
    PROTOCOL_SticksMoved(1);
}

int PROTOCOL_Binding() {
    if (!(proto_state & STATE_BINDING)) return 0;
    if (bind_forever) return -1;
    const uint32_t now = CLOCK_getms();
    if (CLOCK_Reached(now, bind_time)) return 1;  // outlives its deadline until ended
    return static_cast<int>(bind_time - now);
}

int PROTOCOL_SticksMoved(int start) {
    const int32_t ele = CHAN_ReadInput(MIXER_MapChannel(2));
    const int32_t ail = CHAN_ReadInput(MIXER_MapChannel(1));
    if (start) {
        ele_start = ele;
        ail_start = ail;
        return 0;
    }
    const int64_t moved =
        std::llabs(static_cast<int64_t>(ele) - ele_start) + std::llabs(static_cast<int64_t>(ail) - ail_start);
    return moved > STICK_MOVE_THRESHOLD ? 1 : 0;
}

// ---- dialogs -------------------------------------------------------------------

namespace {
int no_dialog() { return 0; }
void no_show() {}
void no_binding(int) {}
void no_modules(const char* const*) {}
constexpr ProtocolDialogs unbound_dialogs = {no_dialog, no_show, no_binding, no_show, no_modules};
const ProtocolDialogs* dialogs = &unbound_dialogs;
}  // namespace

void PROTOCOL_SetDialogs(const ProtocolDialogs* d) { dialogs = d ? d : &unbound_dialogs; }

int PROTOCOL_WaitingForSafe() {
    return (proto_state & (STATE_LOADED | STATE_STARTED)) == STATE_LOADED ? 1 : 0;
}

void PROTOCOL_CheckDialogs() {
    if (proto_state & STATE_MODULE_DIALOG) {
        if (!dialogs->visible()) {
            proto_state &= static_cast<uint8_t>(~STATE_MODULE_DIALOG);
            PROTOCOL_Init(0);
        }
    } else if (PROTOCOL_WaitingForSafe()) {
        dialogs->show_safety();
    } else if (PROTOCOL_Binding()) {
        dialogs->show_binding((proto_state & STATE_BIND_DIALOG) ? 1 : 0);
        proto_state |= STATE_BIND_DIALOG;
    } else if (proto_state & STATE_BIND_DIALOG) {
        dialogs->close_binding();
        MUSIC_Play(MUSIC_DONE_BINDING);
        proto_state &= static_cast<uint8_t>(~STATE_BIND_DIALOG);
    }
}

// ---- the module check at start-up ----------------------------------------------

namespace {
// Four module names and the entry of the switch; kept while the dialog shows.
const char* missing_modules[NUM_MODULES];

bool module_enabled(int m) { return Transmitter.module_enable[m].port != PORT_NONE; }
}  // namespace

void PROTOCOL_InitModules() {
    for (auto& name : missing_modules) name = nullptr;
    bool missing = false;
    PROTOCOL_SetSwitch(TX_MODULE_LAST);
    const int32_t orig_protocol = Model.protocol;

    for (int m = CYRF6936; m <= NRF24L01; m++) {
        if (!module_enabled(m)) continue;
        for (int p = 1; p < PROTOCOL_COUNT; p++) {
            if (PROTOCOL_GetModule(p) != m) continue;
            // Only the handler: the telemetry kind stays the model's protocol's.
            Model.protocol = p;
            load_handler();
            if (!PROTO_Cmds) continue;
            const intptr_t answer = PROTO_Cmds(CMD_CHECK_MODULE);
            if (answer == 0) continue;  // this handler does not check: ask the next one
            if (answer < 0) {
                missing_modules[m] = MODULE_NAME[m];
                missing = true;
                if (!(Transmitter.extra_hardware & EXTRA_HW_FORCE_MODULES))
                    Transmitter.module_enable[m] = McuPin{PORT_NONE, 0};
            }
            break;
        }
    }
    if (module_enabled(MULTIMOD) && PROTOCOL_SetSwitch(TX_MODULE_LAST) == 0) {
        missing_modules[MULTIMOD] = MODULE_NAME[MULTIMOD];
        missing = true;
    }
    Model.protocol = orig_protocol;
    // The walk left the last checked handler loaded; the model's own is wanted.
    PROTOCOL_Load(1);

    if (missing) {
        proto_state |= STATE_MODULE_DIALOG;
        dialogs->show_modules(missing_modules);
    } else {
        PROTOCOL_Init(0);
    }
}
