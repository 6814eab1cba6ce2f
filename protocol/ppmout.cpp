// PPM output. The pulse hardware produces the frame; the callback only
// refreshes the widths from the channels.
#include "protocol/ppmout.h"

#include "core/target.h"
#include "protocol/channel_scale.h"
#include "protocol/protocol.h"

namespace {

volatile uint16_t pulses[NUM_OUT_CHANNELS + 1];
uint8_t num_channels;

constexpr const char* ppm_opts[] = {
    "Center PW", "1000",       "1800",  "3276810",  nullptr,    "Delta PW", "100",
    "700",       "3276810",    nullptr, "Notch PW", "100",      "500",      "3276810",
    nullptr,     "Frame Size", "10000", "30000",    "32768100", nullptr,    nullptr,
};
constexpr int16_t ppm_defaults[] = {1100, 400, 400, 22500};
constexpr int PPM_OPTS = 4;

// Repairs unset options and brings values read from a file into their ranges,
// so the channel count never divides by zero or exceeds the pulse table.
void fix_options() {
    if (Model.protocol_opts[PPM_CENTER_PW] == 0)
        for (int i = 0; i < PPM_OPTS; i++) Model.protocol_opts[i] = ppm_defaults[i];
    for (int i = 0; i < PPM_OPTS; i++)
        Model.protocol_opts[i] = PROTOCOL_ClampOption(ppm_opts, i, Model.protocol_opts[i]);
}

int max_channels() {
    if (Model.protocol_opts[PPM_CENTER_PW] == 0) return 10;
    int32_t opt[PPM_OPTS];
    for (int i = 0; i < PPM_OPTS; i++) opt[i] = PROTOCOL_ClampOption(ppm_opts, i, Model.protocol_opts[i]);
    const int32_t n = (opt[PPM_FRAME_SIZE] - opt[PPM_NOTCH_PW]) /
                      (opt[PPM_CENTER_PW] + opt[PPM_DELTA_PW] + opt[PPM_NOTCH_PW]);
    return n > NUM_OUT_CHANNELS ? NUM_OUT_CHANNELS : static_cast<int>(n);
}

uint16_t ppmout_cb() {
    const int32_t center = Model.protocol_opts[PPM_CENTER_PW];
    const int32_t delta = Model.protocol_opts[PPM_DELTA_PW];
    for (int i = 0; i < num_channels; i++)
        pulses[i] =
            static_cast<uint16_t>(PROTO_Clamp(PROTO_ScaleChannel(Channels[i], center, delta), 0, UINT16_MAX));
    pulses[num_channels] = 0;
    PPM_Enable(static_cast<unsigned>(Model.protocol_opts[PPM_NOTCH_PW]), pulses, num_channels, 0);
    return 3000;
}

void initialize() {
    CLOCK_StopTimer();
    if (Model.ppm_in_setup >> 6) return;  // the port is busy as trainer input
    PWM_Initialize();
    fix_options();
    num_channels = static_cast<uint8_t>(PROTO_NumChannels(max_channels()));
    for (auto& p : pulses) p = 0;
    CLOCK_StartTimer(1000, ppmout_cb);
}

}  // namespace

const volatile uint16_t* PPMOUT_Pulses() { return pulses; }

intptr_t PPMOUT_Cmds(ProtoCommand cmd) {
    switch (cmd) {
        case CMD_INIT:
        case CMD_BIND: initialize(); return 0;
        case CMD_DEINIT: PWM_Stop(); return 0;
        case CMD_AUTOBIND_ENABLED: return 1;
        case CMD_NUM_CHANNELS: return max_channels();
        case CMD_DEFAULT_NUM_CHANNELS: return 6;
        case CMD_CURRENT_ID: return 0;
        case CMD_GET_OPTIONS: fix_options(); return PROTO_OptionsResult(ppm_opts);
        case CMD_TELEMETRY_STATE: return -1;
        default: return 0;
    }
}
