// The shape of the nRF24L01 receivers that take a short bind series on a
// fixed address and channel, then data packets in groups: each packet goes
// out `group` times, then it is rebuilt and sent on the next hop channel.
// A state that hands over to the next does so inside the same call. A
// protocol describes itself with an Nrf24GroupDesc, fills the address, hops,
// group and period, and builds its packets. One protocol runs at a time.
#pragma once

#include <cstdint>

constexpr uint8_t NRF24GROUP_MAX_PACKET = 32;
constexpr uint8_t NRF24GROUP_MAX_HOPS = 4;

struct Nrf24GroupDesc {
    uint8_t packet_len;  // at most NRF24GROUP_MAX_PACKET
    uint8_t addr_len;    // of the bind and the data address
    const uint8_t* bind_addr;
    uint8_t bind_channel;
    uint8_t bind_repeats;  // sends of the bind packet after the first
    uint16_t bind_period;
    void (*enter_bind)();  // before the bind series (may be null)
    void (*build_bind)(uint8_t* packet);
    void (*enter_data)();                 // after the data address is set (may be null)
    void (*build_data)(uint8_t* packet);  // a new packet for the current hop
    void (*repeat)(uint8_t* packet);      // before a packet is sent again (may be null)
};

enum Nrf24GroupPhase : uint8_t {
    NRF24GROUP_BIND_START = 0,
    NRF24GROUP_BINDING = 1,
    NRF24GROUP_DATA_START = 2,
    NRF24GROUP_DATA = 3
};

struct Nrf24GroupState {
    const Nrf24GroupDesc* desc;
    uint8_t packet[NRF24GROUP_MAX_PACKET];
    uint8_t addr[5];
    uint8_t hops[NRF24GROUP_MAX_HOPS];
    uint8_t hop_count;
    uint8_t group;    // sends of each data packet
    uint16_t period;  // between data packets
    uint8_t phase;
    uint8_t sent;  // sends of the current packet
    uint8_t hop_idx;
};
Nrf24GroupState& NRF24GROUP_State();

// Stops the timer and clears the state for `desc`.
void NRF24GROUP_Reset(const Nrf24GroupDesc& desc);
// Enters the bind series (the indication on for `bind_msec`) or the data
// phase, and arms the timer for `first_delay`.
void NRF24GROUP_Begin(bool bind, uint32_t bind_msec, uint32_t first_delay);
// The timer callback (exposed for tests).
uint16_t NRF24GROUP_Callback();
