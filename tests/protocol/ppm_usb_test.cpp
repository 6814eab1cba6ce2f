// PPM pulse widths and the USB joystick report, run on the virtual clock.
#include "protocol/ppmout.h"
#include "protocol/usbhid.h"
#include "tests/protocol/manager_fixture.h"

using namespace manager_test;

namespace {

// Options have to be in the model before Start, because PROTOCOL_Init already works with them;
// pulses can be read once RunFirstCall has let the first callback fill the table.
class Ppm : public Manager {
protected:
    void Start(int num_channels) {
        Model.protocol = PROTOCOL_PPM;
        Model.num_channels = static_cast<uint8_t>(num_channels);
        PROTOCOL_Init(1);
    }
    // The first call comes 1000 (ms here) after the start, then every 3000.
    void RunFirstCall() { HEADLESS_Advance(1200); }
    // Writes the model directly with no range check, so a test can plant values outside the limits
    // and see what the protocol makes of them.
    static void SetOpts(int16_t c, int16_t d, int16_t n, int16_t f) {
        Model.protocol_opts[PPM_CENTER_PW] = c;
        Model.protocol_opts[PPM_DELTA_PW] = d;
        Model.protocol_opts[PPM_NOTCH_PW] = n;
        Model.protocol_opts[PPM_FRAME_SIZE] = f;
    }
};

// A pulse is centre + value * delta / 10000, with the defaults 1100 and 400: 10000 gives 1500,
// 15000 gives 1700, and 5001 gives 1100 + 200 because the fraction is dropped. The 0 after the
// sixth pulse ends the list, although the seventh channel is set.
TEST_F(Ppm, DefaultPulseWidths) {
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 0;
    Channels[3] = 15000;
    Channels[4] = 5001;
    Channels[5] = -1;
    Channels[6] = 10000;  // beyond the model's 6 channels
    Start(6);
    EXPECT_EQ(Model.protocol_opts[PPM_CENTER_PW], 1100);
    EXPECT_EQ(Model.protocol_opts[PPM_FRAME_SIZE], 22500);
    RunFirstCall();
    const volatile uint16_t* p = PPMOUT_Pulses();
    const uint16_t expect[] = {1500, 700, 1100, 1700, 1300, 1100, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(p[i], expect[i]) << i;

    // The pointer from the first call is still used here, so the table must be refilled in place:
    // 1100 + 2500 * 400 / 10000 = 1200.
    Channels[0] = 2500;
    HEADLESS_Advance(3000);
    EXPECT_EQ(p[0], 1200);
}

// The count is how often centre + delta + notch, the longest a channel can take, fits in the
// frame. 1800 + 700 + 500 = 3000 fits three times in 10000. In the last case the lone zero frame
// size is raised to the minimum of 10000, not taken as unset, and 1500 + 700 + 100 = 2300 fits
// four times.
TEST_F(Ppm, ChannelCountFromTheFrame) {
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    const struct {
        int16_t c, d, n, f;
        int count;
    } cases[] = {
        {0, 0, 0, 0, 10},              // unset
        {1100, 400, 400, 22500, 11},   // the defaults
        {1000, 100, 100, 30000, 16},   // 24 fit; the table holds 16
        {-1000, 500, 500, 22500, 11},  // from a damaged file: the sum would be 0
        {1800, 700, 500, 10000, 3},
        {1500, 32767, -32768, 0, 4},  // clamped to 1500, 700, 100, 10000
    };
    for (auto c : cases) {
        SetOpts(c.c, c.d, c.n, c.f);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.count) << c.c << " " << c.d << " " << c.n << " " << c.f;
    }
}

TEST_F(Ppm, OptionsAreRepairedWhenFetched) {
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    ASSERT_NE(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(Model.protocol_opts[0], 1100);
    EXPECT_EQ(Model.protocol_opts[1], 400);
    EXPECT_EQ(Model.protocol_opts[2], 400);
    EXPECT_EQ(Model.protocol_opts[3], 22500);
    // Values out of range move to the nearest limit and are written back to the model; they do not
    // fall back to the defaults, which replaced the all-zero options above.
    SetOpts(5000, -3, 400, 22500);
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.protocol_opts[0], 1800);
    EXPECT_EQ(Model.protocol_opts[1], 100);
}

// Never more pulses than the frame holds, whatever the model asks for.
TEST_F(Ppm, PulseCountIsLimited) {
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) Channels[c] = 10000;
    // Eleven channels of 1900 take 20900 of the 22500; a twelfth would need 22800. So entry 11
    // must be the closing 0, even with 16 channels in the model.
    SetOpts(1100, 400, 400, 22500);
    Start(16);
    RunFirstCall();
    const volatile uint16_t* p = PPMOUT_Pulses();
    for (int i = 0; i < 11; i++) EXPECT_EQ(p[i], 1500) << i;
    EXPECT_EQ(p[11], 0);
}

