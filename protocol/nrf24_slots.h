// The frame of short calls a fixed time apart that several nRF24L01
// receivers share (one bind packet and one data packet a frame on two
// addresses): each call does a few of the steps below, always in the order
// they are listed; the "bind" steps run only while bind packets are left
// (counted when the call begins). A protocol lists its calls and builds its
// data packet; the rest lives here. One protocol runs at a time.
#pragma once

#include <cstdint>
#include <span>

enum Nrf24SlotStep : uint16_t {
    SLOT_NONE = 0,
    SLOT_BUILD = 1 << 0,       // the protocol builds the data packet
    SLOT_BIND_COUNT = 1 << 1,  // bind: one packet fewer; the indication ends with the last
    SLOT_BIND_TUNE = 1 << 2,   // bind: TX_ADDR <- the bind address, RF_CH <- the bind channel
    SLOT_DATA_TUNE = 1 << 3,   // TX_ADDR <- the address, RF_CH <- the next hop channel
    SLOT_FLUSH = 1 << 4,       // flush transmit
    SLOT_BIND_FLUSH = 1 << 5,  // bind: flush transmit
    SLOT_BIND_SEND = 1 << 6,   // bind: write the bind packet
    SLOT_DATA_SEND = 1 << 7,   // write the data packet
    SLOT_POWER = 1 << 8,       // apply Model.tx_power
};

constexpr uint8_t NRF24SLOT_MAX_PACKET = 16;
constexpr uint8_t NRF24SLOT_MAX_HOPS = 20;
constexpr uint8_t NRF24SLOT_ADDR_LEN = 5;

struct Nrf24SlotDesc {
    std::span<const uint16_t> steps;  // one entry a call; then the frame starts again
    uint16_t delay;                   // between calls
    uint8_t packet_len;               // data and bind packets, at most NRF24SLOT_MAX_PACKET
    uint8_t bind_channel;             // also the channel of the chip set-up
    const uint8_t* bind_addr;         // NRF24SLOT_ADDR_LEN bytes
    void (*build)(std::span<uint8_t> payload);
};

struct Nrf24SlotState {
    const Nrf24SlotDesc* desc;
    uint8_t addr[NRF24SLOT_ADDR_LEN];
    uint8_t hops[NRF24SLOT_MAX_HOPS];
    uint8_t hop_count;
    uint8_t hop_no;
    uint8_t payload[NRF24SLOT_MAX_PACKET];
    uint8_t bind_payload[NRF24SLOT_MAX_PACKET];
    int32_t counter;  // bind packets left
    uint8_t step;     // index into desc->steps
};
Nrf24SlotState& NRF24SLOT_State();

// Stops the timer and clears the state for `desc`; the protocol then fills
// the address, hops and bind packet.
void NRF24SLOT_Reset(const Nrf24SlotDesc& desc);
// The identity these receivers learn when binding: the address, the hop list
// first, first + step, ... (`count` channels), and the bind packet's head,
// that address and the first channel. The rest of the bind packet is the
// protocol's.
void NRF24SLOT_SetIdentity(const uint8_t* addr, uint8_t first, uint8_t step, uint8_t count);
// The chip set-up of these receivers: the address on TX and RX pipe 0, the
// packet width, the bind channel, transmitting (when `mode_tx`), 5-byte
// addresses, the bit rate and the model's power.
void NRF24SLOT_ChipSetup(uint8_t bitrate, bool mode_tx);
// Binding with `bind_packets` (> 0: the indication on for `bind_msec`), then
// the first call after `first_delay`.
void NRF24SLOT_Begin(int32_t bind_packets, uint32_t bind_msec, uint32_t first_delay);
// The timer callback (exposed for tests).
uint16_t NRF24SLOT_Callback();
