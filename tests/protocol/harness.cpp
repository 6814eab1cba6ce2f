/*
 * Runs a protocol on the virtual clock and turns the raw serial-bus log into register writes,
 * strobes and packets. The free functions only filter a list of transactions, so they work on one
 * callback's traffic or on many joined. The harness steps all pass through RunCallback, which
 * empties the log, moves the clock to the timer's deadline and returns the new traffic through
 * Take. Clock, bus, Model and Transmitter are global state, so two harnesses alive at once would
 * disturb each other.
 */
#include "tests/protocol/harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/rand.h"
#include "core/records.h"
#include "emulator/common/clock_tick.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "protocol/xn297.h"
#include "tests/support/clean_firmware.h"

namespace {
constexpr uint32_t FIRST_TICK_MS = 100;  // CLOCK_Init's first tick

// Half-open range; an empty one gives an empty vector, as for a payload command sent without data.
Bytes bytes_of(const uint8_t* p, size_t from, size_t to) {
    return from < to ? Bytes(p + from, p + to) : Bytes();
}

// Decides from the command byte alone, and needs a data byte after it, so strobes drop out. FIFO
// writes of the CYRF6936 (0xA0) and CC2500 (0x7F) pass too, as registers 0x20 and 0x3F.
bool is_register_write(int chip, const SpiTransaction& t) {
    if (t.len < 2) return false;
    const uint8_t b = t.out[0];
    switch (chip) {
        case SPICHIP_CYRF6936: return (b & 0x80) != 0;
        case SPICHIP_A7105: return (b & 0xC0) == 0;
        case SPICHIP_CC2500: return (b & 0x80) == 0;
        case SPICHIP_NRF24L01: return (b & 0xE0) == 0x20;
        default: return false;
    }
}

// Strips the command bits: on the CC2500 a burst write 0x7E becomes register 0x3E.
uint8_t register_of(int chip, uint8_t b) {
    switch (chip) {
        case SPICHIP_CYRF6936: return b & 0x7F;
        case SPICHIP_NRF24L01: return b & 0x1F;
        default: return b & 0x3F;
    }
}
}  // namespace

Bytes Sent(const SpiTransaction& t) { return bytes_of(t.out, 0, t.len); }
Bytes Answered(const SpiTransaction& t) { return bytes_of(t.in, 0, t.len); }

std::vector<RegWrite> RegisterWrites(const Transactions& log, int chip) {
    std::vector<RegWrite> out;
    for (const auto& t : log)
        if (t.chip == chip && is_register_write(chip, t))
            out.push_back({register_of(chip, t.out[0]), bytes_of(t.out, 1, t.len)});
    return out;
}

// A burst write is found only under its first register, with all its bytes as one entry.
std::vector<Bytes> WritesOf(const Transactions& log, int chip, uint8_t reg) {
    std::vector<Bytes> out;
    for (const auto& w : RegisterWrites(log, chip))
        if (w.reg == reg) out.push_back(w.data);
    return out;
}

Bytes Strobes(const Transactions& log, int chip) {
    Bytes out;
    for (const auto& t : log)
        if (t.chip == chip && t.len == 1) out.push_back(t.out[0]);
    return out;
}

std::vector<Bytes> SentPackets(const Transactions& log, int chip) {
    std::vector<Bytes> out;
    for (const auto& t : log) {
        if (t.chip != chip || t.len < 1) continue;
        switch (chip) {
            case SPICHIP_CYRF6936:
                if (t.out[0] == 0xA0) out.push_back(bytes_of(t.out, 1, t.len));
                break;
            case SPICHIP_A7105:
                // The pointer reset 0xE0 and the FIFO address 0x05 share one transaction, so the
                // payload starts at the third byte.
                if (t.len >= 2 && t.out[0] == 0xE0 && t.out[1] == 0x05)
                    out.push_back(bytes_of(t.out, 2, t.len));
                break;
            case SPICHIP_CC2500:
                if (t.out[0] == 0x7F) out.push_back(bytes_of(t.out, 1, t.len));
                break;
            case SPICHIP_NRF24L01:
                if (t.out[0] == 0xA0) out.push_back(bytes_of(t.out, 1, t.len));
                break;
            default: break;
        }
    }
    return out;
}

Transactions OfChip(const Transactions& log, int chip) {
    Transactions out;
    for (const auto& t : log)
        if (t.chip == chip) out.push_back(t);
    return out;
}

ProtocolHarness::ProtocolHarness(size_t log_capacity) : log_(log_capacity) { Reset(); }

