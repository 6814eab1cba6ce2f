// PPM output. The pulse hardware produces the frame; the callback only
// refreshes the widths from the channels.
#include "protocol/ppmout.h"

#include "hal/clock.h"
#include "hal/peripherals.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"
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

// Binding means nothing to a wired output.
void initialize(bool) {
    CLOCK_StopTimer();
    if (PPMIN_Mode(Model.ppm_in_setup) != PPM_IN_OFF) return;  // the port is busy as trainer input
    PWM_Initialize();
    fix_options();
    num_channels = static_cast<uint8_t>(PROTO_NumChannels(max_channels()));
    for (auto& p : pulses) p = 0;
    CLOCK_StartTimer(1000, ppmout_cb);
}

}  // namespace

const volatile uint16_t* PPMOUT_Pulses() { return pulses; }

constexpr ProtoDesc PPMOUT_Desc = {
    .max_channels = NUM_OUT_CHANNELS,
    .default_channels = 6,
    .options = ppm_opts,
    .autobind = ProtoRule::Always,
    .deinit = ProtoDeinit::StopOnlyZero,
    .start = initialize,
    .num_channels = max_channels,
    .repair_options = fix_options,
    .halt = PWM_Stop,
};

intptr_t PPMOUT_Cmds(ProtoCommand cmd) { return PROTO_Command(PPMOUT_Desc, cmd); }
