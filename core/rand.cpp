/*
 * Steps a 32-bit shift register once per input bit; rand32 feeds a zero byte into the shared
 * rand_seed.
 */
#include "core/rand.h"

uint32_t rand_seed = RAND_INITIAL_SEED;

void RAND_Init() { rand_seed = RAND_INITIAL_SEED; }

void update_lfsr(uint32_t* state, uint8_t byte) {
    uint32_t s = *state;
    for (int i = 0; i < 8; i++) {
        const uint32_t bit = (byte >> i) & 1u;
        const uint32_t mask = (s & 1u) ? LFSR_FEEDBACK : 0;
        // The complement keeps zero from sticking: state 0 with bit 0 becomes 0xFFFFFFFF.
        s = ~((s >> 1) ^ (bit << LFSR_INTAP) ^ mask);
    }
    *state = s;
}

uint32_t rand32_r(uint32_t* state, uint8_t byte) {
    uint32_t* s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32() { return rand32_r(nullptr, 0); }
