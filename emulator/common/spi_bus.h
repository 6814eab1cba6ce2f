// The radio modules' serial bus. There is no radio: by default every byte is
// answered with itself (and a single-wire read with 0), except that a CYRF6936
// reports a transmission it was told to start as complete: the first read of
// TX_IRQ_STATUS after a TX_CTRL write with bit 7 answers 0x02. Three things can
// be layered on top, mainly for tests:
//  - a script per chip and register: what the data bytes of a register read
//    answer (a fixed value, and one-shot bytes consumed first), and what the
//    first byte of every transaction answers (the status byte of the nRF24L01
//    and the CC2500). Received packets are fed this way.
//  - a responder function that answers every byte itself (overrides scripts).
//  - a hook and a log that see every finished transaction, from chip select to
//    release.
// Nothing here allocates on the transfer path, so the host build may keep it
// on its tick.
#pragma once

#include <cstddef>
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

// Echo again: no responder, no hook, no script, no log, no transmission pending.
void SPIBUS_Reset();
void SPIBUS_SetResponder(SpiResponder r, void* user);
void SPIBUS_SetHook(SpiHook h, void* user);

// ---- scripted answers ---------------------------------------------------------
// Which register a read transaction addresses is decoded per chip from its
// first byte:
//   CYRF6936  bit 7 clear = read of register (byte & 0x3F)
//   A7105     bit 7 clear and bit 6 set = read of (byte & 0x3F); data comes
//             through the single-wire read
//   CC2500    bit 7 set = read (single or burst) of (byte & 0x3F)
//   NRF24L01  0x00-0x1F = read of that register; 0x60 and 0x61 (payload width,
//             receive payload) are keys of their own
// A data byte of such a read answers, in this order: the next one-shot byte
// queued for that register, the register's fixed value, the emulated chip's
// answer (TX_IRQ_STATUS above), the echo.
constexpr int SPIBUS_NUM_KEYS = 256;
constexpr size_t SPIBUS_QUEUE_LEN = 1024;  // one-shot bytes per chip

void SPIBUS_SetRegister(int chip, uint8_t reg, uint8_t value);
void SPIBUS_ClearRegister(int chip, uint8_t reg);
// Appends one-shot answers for reads of `reg`; false (nothing queued) when the
// chip's queue has no room for all of them.
bool SPIBUS_QueueRead(int chip, uint8_t reg, const uint8_t* data, size_t len);
// One-shot answers for `reg` not yet read.
size_t SPIBUS_Pending(int chip, uint8_t reg);
// One-shot answers of `chip` not yet read, for every register.
size_t SPIBUS_Queued(int chip);
// Drops every one-shot answer of `chip`; its fixed values stay.
void SPIBUS_ClearQueue(int chip);
// The read keys above: whether `reg` addresses a register `chip` has.
bool SPIBUS_ValidRegister(int chip, unsigned reg);
// A chip by the name SPIBUS_ChipName gives (any case), or -1.
int SPIBUS_ChipByName(const char* name);
// What the first byte of every transaction to `chip` answers instead of the echo.
void SPIBUS_SetStatus(int chip, uint8_t status);
void SPIBUS_ClearStatus(int chip);
// Forgets every register value, one-shot byte and status of every chip.
void SPIBUS_ClearScript();

// ---- the transaction log ------------------------------------------------------
// Records finished transactions into the caller's array (no allocation here);
// once it is full, further transactions are counted as dropped.
void SPIBUS_StartLog(SpiTransaction* buffer, size_t capacity);
void SPIBUS_StopLog();
size_t SPIBUS_LogCount();
size_t SPIBUS_LogDropped();
// Empties the log, keeping its buffer.
void SPIBUS_ClearLog();
