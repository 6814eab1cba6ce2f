// The start most protocol fixtures make: a clean transmitter with a model of
// `num_channels` channels, all centred, on `protocol` with `fixed_id`, the
// protocol started through its handler.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "protocol/interface.h"
#include "tests/protocol/harness.h"

// `format` >= 0 goes to the first protocol option (the format list) first.
inline void StartModel(ProtocolHarness& h, ProtoHandler cmds, int protocol, int32_t fixed_id,
                       int num_channels, ProtoCommand cmd = CMD_INIT, int format = -1) {
    h.Reset(0, num_channels);
    Model.protocol = protocol;
    Model.fixed_id = fixed_id;
    if (format >= 0) Model.protocol_opts[0] = static_cast<int16_t>(format);
    for (auto& c : Channels) c = 0;
    cmds(cmd);
}
