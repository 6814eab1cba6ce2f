// The shared linear-feedback generator. Protocols derive their transmitter
// identifiers from its exact sequence, so the bit order and constants are fixed.
#pragma once

#include <cstdint>

inline constexpr uint32_t LFSR_FEEDBACK = 0x80200003;
inline constexpr unsigned LFSR_INTAP = 31;
inline constexpr uint32_t RAND_INITIAL_SEED = 0xB2C54A2F;

extern uint32_t rand_seed;

// Puts rand_seed back to its power-on value.
void RAND_Init();
// Feeds the 8 bits of `byte`, least significant first, into *state.
void update_lfsr(uint32_t* state, uint8_t byte);
// Feeds `byte` and returns the new state; a null state means rand_seed.
uint32_t rand32_r(uint32_t* state, uint8_t byte);
uint32_t rand32();
