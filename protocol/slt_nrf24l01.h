// The SLT receivers on the nRF24L01: channel packets sent three times on one
// hop channel, a bind announcement every 100 frames. Entry point SLT_Cmds
// (protocol/interface.h).
#pragma once

#include <cstdint>
#include <span>

// The 15 hop channels the identifier gives, the duplicates moved apart.
// `limit` is 80, or 45 for "Q200"; exposed for tests.
void SLT_HopChannels(std::span<const uint8_t, 4> tx_id, uint8_t limit, std::span<uint8_t, 15> out);
