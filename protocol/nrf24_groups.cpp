/*
 * Runs a bind series and then grouped data packets from one timer callback. The state in st is
 * shared with the protocol: NRF24GROUP_Reset clears it, the protocol then fills in address, hops,
 * group and period, and NRF24GROUP_Begin picks the phase and starts the timer. The callback loops
 * through the phases until one returns a delay, so a hand-over costs no timer tick.
 */
#include "protocol/nrf24_groups.h"

#include <cstring>

#include "hal/clock.h"
#include "protocol/nrf24l01.h"

namespace {
Nrf24GroupState st;

uint8_t packet_len() {
    const uint8_t n = st.desc->packet_len;
    return n <= NRF24GROUP_MAX_PACKET ? n : NRF24GROUP_MAX_PACKET;
}

// Channel 0: stay where the chip is tuned.
void send(uint8_t channel) {
    // As 0 means stay, a hop list entry of 0 does not tune to channel 0.
    if (channel > 0) NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    NRF24L01_WritePayload(st.packet, packet_len());
}
}  // namespace

Nrf24GroupState& NRF24GROUP_State() { return st; }

void NRF24GROUP_Reset(const Nrf24GroupDesc& desc) {
    CLOCK_StopTimer();
    std::memset(&st, 0, sizeof st);
    st.desc = &desc;
    st.group = 1;
    st.hop_count = 1;
}

void NRF24GROUP_Begin(bool bind, uint32_t bind_msec, uint32_t first_delay) {
    st.sent = st.hop_idx = 0;
    if (bind) {
        PROTOCOL_SetBindState(bind_msec);
        st.phase = NRF24GROUP_BIND_START;
    } else {
        st.phase = NRF24GROUP_DATA_START;
    }
    CLOCK_StartTimer(first_delay, NRF24GROUP_Callback);
}

uint16_t NRF24GROUP_Callback() {
    const Nrf24GroupDesc& d = *st.desc;
    const uint8_t addr_len = d.addr_len <= sizeof st.addr ? d.addr_len : sizeof st.addr;
    // A count out of range becomes 1, which keeps the modulo below off zero and the index inside
    // hops.
    const uint8_t hops = st.hop_count >= 1 && st.hop_count <= NRF24GROUP_MAX_HOPS ? st.hop_count : 1;
    for (;;) {
        switch (st.phase) {
            case NRF24GROUP_BIND_START:
                if (d.enter_bind) d.enter_bind();
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, d.bind_addr, addr_len);
                d.build_bind(st.packet);
                send(d.bind_channel);
                st.sent = 0;
                st.phase = NRF24GROUP_BINDING;
                continue;
            case NRF24GROUP_BINDING:
                // NRF24GROUP_BIND_START has already written one packet and continues here in the
                // same call. With bind_repeats 3 the first call writes two packets, the next two
                // write one each, and the fourth moves on to data.
                if (st.sent < d.bind_repeats) {
                    st.sent++;
                    send(0);
                    return d.bind_period;
                }
                PROTOCOL_SetBindState(0);
                st.phase = NRF24GROUP_DATA_START;
                continue;
            case NRF24GROUP_DATA_START:
                st.sent = 0;
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, st.addr, addr_len);
                if (d.enter_data) d.enter_data();
                st.hop_idx = 0;
                d.build_data(st.packet);
                st.phase = NRF24GROUP_DATA;
                continue;
            case NRF24GROUP_DATA:
                // The first group skips this branch and goes out on the channel the chip already
                // has, unless a hook tunes it. With group 2 and three hops, calls 3 and 4 then use
                // hops[1], 5 and 6 hops[2], 7 and 8 hops[0].
                if (st.sent >= st.group) {
                    st.sent = 0;
                    st.hop_idx = static_cast<uint8_t>((st.hop_idx + 1) % hops);
                    d.build_data(st.packet);
                    send(st.hops[st.hop_idx]);
                } else {
                    if (d.repeat) d.repeat(st.packet);
                    send(0);
                }
                st.sent++;
                return st.period;
            default:
                st.sent = 0;
                st.phase = NRF24GROUP_DATA_START;
                return st.period;
        }
    }
}
