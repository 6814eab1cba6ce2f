// The shared records: the model in use, the transmitter settings and the
// run-time arrays between inputs, mixer, screens and protocols. All of them are
// fixed-size globals; nothing here is ever allocated.
#pragma once

#include <cstdint>

// Capacities
constexpr int NUM_TX_INPUTS = 22;  // sticks, knobs, switch positions
constexpr int NUM_OUT_CHANNELS = 16;
constexpr int NUM_VIRT_CHANNELS = 10;
constexpr int NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS;  // 26 slots
constexpr int MAX_PPM_IN_CHANNELS = 8;
constexpr int NUM_SOURCES = NUM_TX_INPUTS + NUM_CHANNELS + MAX_PPM_IN_CHANNELS;  // 56
constexpr int NUM_MIXERS = 104;
constexpr int NUM_TRIMS = 10;
constexpr int NUM_TIMERS = 4;
constexpr int TELEM_NUM_ALARMS = 6;
constexpr int MAX_POINTS = 13;
constexpr int NUM_TRIM_ELEMS = 6;  // value slots of one trim
constexpr int NUM_ELEMS = 27;      // main-screen layout elements
constexpr int NUM_QUICKPAGES = 4;
constexpr int NUM_PROTO_OPTS = 8;
constexpr int NUM_STICKS = 4;
constexpr int INP_HAS_CALIBRATION = 8;  // analog inputs with a calibration
constexpr int NUM_MODULES = 5;
constexpr int DATALOG_SOURCE_BYTES = 16;

// Source numbers: 0 none, then inputs, output channels, virtual channels, PPM inputs.
constexpr int NUM_INPUTS = NUM_TX_INPUTS;
constexpr int SRC_FIRST_CHANNEL = NUM_INPUTS + 1;                     // 23
constexpr int SRC_FIRST_VIRT = SRC_FIRST_CHANNEL + NUM_OUT_CHANNELS;  // 39
constexpr int SRC_FIRST_PPM = SRC_FIRST_CHANNEL + NUM_CHANNELS;       // 49
constexpr int SRC_LAST = NUM_SOURCES;                                 // 56
constexpr uint8_t SRC_INVERT = 0x80;
constexpr uint8_t SRC_NUMBER_MASK = 0x7F;
// A stored source byte: the number in bits 0-6, bit 7 negates the value (a
// switch then reads on for off). `number` is 0..127.
constexpr uint8_t SRC_Number(unsigned src) { return static_cast<uint8_t>(src & SRC_NUMBER_MASK); }
constexpr bool SRC_IsInverted(unsigned src) { return (src & SRC_INVERT) != 0; }
constexpr uint8_t SRC_Make(unsigned number, bool inverted) {
    return static_cast<uint8_t>(number | (inverted ? SRC_INVERT : 0u));
}
constexpr int CHAN_MAX_VALUE = 10000;
constexpr int CHAN_MIN_VALUE = -10000;

enum ModelType : int32_t { MODELTYPE_HELI = 0, MODELTYPE_PLANE = 1, MODELTYPE_MULTI = 2 };
enum TxPower : int32_t {
    TXPOWER_100uW,
    TXPOWER_300uW,
    TXPOWER_1mW,
    TXPOWER_3mW,
    TXPOWER_10mW,
    TXPOWER_30mW,
    TXPOWER_100mW,
    TXPOWER_150mW,
    TXPOWER_LAST
};
enum SwashType : int32_t {
    SWASH_TYPE_NONE,
    SWASH_TYPE_120,
    SWASH_TYPE_120X,
    SWASH_TYPE_140,
    SWASH_TYPE_90,
    SWASH_TYPE_LAST
};
enum MixerMode : int32_t { MIXER_ADVANCED = 0, MIXER_STANDARD = 1 };

enum CurveType : uint8_t {
    CURVE_NONE = 0,  // "1-to-1"
    CURVE_FIXED,
    CURVE_MIN_MAX,
    CURVE_ZERO_MAX,
    CURVE_GT_ZERO,
    CURVE_LT_ZERO,
    CURVE_ABSVAL,
    CURVE_EXPO,
    CURVE_DEADBAND,
    CURVE_3POINT,
    CURVE_5POINT,
    CURVE_7POINT,
    CURVE_9POINT,
    CURVE_11POINT,
    CURVE_13POINT,
    CURVE_MAX = CURVE_13POINT,
};

struct Curve {
    uint32_t type : 7;    // CurveType
    uint32_t smooth : 1;  // point curves: spline instead of straight segments
    int8_t points[MAX_POINTS];
};

