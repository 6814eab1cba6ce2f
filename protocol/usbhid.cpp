// USB joystick: channels 1-8 as axes, channels 9-12 as buttons.
#include "protocol/usbhid.h"

#include "hal/clock.h"
#include "hal/peripherals.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"
#include "protocol/protocol.h"

volatile uint8_t PrevXferComplete;

namespace {

constexpr int AXES = 8;
constexpr int BUTTONS = 4;
constexpr int MAX_CHANNELS = AXES + BUTTONS;

int8_t packet[USBHID_REPORT_LEN];
uint8_t num_channels;

// Dividing by 100 and clamping keeps each axis within int8_t: 15000 / 100 = 150 goes out as 127.
// Axes beyond num_channels report 0.
void build_report() {
    for (int i = 0; i < AXES; i++)
        packet[i] =
            i < num_channels ? static_cast<int8_t>(PROTO_Clamp(Channels[i] / 100, -127, 127)) : int8_t{0};
    // Channel 9 + i sets bit i. The integer division makes values of 1 to 99 count as released: 99
    // / 100 is 0, while 100 / 100 presses.
    uint8_t buttons = 0;
    for (int i = 0; i < BUTTONS; i++)
        if (num_channels > AXES + i && Channels[AXES + i] / 100 > 0) buttons |= 1u << i;
    packet[AXES] = static_cast<int8_t>(buttons);
}

uint16_t usbhid_cb() {
    if (PrevXferComplete) {
        build_report();
        HID_Write(packet, USBHID_REPORT_LEN);
    }
    // A transfer still under way skips this round; the next free one builds from the channel
    // values of that moment.
    return 50000;
}

// Binding means nothing to a wired output.
void initialize(bool) {
    // Stopped first, so usbhid_cb cannot run on a half-reset report or channel count.
    CLOCK_StopTimer();
    num_channels = static_cast<uint8_t>(PROTO_NumChannels(MAX_CHANNELS));
    for (auto& b : packet) b = 0;
    PrevXferComplete = 1;
    HID_Enable();
    CLOCK_StartTimer(1000, usbhid_cb);
}

}  // namespace

const int8_t* USBHID_Report() { return packet; }

constexpr ProtoDesc USBHID_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 6,
    .autobind = ProtoRule::Always,
    .deinit = ProtoDeinit::StopOnlyZero,
    .start = initialize,
    .halt = HID_Disable,
};

intptr_t USBHID_Cmds(ProtoCommand cmd) { return PROTO_Command(USBHID_Desc, cmd); }