// The body runs before log_ is freed, so the bus is reset while its buffer still exists.
ProtocolHarness::~ProtocolHarness() {
    CLOCK_StopTimer();
    PROTOCOL_RestoreHandlers();
    SPIBUS_Reset();
}

void ProtocolHarness::Reset(uint32_t start_ms, int num_channels) {
    CLOCK_StopTimer();
    SPIBUS_Reset();
    SPIBUS_StartLog(log_.data(), log_.size());

    // The clock ticks from start_ms on.
    HEADLESS_Reset(start_ms - FIRST_TICK_MS);
    CLOCK_Init();
    // For start_ms 0 the unsigned subtraction above wraps to 0xFFFFFF9C, and these 100 ms bring
    // the clock back to 0.
    HEADLESS_Advance(FIRST_TICK_MS);

    // Comes first, so that the settings below are laid over a clean state.
    txtest::ResetFirmware();
    Model.num_channels = static_cast<uint8_t>(num_channels);
    // Every chip fitted on a processor pin of its own; CYRF6936 with amplifier.
    Transmitter.module_enable[0] = {0xBBBBBBBB, 1u << 12};
    Transmitter.module_enable[1] = {0xAAAAAAAA, 1u << 13};
    Transmitter.module_enable[2] = {0xAAAAAAAA, 1u << 14};
    Transmitter.module_enable[3] = {0xAAAAAAAA, 1u << 15};
    Transmitter.module_poweramp = 1;
    SPIBUS_ClearLog();
    callbacks_ = 0;
}

void ProtocolHarness::StartDirect(ProtoHandler handler) { handler(CMD_INIT); }

void ProtocolHarness::StartThroughManager(int protocol) {
    Model.protocol = protocol;
    PROTOCOL_Init(1);
}

bool ProtocolHarness::TimerRunning() const {
    const ClockState st = CLOCK_GetState();
    return st.has_callback && (st.timer_enable & (1u << TIMER_ENABLE));
}

// Untaken traffic from before the call is discarded, so Take any set-up bytes first.
Transactions ProtocolHarness::RunCallback(uint32_t* delay) {
    SPIBUS_ClearLog();
    if (delay) *delay = 0;
    if (!TimerRunning()) return {};
    // Read before advancing, because the callback may set a new deadline.
    const uint32_t deadline = CLOCK_GetState().msec_cbtime[TIMER_ENABLE];
    // At 100 with deadline 105 the clock moves 5 ms; with deadline 98 the difference would wrap,
    // so it moves 1 ms.
    const uint32_t now = CLOCK_getms();
    // The tick at the deadline runs the callback (the next tick when it is due).
    HEADLESS_Advance(CLOCK_Reached(now + 1, deadline) ? 1 : deadline - now);
    callbacks_++;
    // Measured from the old deadline, so a late start does not distort the delay.
    if (delay && TimerRunning()) *delay = CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - deadline;
    return Take();
}

Transactions ProtocolHarness::RunCallbacks(int n) {
    Transactions all;
    for (int i = 0; i < n && TimerRunning(); i++) {
        Transactions one = RunCallback();
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

Bytes ProtocolHarness::NextPacket(int chip, Transactions* log, int max_calls) {
    for (int i = 0; i < max_calls && TimerRunning(); i++) {
        const Transactions t = RunCallback();
        if (log) log->insert(log->end(), t.begin(), t.end());
        const std::vector<Bytes> p = SentPackets(t, chip);
        // A second packet from the same callback appears only in the log.
        if (!p.empty()) return p[0];
    }
    ADD_FAILURE() << "no packet sent to " << SPIBUS_ChipName(chip) << " within " << max_calls << " callbacks";
    return {};
}

std::vector<Bytes> ProtocolHarness::RunPackets(int n, int chip, Transactions* log, int max_calls) {
    std::vector<Bytes> out;
    // max_calls applies to each packet anew, and a failed one leaves an empty entry, so the result
    // has n entries.
    for (int i = 0; i < n; i++) out.push_back(NextPacket(chip, log, max_calls));
    return out;
}

Transactions ProtocolHarness::Take() {
    // A non-fatal failure: the transactions that did fit are still returned.
    if (SPIBUS_LogDropped()) ADD_FAILURE() << SPIBUS_LogDropped() << " bus transactions did not fit the log";
    Transactions out(log_.begin(), log_.begin() + static_cast<ptrdiff_t>(SPIBUS_LogCount()));
    SPIBUS_ClearLog();
    return out;
}

void ProtocolHarness::QueueRead(int chip, uint8_t reg, const Bytes& bytes) {
    ASSERT_TRUE(SPIBUS_QueueRead(chip, reg, bytes.data(), bytes.size())) << "script queue full";
}
