/*
 * Answers a protocol's commands from its descriptor: plain fields are returned as they are, rules
 * are tested against the current Model, and optional hooks are called when set. Deinit and the
 * module check both end in PROTO_ResetChip, while PROTO_ConstantAnswer forwards just the commands
 * that need no chip.
 */
#include "protocol/proto_desc.h"

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/nrf24l01.h"

bool PROTO_RuleHolds(ProtoRule r, ProtoOptionIs opt) {
    // The range test comes first, so option -1 never indexes the array; OptionIs then fails and
    // OptionIsNot holds.
    const bool option_is =
        opt.option >= 0 && opt.option < NUM_PROTO_OPTS && Model.protocol_opts[opt.option] == opt.value;
    switch (r) {
        case ProtoRule::Never: return false;
        case ProtoRule::Always: return true;
        case ProtoRule::NoFixedId: return Model.fixed_id == 0;
        case ProtoRule::OptionIs: return option_is;
        case ProtoRule::OptionIsNot: return !option_is;
    }
    return false;
}

int PROTO_ResetChip(ProtoChip chip) {
    bool ok;
    switch (chip) {
        case ProtoChip::Cyrf6936: ok = CYRF_Reset(); break;
        case ProtoChip::A7105: ok = A7105_Reset(); break;
        case ProtoChip::Cc2500: ok = CC2500_Reset(); break;
        case ProtoChip::Nrf24l01: ok = NRF24L01_Reset(); break;
        default: return 0;
    }
    return ok ? 1 : -1;
}

namespace {
intptr_t deinit(const ProtoDesc& d) {
    switch (d.deinit) {
        // Skips the halt hook as well as the timer stop.
        case ProtoDeinit::ResetOnly: return PROTO_ResetChip(d.chip);
        case ProtoDeinit::StopOnlyZero:
            CLOCK_StopTimer();
            if (d.halt) d.halt();
            return 0;
        case ProtoDeinit::NothingZero: return 0;
        case ProtoDeinit::StopAndReset: break;
    }
    // The timer stops first, so no protocol callback is started while halt and the reset run.
    CLOCK_StopTimer();
    if (d.halt) d.halt();
    return PROTO_ResetChip(d.chip);
}
}  // namespace

intptr_t PROTO_Command(const ProtoDesc& d, ProtoCommand cmd) {
    switch (cmd) {
        case CMD_INIT:
            if (d.start) d.start(PROTO_RuleHolds(d.init_binds, d.init_bind_option));
            return 0;
        case CMD_BIND:
            if (d.start) d.start(true);
            return 0;
        case CMD_DEINIT: return deinit(d);
        case CMD_CHECK_MODULE: {
            // The reset disturbs a running protocol, so its timer must not fire into it.
            CLOCK_StopTimer();
            const int r = PROTO_ResetChip(d.chip);
            // The reset has been done either way; only the answer is replaced.
            return d.check_answers_zero ? 0 : r;
        }
        case CMD_AUTOBIND_ENABLED: return PROTO_RuleHolds(d.autobind, d.autobind_option) ? 1 : 0;
        // The hook wins over the constant. PPM's defaults give (22500 - 400) / (1100 + 400 + 400)
        // = 11, capped at NUM_OUT_CHANNELS.
        case CMD_NUM_CHANNELS: return d.num_channels ? d.num_channels() : d.max_channels;
        case CMD_DEFAULT_NUM_CHANNELS: return d.default_channels;
        case CMD_CURRENT_ID:
            switch (d.id) {
                // Going through uint32_t keeps an identifier with its top bit set from turning
                // negative in a 64-bit intptr_t.
                case ProtoIdKind::Fixed: return static_cast<uint32_t>(Model.fixed_id);
                case ProtoIdKind::Own: return d.own_id ? d.own_id() : 0;
                case ProtoIdKind::None: return 0;
            }
            return 0;
        case CMD_GET_OPTIONS:
            // May write to the Model: PPM replaces unset options and clamps the rest here.
            if (d.repair_options) d.repair_options();
            return PROTO_OptionsResult(d.options);
        case CMD_TELEMETRY_STATE:
            // -1 means the protocol has no telemetry, as opposed to 0 for telemetry that is
            // switched off.
            if (d.telemetry == ProtoRule::Never) return -1;
            return PROTO_RuleHolds(d.telemetry, d.telemetry_option) ? 1 : 0;
        case CMD_TELEMETRY_TYPE: return d.telemetry_kind;
        default: return 0;
    }
}

intptr_t PROTO_ConstantAnswer(const ProtoDesc& d, ProtoCommand cmd, intptr_t otherwise) {
    switch (cmd) {
        case CMD_NUM_CHANNELS:
        case CMD_DEFAULT_NUM_CHANNELS:
        // Still runs repair_options, so that hook, like num_channels, must work without the chip.
        case CMD_GET_OPTIONS:
        case CMD_TELEMETRY_STATE:
        case CMD_TELEMETRY_TYPE: return PROTO_Command(d, cmd);
        default: return otherwise;
    }
}
