// The handler descriptor: what sets one protocol's command handler apart from
// another's is mostly constants (channel counts, when it binds by itself, what
// identifier it shows, its option table, its telemetry, which chip it resets).
// A protocol states them once in a ProtoDesc; PROTO_Command answers every
// common command from it, so a module's own `*_Cmds` keeps only what is its own
// (usually nothing but the start). The protocol table holds each row's
// descriptor, so the manager can read a protocol's options and channel counts
// even when its chip is not fitted.
#pragma once

#include <cstdint>

#include "protocol/interface.h"

// A condition on one protocol option: Model.protocol_opts[option] == value.
struct ProtoOptionIs {
    int8_t option = -1;  // -1: no condition
    int16_t value = 0;
};

enum class ProtoRule : uint8_t {
    Never,        // no
    Always,       // yes
    NoFixedId,    // yes when Model.fixed_id is 0
    OptionIs,     // yes when the option rule holds
    OptionIsNot,  // yes unless the option rule holds
};

enum class ProtoIdKind : uint8_t { None, Fixed, Own };

// Which chip CMD_DEINIT and CMD_CHECK_MODULE reset (none: PPM, USB).
enum class ProtoChip : uint8_t { None, Cyrf6936, A7105, Cc2500, Nrf24l01 };

// What CMD_DEINIT does besides answering.
enum class ProtoDeinit : uint8_t {
    StopAndReset,  // stop the timer, reset the chip, answer the result
    ResetOnly,     // leave the timer running, reset the chip, answer the result
    StopOnlyZero,  // stop the timer, answer 0
    NothingZero,   // leave the timer and the chip alone, answer 0
};

struct ProtoDesc {
    uint8_t max_channels = 0;            // CMD_NUM_CHANNELS
    uint8_t default_channels = 0;        // CMD_DEFAULT_NUM_CHANNELS
    ProtoOptionTable options = nullptr;  // CMD_GET_OPTIONS, nullptr for none

    ProtoRule autobind = ProtoRule::Never;  // CMD_AUTOBIND_ENABLED
    ProtoOptionIs autobind_option = {};
    ProtoRule init_binds = ProtoRule::Never;  // does CMD_INIT start with binding?
    ProtoOptionIs init_bind_option = {};

    ProtoRule telemetry =
        ProtoRule::Never;  // Never: -1; else CMD_TELEMETRY_STATE 1 when it holds, 0 otherwise
    ProtoOptionIs telemetry_option = {};
    uint8_t telemetry_kind = 0;  // CMD_TELEMETRY_TYPE (TELEM_FRSKY, TELEM_DEVO, TELEM_DSM)

    ProtoIdKind id = ProtoIdKind::None;  // CMD_CURRENT_ID: 0, Model.fixed_id or own_id()
    ProtoChip chip = ProtoChip::None;
    ProtoDeinit deinit = ProtoDeinit::StopAndReset;
    bool check_answers_zero = false;  // CMD_CHECK_MODULE answers 0 (this handler does not check)

    // The start: CMD_INIT calls it with the init_binds rule, CMD_BIND with true.
    void (*start)(bool bind) = nullptr;
    uint32_t (*own_id)() = nullptr;      // ProtoIdKind::Own
    int (*num_channels)() = nullptr;     // replaces max_channels when it depends on state
    void (*repair_options)() = nullptr;  // before the option table is answered
    void (*halt)() = nullptr;            // extra work of CMD_DEINIT (PPM, USB)
};

// List option `option` of the model as an index 0..count-1; a value outside
// the list (a test, a damaged file) reads as the first entry.
inline int PROTO_ListOption(int option, int count) {
    const int v = option >= 0 && option < NUM_PROTO_OPTS ? Model.protocol_opts[option] : 0;
    return v >= 0 && v < count ? v : 0;
}

// Whether rule `r` holds for the model in use.
bool PROTO_RuleHolds(ProtoRule r, ProtoOptionIs opt);
// Resets the descriptor's chip (the timer is the caller's): 1 when it
// answered, -1 when it did not, 0 without a chip.
int PROTO_ResetChip(ProtoChip chip);
// The common answer of a handler described by `d` to `cmd`.
intptr_t PROTO_Command(const ProtoDesc& d, ProtoCommand cmd);
// The answer `d` gives while its handler is not loaded (its chip not
// fitted): the constants (channel counts, options, telemetry) as
// PROTO_Command has them; `otherwise` for every command that acts.
intptr_t PROTO_ConstantAnswer(const ProtoDesc& d, ProtoCommand cmd, intptr_t otherwise);
