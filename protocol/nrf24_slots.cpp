/*
 * Runs a table-driven transmit schedule: each timer call takes the next step mask from the
 * descriptor, acts on its bits and returns the delay to the following call. The functions share
 * one static state, so the order matters: Reset installs the descriptor, SetIdentity fills the
 * address and hops, ChipSetup reads both, and Begin arms the timer last.
 */
#include "protocol/nrf24_slots.h"

#include <cstring>

#include "core/records.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"

namespace {
Nrf24SlotState st;

void tune(const uint8_t* addr, uint8_t channel) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, NRF24SLOT_ADDR_LEN);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
}
}  // namespace

Nrf24SlotState& NRF24SLOT_State() { return st; }

void NRF24SLOT_Reset(const Nrf24SlotDesc& desc) {
    // Stopped before the clear, since the callback dereferences st.desc, which is null for a
    // moment.
    CLOCK_StopTimer();
    std::memset(&st, 0, sizeof st);
    // Only the pointer is kept, so the descriptor must outlive the running protocol.
    st.desc = &desc;
}

void NRF24SLOT_SetIdentity(const uint8_t* addr, uint8_t first, uint8_t step, uint8_t count) {
    std::memcpy(st.addr, addr, NRF24SLOT_ADDR_LEN);
    st.hop_count = count < NRF24SLOT_MAX_HOPS ? count : NRF24SLOT_MAX_HOPS;
    // Channels wrap at a byte; first 10, step 5, count 4 gives 10, 15, 20, 25.
    for (int k = 0; k < st.hop_count; k++) st.hops[k] = static_cast<uint8_t>(first + step * k);
    std::memcpy(st.bind_payload, addr, NRF24SLOT_ADDR_LEN);
    st.bind_payload[NRF24SLOT_ADDR_LEN] = first;
}

void NRF24SLOT_ChipSetup(uint8_t bitrate, bool mode_tx) {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, st.addr, NRF24SLOT_ADDR_LEN);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, st.addr, NRF24SLOT_ADDR_LEN);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, st.desc->packet_len);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, st.desc->bind_channel);
    if (mode_tx) NRF24L01_SetTxRxMode(MODE_TX);
    // Written in either case: without mode_tx CONFIG still becomes 0x0E, but the chip-enable
    // switching is skipped.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_SetBitrate(bitrate);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
}

void NRF24SLOT_Begin(int32_t bind_packets, uint32_t bind_msec, uint32_t first_delay) {
    st.counter = bind_packets > 0 ? bind_packets : 0;
    if (st.counter) PROTOCOL_SetBindState(bind_msec);
    CLOCK_StartTimer(first_delay, NRF24SLOT_Callback);
}

uint16_t NRF24SLOT_Callback() {
    const Nrf24SlotDesc& d = *st.desc;
    if (d.steps.empty()) return d.delay;
    if (st.step >= d.steps.size()) st.step = 0;
    const uint16_t s = d.steps[st.step];
    st.step = static_cast<uint8_t>((st.step + 1) % d.steps.size());
    // Sampled before the count drops, so the call that takes the counter from 1 to 0 still tunes
    // for and sends the last bind packet.
    const bool binding = st.counter > 0;
    const uint8_t len = d.packet_len <= NRF24SLOT_MAX_PACKET ? d.packet_len : NRF24SLOT_MAX_PACKET;

    if (s & SLOT_BUILD) d.build(std::span<uint8_t>(st.payload, len));
    if (binding && (s & SLOT_BIND_COUNT) && --st.counter == 0) PROTOCOL_SetBindState(0);
    if (binding && (s & SLOT_BIND_TUNE)) tune(d.bind_addr, d.bind_channel);
    // Runs after the bind tune, so a mask with both bits ends on the hop channel.
    if ((s & SLOT_DATA_TUNE) && st.hop_count) {
        if (st.hop_no >= st.hop_count) st.hop_no = 0;
        tune(st.addr, st.hops[st.hop_no]);
        st.hop_no = static_cast<uint8_t>((st.hop_no + 1) % st.hop_count);
    }
    if (s & SLOT_FLUSH) NRF24L01_FlushTx();
    if (binding && (s & SLOT_BIND_FLUSH)) NRF24L01_FlushTx();
    if (binding && (s & SLOT_BIND_SEND)) NRF24L01_WritePayload(st.bind_payload, len);
    if (s & SLOT_DATA_SEND) NRF24L01_WritePayload(st.payload, len);
    if (s & SLOT_POWER) NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    return d.delay;
}
