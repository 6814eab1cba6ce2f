/*
 * Drives a toy protocol from its description. NRF24TOY_Start clears the shared state and chooses
 * the phase, the callback moves from start through bind to data, and both kinds of packet leave
 * through NRF24TOY_SendPacket, which calls the protocol's hooks around the chip writes. The hop
 * list must be set after NRF24TOY_Start, which wipes it. The channel helpers at the end depend on
 * the running description for their channel limit.
 */
#include "protocol/nrf24_skeleton.h"

#include <cstring>

#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/xn297.h"

namespace {
Nrf24ToyState st;

// The first timer call finishes the chip set-up: the FIFO empty, no packet
// outstanding, the hop list from its start, transmitting.
void second_step() {
    NRF24L01_FlushTx();
    st.packet_sent = false;
    st.hop_step = 0;
    NRF24L01_SetTxRxMode(MODE_TX);
    if (st.desc->chip_second) st.desc->chip_second();
}

// A packet handed over earlier has not left yet. The chip reports sent or
// given up in STATUS bits 5 and 4; either one ends the wait, so a chip that
// answers both (the echoing bus does) never holds the protocol.
bool waiting_for_chip() { return st.desc->shape.waits_for_chip && st.packet_sent && !NRF24L01_PacketSent(); }

// The bind phase is over: the protocol's own switch-over, then data.
void end_binding() {
    // Set before the hook runs, so a phase chosen by bind_done stands.
    st.phase = NRF24_DATA;
    if (st.desc->bind_done) st.desc->bind_done();
    PROTOCOL_SetBindState(0);
}
}  // namespace

bool NRF24_SwitchOn(int ch, int more_than) {
    // An impossible channel number counts as off. The next test is strict: a switch on channel 6
    // with more_than 5 needs a model of at least six channels.
    if (ch < 1 || ch > NUM_OUT_CHANNELS) return false;
    if (Model.num_channels <= more_than) return false;
    return Channels[ch - 1] > 0;
}

uint16_t NRF24_Flags(std::span<const Nrf24FlagBit> bits) {
    uint16_t flags = 0;
    for (const auto& b : bits)
        if (NRF24_SwitchOn(b.channel, b.more_than)) flags |= b.bit;
    return flags;
}

Nrf24ToyState& NRF24TOY_State() { return st; }

void NRF24TOY_Start(const Nrf24ToyDesc& desc, bool bind) {
    CLOCK_StopTimer();
    st = Nrf24ToyState{};
    st.desc = &desc;
    st.tx_power = static_cast<uint8_t>(Model.tx_power);
    // Runs once desc and tx_power are in place, so the hook can read them. Phase and counter are
    // set later and overwrite anything it puts there.
    if (desc.chip_setup) desc.chip_setup();
    if (desc.shape.start == Nrf24Start::Direct)
        st.phase = bind ? NRF24_BIND : NRF24_DATA;
    else
        st.phase = bind ? NRF24_START_BIND : NRF24_START_DATA;
    if (bind) {
        st.counter = desc.bind_packets;
        PROTOCOL_SetBindState(desc.bind_msec);
    } else {
        st.counter = desc.start_counter;
    }
    CLOCK_StartTimer(desc.first_delay, desc.callback ? desc.callback : NRF24TOY_Callback);
}

void NRF24TOY_SetHops(std::span<const uint8_t> channels) {
    const size_t n = channels.size() < NRF24_MAX_HOPS ? channels.size() : NRF24_MAX_HOPS;
    // An empty list may have no data pointer. Its count of 0 makes tune leave the channel alone.
    if (n) std::memcpy(st.hop_channels, channels.data(), n);
    st.hop_count = static_cast<uint8_t>(n);
    st.hop_step = 0;
}

int NRF24TOY_Stop() {
    CLOCK_StopTimer();
    return NRF24L01_Reset() ? 1 : -1;
}

namespace {
void configure(const Nrf24ToyDesc& d) {
    if (d.prepare) {
        d.prepare();
        return;
    }
    if (d.shape.configure < 0) return;
    const uint8_t flags = static_cast<uint8_t>(d.shape.configure);
    switch (d.shape.framing) {
        case Nrf24Framing::Xn297:
        case Nrf24Framing::Xn297Enhanced: XN297_Configure(flags); break;
        case Nrf24Framing::Hs6200: HS6200_Configure(flags); break;
        default: NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags); break;
    }
}

void write_once(const Nrf24ToyDesc& d, const uint8_t* packet, uint8_t len) {
    // Custom framing without a write hook ends in the default case below, as a plain payload.
    if (d.write && (d.shape.framing == Nrf24Framing::Custom || d.shape.framing == Nrf24Framing::Plain)) {
        d.write(packet, len);
        return;
    }
    switch (d.shape.framing) {
        case Nrf24Framing::Xn297: XN297_WritePayload(packet, len); break;
        case Nrf24Framing::Xn297Enhanced:
            XN297_WriteEnhancedPayload(packet, len, d.enhanced_noack, d.enhanced_crc_xor);
            break;
        case Nrf24Framing::Hs6200: HS6200_WritePayload(packet, len); break;
        default: NRF24L01_WritePayload(packet, len); break;
    }
}
}  // namespace