// The low channel works out as 1000 - 2293 = -1293, which must become 0, since stored in 16
// unsigned bits it would read 64243. The product 32767 * 700 also needs more than 16 bits on the
// way to 3293.
TEST_F(Ppm, ExtremeChannelsDoNotWrapThePulse) {
    SetOpts(1000, 700, 400, 22500);
    Channels[0] = -32768;
    Channels[1] = 32767;
    Start(2);
    RunFirstCall();
    EXPECT_EQ(PPMOUT_Pulses()[0], 0);
    EXPECT_EQ(PPMOUT_Pulses()[1], 1000 + 32767 * 700 / 10000);
}

TEST_F(Ppm, TrainerPortInUseKeepsItOff) {
    // The trainer input mode sits in ppm_in_setup from bit 6 up. With it set, the start must stop
    // before the timer and before the options are filled in.
    Model.ppm_in_setup = PPM_IN_TRAIN1 << 6;
    Start(6);
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(Model.protocol_opts[PPM_CENTER_PW], 0);  // not even the defaults
}

TEST_F(Ppm, Answers) {
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
}

class Usb : public Manager {
protected:
    // Also runs the first callback, so channel values must be set before Start to appear in the
    // first report.
    void Start(int num_channels) {
        Model.protocol = PROTOCOL_USBHID;
        Model.num_channels = static_cast<uint8_t>(num_channels);
        PROTOCOL_Init(1);
        HEADLESS_Advance(1200);
    }
    // Returns a copy, so a result taken earlier does not change when the next report is built. The
    // bytes are signed: eight axes, then the button bits.
    static std::vector<int> Report() {
        const int8_t* r = USBHID_Report();
        return std::vector<int>(r, r + USBHID_REPORT_LEN);
    }
};

// An axis is value / 100 limited to +-127, so -12800 gives -127 and not -128. Channels 9 to 12 are
// buttons, on from 100 upwards: 100 sets bit 0, 99 and -5000 set nothing, 10000 sets bit 3,
// together 0x09.
TEST_F(Usb, AxesAndButtons) {
    const int32_t ch[12] = {15000, -15000, 5000, -99, 12700, -12800, 1, 0, 100, 99, -5000, 10000};
    for (int i = 0; i < 12; i++) Channels[i] = ch[i];
    Start(12);
    EXPECT_EQ(Report(), (std::vector<int>{127, -127, 50, 0, 127, -127, 0, 0, 0x09}));
}

TEST_F(Usb, ChannelsBeyondTheModelAreZero) {
    for (int i = 0; i < 12; i++) Channels[i] = 10000;
    Start(9);
    EXPECT_EQ(Report(), (std::vector<int>{100, 100, 100, 100, 100, 100, 100, 100, 0x01}));
    // Starting again with fewer channels must also clear the axes and the button left from the
    // nine-channel report.
    Start(3);
    EXPECT_EQ(Report(), (std::vector<int>{100, 100, 100, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Usb, NoReportWhileThePreviousIsInFlight) {
    Channels[0] = 5000;
    Start(6);
    EXPECT_EQ(Report()[0], 50);
    // Stands in for a transfer the host has not yet fetched. While it is 0 the report must keep
    // the old 50, and the new stick value shows only after the flag is set again.
    PrevXferComplete = 0;
    Channels[0] = -5000;
    HEADLESS_Advance(50000);
    EXPECT_EQ(Report()[0], 50);
    PrevXferComplete = 1;
    HEADLESS_Advance(50000);
    EXPECT_EQ(Report()[0], -50);
}

TEST_F(Usb, Answers) {
    Model.protocol = PROTOCOL_USBHID;
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

}  // namespace