enum MuxType : uint8_t {
    MUX_REPLACE,
    MUX_MULTIPLY,
    MUX_ADD,
    MUX_MAX,
    MUX_MIN,
    MUX_DELAY,
    MUX_BEEP,
    MUX_LAST
};
constexpr uint8_t MIXER_MUX_MASK = 0x0F;
constexpr uint8_t MIXER_USETRIM = 0x10;

struct Mixer {
    Curve curve;
    uint8_t src;         // 0 = line unused; bit 7 inverts
    uint8_t dest;        // channel slot 0..25
    uint8_t sw;          // enabling switch; 0 = always on
    int8_t scalar;       // percent
    int8_t offset;       // percent
    uint8_t flags;       // bits 0-3 mux type, bit 4 use trim
    uint8_t beep_armed;  // run-time state of the beep mux, not stored
};

// Mixer::flags: the mux type (MuxType) in bits 0-3, "add the source's trim" in bit 4.
constexpr uint8_t MIXER_MuxType(const Mixer& m) { return m.flags & MIXER_MUX_MASK; }
constexpr void MIXER_SetMuxType(Mixer& m, unsigned mux) {
    m.flags = static_cast<uint8_t>((m.flags & ~MIXER_MUX_MASK) | (mux & MIXER_MUX_MASK));
}
constexpr bool MIXER_UsesTrim(const Mixer& m) { return (m.flags & MIXER_USETRIM) != 0; }
constexpr void MIXER_SetUseTrim(Mixer& m, bool on) {
    m.flags = static_cast<uint8_t>(on ? m.flags | MIXER_USETRIM : m.flags & ~MIXER_USETRIM);
}

enum TemplateType : uint8_t {
    MIXERTEMPLATE_NONE,
    MIXERTEMPLATE_SIMPLE,
    MIXERTEMPLATE_EXPO_DR,
    MIXERTEMPLATE_COMPLEX,
    MIXERTEMPLATE_CYC1,
    MIXERTEMPLATE_CYC2,
    MIXERTEMPLATE_CYC3,
    MIXERTEMPLATE_MAX
};

constexpr uint8_t CH_REVERSE = 0x01;
constexpr uint8_t CH_FAILSAFE_EN = 0x02;

struct Limit {
    uint8_t flags;
    uint8_t safetysw;
    int16_t safetyval;
    uint8_t max;
    uint8_t min;
    uint8_t servoscale;
    uint8_t servoscale_neg;
    int8_t failsafe;
    uint8_t speed;
    int16_t subtrim;  // tenths of a percent
};

struct Trim {
    uint8_t src;
    uint8_t pos;
    uint8_t neg;
    uint8_t step;
    uint8_t sw;
    int8_t value[NUM_TRIM_ELEMS];
};
constexpr uint8_t TRIM_ONOFF = 191;
constexpr uint8_t TRIM_TOGGLE = 192;
constexpr uint8_t TRIM_MOMENTARY = 193;
constexpr uint8_t TRIM_SWITCH_TYPES = 194;  // three-position switch

enum TimerType : int32_t {
    TIMER_STOPWATCH,
    TIMER_STOPWATCH_PROP,
    TIMER_COUNTDOWN,
    TIMER_COUNTDOWN_PROP,
    TIMER_PERMANENT,
    TIMER_LAST
};

struct Timer {
    uint8_t src;
    uint8_t resetsrc;
    uint16_t time;  // seconds
    int32_t val;    // permanent timer, ms
    TimerType type;
};

enum ElemType : uint8_t {
    ELEM_SMALLBOX,
    ELEM_BIGBOX,
    ELEM_TOGGLE,
    ELEM_BAR,
    ELEM_VTRIM,
    ELEM_HTRIM,
    ELEM_MODELICO,
    ELEM_BATTERY,
    ELEM_TXPOWER,
    ELEM_LAST
};

struct LayoutElement {
    uint32_t x : 9;
    uint32_t y : 9;
    uint32_t type : 4;
    uint32_t : 2;
    uint32_t src : 8;
    uint8_t extra[3];
};

struct LayoutConfig {
    LayoutElement elem[NUM_ELEMS];
    uint8_t quickpage[NUM_QUICKPAGES];
};

struct DatalogConfig {
    uint8_t enable;  // source number that switches logging on
    uint8_t rate;    // 0..4
    uint8_t source[DATALOG_SOURCE_BYTES];
};

