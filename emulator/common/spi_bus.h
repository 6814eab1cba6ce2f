// The radio modules' serial bus. There is no radio: by default every byte is
// answered with itself. A responder can answer instead (tests feed received
// packets through it), and a hook sees every finished transaction, from chip
// select to release.
#pragma once

#include <cstdint>

constexpr int SPIBUS_MAX_XFER = 256;  // bytes kept per transaction

enum SpiChip : uint8_t { SPICHIP_CYRF6936, SPICHIP_A7105, SPICHIP_CC2500, SPICHIP_NRF24L01, SPICHIP_COUNT };

const char* SPIBUS_ChipName(int chip);

struct SpiTransaction {
    int chip;
    uint32_t time_ms;
    uint16_t len;
    uint8_t out[SPIBUS_MAX_XFER];
    uint8_t in[SPIBUS_MAX_XFER];
};

// Answers byte `index` (0-based within the transaction) of a transfer to `chip`.
using SpiResponder = uint8_t (*)(int chip, int index, uint8_t sent, void* user);
using SpiHook = void (*)(const SpiTransaction& t, void* user);

void SPIBUS_Reset();
void SPIBUS_SetResponder(SpiResponder r, void* user);
void SPIBUS_SetHook(SpiHook h, void* user);
