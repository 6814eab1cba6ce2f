// The shape shared by the nRF24L01 toy protocols: a start phase that finishes
// the chip set-up on the first timer call, a bind phase of a fixed number of
// packets, then the data phase; a wait while the chip still holds the last
// packet; a hop list stepped every few packets; the power re-applied once per
// hop round; and the toy receivers' stick bytes and switch flags. A protocol
// describes itself with an Nrf24ToyDesc and builds its packets; everything
// else lives here. One protocol runs at a time (module state).
#pragma once

#include <cstdint>
#include <span>

#include "core/records.h"
#include "protocol/channel_scale.h"
#include "protocol/interface.h"

// ---- channel values in the toy receivers' ranges ------------------------------

constexpr uint8_t NRF24_StickByte(int32_t v) { return PROTO_StickByte(v); }

// A 0..255 stick byte as direction and magnitude: below the centre 127 - b
// (0..127), from the centre up unchanged (0x80..0xFF).
constexpr uint8_t NRF24_DirMagnitude(uint8_t b) { return b < 128 ? static_cast<uint8_t>(127 - b) : b; }

// Channel ch (1-based) counts as on: the model has more than `more_than`
// channels and its value is above 0.
bool NRF24_SwitchOn(int ch, int more_than = 0);

// One feature bit taken from a switch channel.
struct Nrf24FlagBit {
    uint8_t channel;    // 1-based
    uint8_t more_than;  // the model needs more channels than this (0: always)
    uint16_t bit;
};
// The OR of every bit whose channel is on.
uint16_t NRF24_Flags(std::span<const Nrf24FlagBit> bits);

// ---- the protocol description ---------------------------------------------------

enum Nrf24Phase : uint8_t {
    NRF24_START_BIND = 0,  // chip second step, then bind
    NRF24_START_DATA = 1,  // chip second step, then data
    NRF24_BIND = 3,
    NRF24_DATA = 4,
};

constexpr uint8_t NRF24_MAX_PACKET = 32;
constexpr uint8_t NRF24_MAX_HOPS = 64;

// How a packet reaches the air: plain nRF24L01 payload, or through one of the
// emulated air formats of protocol/xn297.h. Custom: the desc's write hook
// (SSV packing and other framings of one protocol).
enum class Nrf24Framing : uint8_t { Plain, Xn297, Xn297Enhanced, Hs6200, Custom };

// The first timer call: the V202-style second chip step; a call that only
// moves on to the bind or data phase; or straight into that phase.
enum class Nrf24Start : uint8_t { ChipStep, Silent, Direct };
// When the bind phase hands over to data: in the call that sends the last
// bind packet; in the next call, which sends nothing; or in the next call,
// which already sends the first data packet.
enum class Nrf24BindEnd : uint8_t { AfterLast, SilentCall, DataCall };
// When a changed Model.tx_power is applied: when a hop round ends, after
// every packet, or after every data packet.
enum class Nrf24PowerRule : uint8_t { HopRound, EachPacket, EachDataPacket };

// How a protocol runs on the skeleton: its air format and what the send path
// does around the write, and how the start and bind phases hand over. The
// defaults are the V202 shape; NRF24_XN297_TOY is the one most toys share.
struct Nrf24ToyShape {
    // The send path, in this order: configure the framing (when configure >=
    // 0: XN297_Configure / HS6200_Configure / CONFIG for plain), tune the
    // channel and step the hop, clear STATUS (when clear_status), flush the
    // transmit FIFO, write the packet `writes` times (0 counts as 1), and
    // re-apply the power as power_rule says when Model.tx_power changed.
    Nrf24Framing framing = Nrf24Framing::Plain;
    int16_t configure = -1;
    bool clear_status = false;
    Nrf24Start start = Nrf24Start::ChipStep;
    Nrf24BindEnd bind_end = Nrf24BindEnd::AfterLast;
    bool waits_for_chip = true;  // the STATUS wait before each packet
    Nrf24PowerRule power_rule = Nrf24PowerRule::HopRound;

    // The same shape but for one part.
    constexpr Nrf24ToyShape With(Nrf24Framing f) const {
        Nrf24ToyShape s = *this;
        s.framing = f;
        return s;
    }
    constexpr Nrf24ToyShape With(Nrf24Start v) const {
        Nrf24ToyShape s = *this;
        s.start = v;
        return s;
    }
    constexpr Nrf24ToyShape With(Nrf24BindEnd v) const {
        Nrf24ToyShape s = *this;
        s.bind_end = v;
        return s;
    }
    constexpr Nrf24ToyShape With(Nrf24PowerRule v) const {
        Nrf24ToyShape s = *this;
        s.power_rule = v;
        return s;
    }
    // The framing is not configured before each packet.
    constexpr Nrf24ToyShape Unconfigured() const {
        Nrf24ToyShape s = *this;
        s.configure = -1;
        return s;
    }
};

// The XN297 toys: the XN297 configured 0x0E (CRC on, powered up, transmit)
// before every packet, STATUS cleared, no wait for the chip, the power
// re-applied after every packet; binding starts in the first call and hands
// over to data in a call that sends nothing.
constexpr Nrf24ToyShape NRF24_XN297_TOY = {
    .framing = Nrf24Framing::Xn297,
    .configure = 0x0E,
    .clear_status = true,
    .start = Nrf24Start::Direct,
    .bind_end = Nrf24BindEnd::SilentCall,
    .waits_for_chip = false,
    .power_rule = Nrf24PowerRule::EachPacket,
};