struct ModelConfig {
    int32_t fixed_id;
    ModelType type;
    int32_t protocol;
    int16_t protocol_opts[NUM_PROTO_OPTS];
    uint8_t num_channels;
    uint8_t ppm_in_setup;  // bits 0-5 count, bits 6-7 mode
    uint16_t centerpw;
    uint16_t deltapw;
    uint8_t ppm_in_switch;
    TxPower tx_power;
    SwashType swash_type;
    uint8_t swash_invert;
    uint8_t ail_mix;
    uint8_t ele_mix;
    uint8_t col_mix;
    char name[24];
    char icon[24];
    char virtname[NUM_VIRT_CHANNELS][10];
    uint8_t templates[NUM_CHANNELS];
    uint8_t safety[NUM_SOURCES + 1];
    uint8_t telem_alarm[TELEM_NUM_ALARMS];
    int32_t telem_alarm_val[TELEM_NUM_ALARMS];
    uint8_t telem_alarm_below;
    MixerMode mixer_mode;
    int8_t ppm_map[MAX_PPM_IN_CHANNELS];
    int32_t permanent_timer;
    uint8_t videosrc;
    uint8_t videoch;
    int8_t videocontrast;
    int8_t videobrightness;
    Trim trims[NUM_TRIMS];
    Mixer mixers[NUM_MIXERS];
    Limit limits[NUM_OUT_CHANNELS];
    Timer timers[NUM_TIMERS];
    LayoutConfig layout;
    DatalogConfig datalog;
    int32_t ground_level;
};

// PPM input mode, bits 6-7 of ppm_in_setup
enum PPMInMode : uint8_t { PPM_IN_OFF = 0, PPM_IN_TRAIN1 = 1, PPM_IN_TRAIN2 = 2, PPM_IN_SOURCE = 3 };
// ppm_in_setup: bits 0-5 the number of PPM inputs (up to 63 stored, 8 used),
// bits 6-7 the mode.
constexpr uint8_t PPMIN_COUNT_MASK = 0x3F;
constexpr unsigned PPMIN_MODE_SHIFT = 6;
constexpr PPMInMode PPMIN_Mode(uint8_t setup) { return static_cast<PPMInMode>(setup >> PPMIN_MODE_SHIFT); }
constexpr uint8_t PPMIN_NumChannels(uint8_t setup) { return setup & PPMIN_COUNT_MASK; }
constexpr uint8_t PPMIN_Setup(unsigned mode, unsigned count) {
    return static_cast<uint8_t>(((mode & 3u) << PPMIN_MODE_SHIFT) | (count & PPMIN_COUNT_MASK));
}

// A processor pin: (port word, pin word); see the hardware settings file.
struct McuPin {
    uint32_t port;
    uint32_t pin;
};

struct StickCalibration {
    uint16_t max;
    uint16_t min;
    uint16_t zero;
};

struct AutoDimmer {
    uint32_t timer;  // ms before dimming; 0 = never
    uint8_t backlight_dim_value;
};

struct CountDownTimerSettings {
    uint32_t prealert_time;
    uint16_t prealert_interval;
    uint16_t timeup_interval;
};

constexpr uint8_t TELEMUNIT_FAREN = 0x80;
constexpr uint8_t TELEMUNIT_FEET = 0x40;

struct TxConfig {
    uint8_t current_model;
    uint8_t language;
    uint8_t brightness;
    uint8_t contrast;
    uint8_t telem;  // units: bit 7 Fahrenheit, bit 6 feet
    uint8_t music_shutdown;
    uint8_t extra_hardware;   // bit 1: keep modules enabled when their check fails
    uint8_t module_poweramp;  // bit m: module m has a power amplifier
    int32_t mode;             // stick mode 1..4
    uint16_t batt_alarm;
    uint16_t batt_critical;
    uint16_t batt_warning_interval;
    uint8_t power_alarm;
    uint8_t splash_delay;
    uint8_t volume;
    uint8_t vibration;
    uint8_t module_config[NUM_MODULES];
    uint8_t pad0;
    uint32_t ignore_src;  // absent-input mask
    StickCalibration calibration[INP_HAS_CALIBRATION];
    AutoDimmer auto_dimmer;
    CountDownTimerSettings countdown_timer_settings;
    McuPin module_enable[NUM_MODULES];
    uint32_t txid;
    uint8_t reserved[24];  // keeps the record at its stored size of 164 bytes
};
static_assert(sizeof(TxConfig) == 164, "TxConfig keeps its size: its CRC covers it all");

extern ModelConfig Model;
extern TxConfig Transmitter;
// Indexed by source number; entry 0 unused.
extern int32_t raw[NUM_SOURCES + 1];
// The final outputs after limits, read by the protocols.
extern int32_t Channels[NUM_OUT_CHANNELS];
// Supplied by the PPM input capture, read by the mixer cycle.
extern volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
extern volatile uint8_t ppmSync;
