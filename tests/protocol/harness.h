// The protocol test harness: a clean transmitter on the virtual clock, the
// serial-bus log, scripted chip answers, and the protocol timer run for a given
// number of callbacks. Written once for every protocol test.
//
//   ProtocolHarness h;                       // Reset(): clean state, log on
//   Model.fixed_id = 0x123456;
//   h.StartDirect(DEVO_Cmds);                // or h.StartThroughManager(PROTOCOL_DEVO)
//   h.Take();                                // drop the set-up traffic
//   auto log = h.RunCallbacks(8);            // what eight timer calls wrote
//   auto packets = SentPackets(log, SPICHIP_CYRF6936);
//   auto next = h.RunPackets(10, SPICHIP_CYRF6936);  // the next ten packets
//   h.QueueRead(SPICHIP_CYRF6936, 0x21, received_bytes);  // next RX_BUFFER reads
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "emulator/common/spi_bus.h"
#include "protocol/interface.h"

using Bytes = std::vector<uint8_t>;
using Transactions = std::vector<SpiTransaction>;

// What one transaction sent (or answered), as a byte vector.
Bytes Sent(const SpiTransaction& t);
Bytes Answered(const SpiTransaction& t);

// A register write as the chip decodes it: register, then the data bytes.
struct RegWrite {
    uint8_t reg;
    Bytes data;
    bool operator==(const RegWrite&) const = default;
};

// Register writes of `chip` in `log`, in order (strobes and reads left out).
std::vector<RegWrite> RegisterWrites(const Transactions& log, int chip);
// The data bytes of every write of `reg`.
std::vector<Bytes> WritesOf(const Transactions& log, int chip, uint8_t reg);
// Single-byte commands (A7105 and CC2500 strobes, nRF24L01 flushes) of `chip`.
Bytes Strobes(const Transactions& log, int chip);
// Packets handed to the chip's transmit buffer or FIFO:
//   CYRF6936 TX_BUFFER writes, A7105 FIFO writes (after the write-pointer
//   reset), CC2500 TX FIFO burst writes, nRF24L01 W_TX_PAYLOAD.
std::vector<Bytes> SentPackets(const Transactions& log, int chip);
// Transactions of one chip only.
Transactions OfChip(const Transactions& log, int chip);

class ProtocolHarness {
public:
    explicit ProtocolHarness(size_t log_capacity = 8192);
    ~ProtocolHarness();
    ProtocolHarness(const ProtocolHarness&) = delete;
    ProtocolHarness& operator=(const ProtocolHarness&) = delete;

    // Power-on: the virtual clock at `start_ms` with its first tick run, no
    // protocol timer, the bus echoing (but for the CYRF6936's transmit status,
    // see spi_bus.h) with an empty log, a zeroed model with
    // `num_channels` channels, default transmitter modules (CYRF6936 fitted),
    // telemetry cleared, the shared random generator at its start value.
    void Reset(uint32_t start_ms = 0, int num_channels = 8);

    // Starts a protocol's handler directly with CMD_INIT.
    void StartDirect(ProtoHandler handler);
    // Starts protocol `protocol` through the manager, past the safety check.
    void StartThroughManager(int protocol);

    // Runs the protocol timer for `n` callbacks (fewer when the protocol stops
    // its timer) and answers the transactions they made.
    Transactions RunCallbacks(int n);
    // Runs callbacks until the next packet has been handed to `chip` (see
    // SentPackets), at most `max_calls` of them; a failure when none was.
    // Every transaction of those callbacks is appended to `log` when given.
    Bytes NextPacket(int chip, Transactions* log = nullptr, int max_calls = 16);
    // The next `n` packets the same way.
    std::vector<Bytes> RunPackets(int n, int chip, Transactions* log = nullptr, int max_calls = 16);
    // One callback: its transactions, and the delay it asked for (0 when the
    // timer was stopped).
    Transactions RunCallback(uint32_t* delay = nullptr);
    // True while the protocol timer is armed.
    bool TimerRunning() const;
    // Callbacks run since Reset.
    int Callbacks() const { return callbacks_; }

    // Everything logged since the last Take (or Reset), and empties the log.
    Transactions Take();

    // Scripted answers (see emulator/common/spi_bus.h).
    void SetRegister(int chip, uint8_t reg, uint8_t value) { SPIBUS_SetRegister(chip, reg, value); }
    void ClearRegister(int chip, uint8_t reg) { SPIBUS_ClearRegister(chip, reg); }
    void QueueRead(int chip, uint8_t reg, const Bytes& bytes);
    void QueueRead(int chip, uint8_t reg, std::initializer_list<uint8_t> bytes) {
        QueueRead(chip, reg, Bytes(bytes));
    }
    size_t Pending(int chip, uint8_t reg) const { return SPIBUS_Pending(chip, reg); }
    void SetStatus(int chip, uint8_t status) { SPIBUS_SetStatus(chip, status); }

private:
    std::vector<SpiTransaction> log_;
    int callbacks_ = 0;
};