namespace {
// The channel of this packet: a bind channel of its own, or the next hop.
void tune(const Nrf24ToyDesc& d, bool bind) {
    if (d.tune) {
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, d.tune(bind));
        return;
    }
    if (bind && d.bind_channel != NRF24_BIND_HOPS) {
        if (d.bind_channel >= 0) NRF24L01_WriteReg(NRF24L01_05_RF_CH, static_cast<uint8_t>(d.bind_channel));
        return;
    }
    if (!st.hop_count) return;
    const uint16_t per = d.packets_per_hop ? d.packets_per_hop : 1;
    const unsigned steps = unsigned{st.hop_count} * per;
    // With three hops and two packets per hop, hop_step runs from 0 to 5 and gives entries 0, 0,
    // 1, 1, 2, 2 before it wraps.
    const uint8_t ch = st.hop_channels[(st.hop_step / per) % st.hop_count];
    st.hop_step = static_cast<uint16_t>((st.hop_step + 1u) % steps);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, ch);
}
}  // namespace

void NRF24TOY_SendPacket(bool bind) {
    const Nrf24ToyDesc& d = *st.desc;
    const uint8_t want = bind && d.bind_packet_len ? d.bind_packet_len : d.packet_len;
    const uint8_t len = want < NRF24_MAX_PACKET ? want : NRF24_MAX_PACKET;
    // Built before tuning, so the hook still sees the hop_step that this packet will use, and a
    // packet_counter that covers earlier packets only.
    d.build(st.packet, bind);
    st.packet_sent = false;
    if (d.tune_first) tune(d, bind);
    configure(d);
    if (!d.tune_first) tune(d, bind);
    if (d.shape.clear_status) NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    const uint8_t writes = d.writes ? d.writes : 1;
    for (uint8_t i = 0; i < writes; i++) write_once(d, st.packet, len);
    if (d.after_write) d.after_write();
    st.packet_counter++;
    st.packet_sent = true;
    // The hop has already been stepped, so 0 means that the last packet of a round was just
    // written. While nothing steps it (no hop list, or binding on a channel of its own from the
    // start) it stays 0, and the power check is due after each packet.
    bool power_due = st.hop_step == 0;
    if (d.shape.power_rule == Nrf24PowerRule::EachPacket) power_due = true;
    if (d.shape.power_rule == Nrf24PowerRule::EachDataPacket) power_due = !bind;
    if (power_due && st.tx_power != static_cast<uint8_t>(Model.tx_power)) {
        st.tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(st.tx_power);
    }
}

uint16_t NRF24TOY_Callback() {
    const Nrf24ToyDesc& d = *st.desc;
    switch (st.phase) {
        case NRF24_START_BIND:
        case NRF24_START_DATA:
            if (d.shape.start == Nrf24Start::ChipStep) second_step();
            st.phase = st.phase == NRF24_START_BIND ? NRF24_BIND : NRF24_DATA;
            return d.step_delay;
        case NRF24_BIND:
            // With bind_packets 3, AfterLast hands over in the call that sends the third packet,
            // the other two rules in the call after it. With bind_packets 0 those two send no bind
            // packet at all, while AfterLast still sends one.
            if (st.counter == 0 && d.shape.bind_end != Nrf24BindEnd::AfterLast) {
                // The switch-over call. It still answers a delay: 0 would
                // mean "again on the next tick", not "stop".
                end_binding();
                if (d.shape.bind_end == Nrf24BindEnd::SilentCall) return d.period;
                NRF24TOY_SendPacket(false);
                return d.period;
            }
            if (waiting_for_chip()) return d.retry_delay;
            NRF24TOY_SendPacket(true);
            // The guard stops 0 from wrapping to 65535. A call that waits for the chip returns
            // before this, so the counter counts packets, not calls.
            if (st.counter) st.counter--;
            if (st.counter == 0 && d.shape.bind_end == Nrf24BindEnd::AfterLast) end_binding();
            return d.period;
        default:
            // An unknown phase value lands here as well and is turned into the data phase.
            st.phase = NRF24_DATA;
            if (d.data_tick) d.data_tick();
            if (waiting_for_chip()) return d.retry_delay;
            NRF24TOY_SendPacket(false);
            return d.period;
    }
}

int32_t NRF24TOY_Channel(int ch) {
    const int max = st.desc ? st.desc->max_channels : 0;
    return PROTO_ChannelOrZero(ch - 1, PROTO_NumChannels(max));
}

int32_t NRF24TOY_Scale(int ch, int32_t a, int32_t b) {
    return PROTO_MapChannelClamped(NRF24TOY_Channel(ch), a, b);
}

bool NRF24TOY_On(int ch) { return NRF24TOY_Channel(ch) > 0; }

// Goes by the channels the running protocol carries, where NRF24_Flags compares the model's
// channel count with each entry's own limit.
uint8_t NRF24TOY_Bits(std::span<const Nrf24ChannelBit> bits) {
    uint8_t flags = 0;
    for (const auto& b : bits)
        if (NRF24TOY_On(b.channel)) flags |= b.bit;
    return flags;
}