constexpr int16_t NRF24_BIND_HOPS = -1;
constexpr int16_t NRF24_BIND_KEEPS_CHANNEL = -2;

struct Nrf24ToyDesc {
    uint8_t packet_len = 0;           // bytes handed to the chip, at most NRF24_MAX_PACKET
    uint8_t packets_per_hop = 1;      // packets sent on each hop channel (at least 1)
    uint16_t bind_packets = 0;        // counter at the start of binding
    uint16_t start_counter = 0;       // counter when starting without binding
    uint32_t bind_msec = 0;           // binding indication while binding
    uint32_t first_delay = 0;         // start -> first call
    uint16_t step_delay = 0;          // after the chip's second step
    uint16_t retry_delay = 0;         // while the chip still holds a packet
    uint16_t period = 0;              // between packets
    void (*chip_setup)() = nullptr;   // at start, before the timer runs
    void (*chip_second)() = nullptr;  // extra work of the second step
    // Fills the packet (packet_len bytes) as a bind or a data packet.
    void (*build)(uint8_t* packet, bool bind) = nullptr;
    // Once per data-phase call, before the wait for the chip (may be null).
    void (*data_tick)() = nullptr;
    // When the last bind packet has gone (may be null).
    void (*bind_done)() = nullptr;
    // Hands the packet to the chip when framing is Custom or Plain (the
    // XN297 and HS6200 framings always write through their encoders).
    void (*write)(const uint8_t* packet, uint8_t len) = nullptr;

    Nrf24ToyShape shape = {};
    uint8_t writes = 1;
    // XN297 enhanced mode: the no-ack bit and the caller's CRC constant.
    uint8_t enhanced_noack = 0;
    uint16_t enhanced_crc_xor = 0;

    // Bind packets: hop like data packets, stay where the channel is, or
    // go out on this channel (the hop list then steps on data packets only).
    int16_t bind_channel = NRF24_BIND_HOPS;
    uint8_t bind_packet_len = 0;  // 0: packet_len
    bool tune_first = false;      // tune the channel before configuring
    uint8_t max_channels = 0;     // channels NRF24TOY_Channel carries
    // The channel of the next packet, the protocol stepping its own hops
    // (replaces the hop list and bind_channel when set).
    uint8_t (*tune)(bool bind) = nullptr;
    // Replaces the configure step when set (a plain format entering transmit
    // mode where the others configure the XN297).
    void (*prepare)() = nullptr;
    // Right after the packet was written (mode changes, a receive window).
    void (*after_write)() = nullptr;
    // A phase machine of the protocol's own on the skeleton's state and send
    // path (null: NRF24TOY_Callback).
    uint16_t (*callback)() = nullptr;

    // The same description with one delay after the chip's second step,
    // while the chip still holds a packet, and between packets.
    constexpr Nrf24ToyDesc WithPeriod(uint16_t p) const {
        Nrf24ToyDesc d = *this;
        d.step_delay = d.retry_delay = d.period = p;
        return d;
    }
};

// What the protocols read and adjust.
struct Nrf24ToyState {
    const Nrf24ToyDesc* desc;
    uint8_t packet[NRF24_MAX_PACKET];
    uint8_t hop_channels[NRF24_MAX_HOPS];
    uint8_t hop_count;
    uint16_t hop_step;  // 0 .. hop_count * packets_per_hop - 1
    uint8_t phase;
    bool packet_sent;
    uint8_t tx_power;
    uint16_t counter;  // bind packets left, then free for the protocol
    uint32_t packet_counter;
};
Nrf24ToyState& NRF24TOY_State();

// Stops the timer, remembers the power, runs chip_setup, enters the start
// phase (binding: counter = bind_packets and the indication on) and arms the
// timer. The hop list is set afterwards with NRF24TOY_SetHops.
void NRF24TOY_Start(const Nrf24ToyDesc& desc, bool bind);
// The hop channels (at most NRF24_MAX_HOPS are kept).
void NRF24TOY_SetHops(std::span<const uint8_t> channels);
// Stops the timer and resets the chip: 1 when it answered, -1 otherwise.
int NRF24TOY_Stop();
// Builds a packet, tunes the next hop channel and hands the packet over; the
// power is re-applied when a hop round ends and the model's power changed.
void NRF24TOY_SendPacket(bool bind);
// The timer callback of the phase machine (exposed for tests).
uint16_t NRF24TOY_Callback();

// Channel ch (1-based) as the running protocol carries it: its value while
// ch is within the model's channel count (limited to the desc's
// max_channels), else 0 (centred, switch off).
int32_t NRF24TOY_Channel(int ch);
// That channel limited to +-100 % and mapped onto a..b:
// a + (b - a)(v + 10000) / 20000, truncating toward zero.
int32_t NRF24TOY_Scale(int ch, int32_t a, int32_t b);
// That channel is above 0.
bool NRF24TOY_On(int ch);
// One flag bit per carried switch channel.
struct Nrf24ChannelBit {
    uint8_t channel;  // 1-based
    uint8_t bit;
};
// The OR of every bit whose channel is on.
uint8_t NRF24TOY_Bits(std::span<const Nrf24ChannelBit> bits);
