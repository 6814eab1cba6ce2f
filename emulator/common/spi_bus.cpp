#include "emulator/common/spi_bus.h"

#include <strings.h>

#include <cstring>

#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"

namespace {
constexpr const char* chip_names[SPICHIP_COUNT] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};
constexpr int NO_KEY = -1;

struct QueuedByte {
    uint8_t key;
    uint8_t value;
};

struct ChipScript {
    int16_t value[SPIBUS_NUM_KEYS];  // -1: not scripted
    int16_t status;                  // -1: not scripted
    QueuedByte queue[SPIBUS_QUEUE_LEN];
    size_t queued;
};

SpiTransaction current;
bool active;
int index_in_xfer;  // bytes moved in this transaction, also past SPIBUS_MAX_XFER
int read_key;       // register the transaction reads, or NO_KEY
int last_selected = SPICHIP_CYRF6936;

SpiResponder responder;
void* responder_user;
SpiHook hook;
void* hook_user;

ChipScript scripts[SPICHIP_COUNT];

// The one piece of chip behaviour the bus plays itself: a CYRF6936 told to
// send (TX_CTRL bit 7) reports the transmission complete (TX_IRQ_STATUS bit 1)
// on the next read of that register, which clears it, as the chip does.
// Without it the echo reads 0 and a protocol that waits for completion never
// hops nor takes its bound code.
constexpr uint8_t CYRF_TX_CTRL_REG = 0x02;
constexpr uint8_t CYRF_TX_GO = 0x80;
constexpr uint8_t CYRF_TX_IRQ_STATUS_REG = 0x04;
constexpr uint8_t CYRF_TX_COMPLETE = 0x02;
bool cyrf_tx_complete;

// Notes a finished transaction's effect on the emulated chip state.
void emulate_chip(const SpiTransaction& t) {
    if (t.chip == SPICHIP_CYRF6936 && t.len >= 2 && t.out[0] == (0x80 | CYRF_TX_CTRL_REG) &&
        (t.out[1] & CYRF_TX_GO))
        cyrf_tx_complete = true;
}

// The emulated chip's answer to a data byte of a read of `key`, or -1 (echo).
int chip_answer(int chip, int key) {
    if (chip == SPICHIP_CYRF6936 && key == CYRF_TX_IRQ_STATUS_REG && cyrf_tx_complete) {
        cyrf_tx_complete = false;
        return CYRF_TX_COMPLETE;
    }
    return -1;
}

SpiTransaction* log_buffer;
size_t log_capacity;
size_t log_count;
size_t log_dropped;

bool valid_chip(int chip) { return chip >= 0 && chip < SPICHIP_COUNT; }

void clear_script(ChipScript& s) {
    for (auto& v : s.value) v = -1;
    s.status = -1;
    s.queued = 0;
}

// The register a transaction reads, from its first byte.
int decode_read_key(int chip, uint8_t first) {
    switch (chip) {
        case SPICHIP_CYRF6936: return (first & 0x80) ? NO_KEY : (first & 0x3F);
        case SPICHIP_A7105: return ((first & 0xC0) == 0x40) ? (first & 0x3F) : NO_KEY;
        case SPICHIP_CC2500: return (first & 0x80) ? (first & 0x3F) : NO_KEY;
        case SPICHIP_NRF24L01:
            if (first <= 0x1F || first == 0x60 || first == 0x61) return first;
            return NO_KEY;
        default: return NO_KEY;
    }
}

// Takes the first one-shot byte queued for `key`, keeping the order of the rest.
bool pop_queued(ChipScript& s, int key, uint8_t& out) {
    for (size_t i = 0; i < s.queued; i++) {
        if (s.queue[i].key != key) continue;
        out = s.queue[i].value;
        memmove(&s.queue[i], &s.queue[i + 1], (s.queued - i - 1) * sizeof(QueuedByte));
        s.queued--;
        return true;
    }
    return false;
}

uint8_t scripted_answer(int chip, int index, uint8_t sent) {
    if (!valid_chip(chip)) return sent;
    ChipScript& s = scripts[chip];
    if (index == 0) {
        read_key = decode_read_key(chip, sent);
        return s.status >= 0 ? static_cast<uint8_t>(s.status) : sent;
    }
    if (read_key == NO_KEY) return sent;
    uint8_t v;
    if (pop_queued(s, read_key, v)) return v;
    if (s.value[read_key] >= 0) return static_cast<uint8_t>(s.value[read_key]);
    const int chip_value = chip_answer(chip, read_key);
    return chip_value >= 0 ? static_cast<uint8_t>(chip_value) : sent;
}

void record(uint8_t out, uint8_t in) {
    if (active && current.len < SPIBUS_MAX_XFER) {
        current.out[current.len] = out;
        current.in[current.len] = in;
        current.len++;
    }
    index_in_xfer++;
}

void finish() {
    if (active && current.len) {
        emulate_chip(current);
        if (hook) hook(current, hook_user);
        if (log_buffer) {
            if (log_count < log_capacity)
                log_buffer[log_count++] = current;
            else
                log_dropped++;
        }
    }
    active = false;
    current.len = 0;
    index_in_xfer = 0;
    read_key = NO_KEY;
}

struct ScriptInit {
    ScriptInit() {
        for (auto& s : scripts) clear_script(s);
    }
} script_init;
}  // namespace

const char* SPIBUS_ChipName(int chip) { return valid_chip(chip) ? chip_names[chip] : "?"; }

void SPIBUS_Reset() {
    active = false;
    current = {};
    index_in_xfer = 0;
    read_key = NO_KEY;
    responder = nullptr;
    responder_user = nullptr;
    hook = nullptr;
    hook_user = nullptr;
    last_selected = SPICHIP_CYRF6936;
    cyrf_tx_complete = false;
    SPIBUS_ClearScript();
    SPIBUS_StopLog();
}

void SPIBUS_SetResponder(SpiResponder r, void* user) {
    responder = r;
    responder_user = user;
}

void SPIBUS_SetHook(SpiHook h, void* user) {
    hook = h;
    hook_user = user;
}

void SPIBUS_SetRegister(int chip, uint8_t reg, uint8_t value) {
    if (valid_chip(chip)) scripts[chip].value[reg] = value;
}

void SPIBUS_ClearRegister(int chip, uint8_t reg) {
    if (valid_chip(chip)) scripts[chip].value[reg] = -1;
}

bool SPIBUS_QueueRead(int chip, uint8_t reg, const uint8_t* data, size_t len) {
    if (!valid_chip(chip)) return false;
    ChipScript& s = scripts[chip];
    if (len > SPIBUS_QUEUE_LEN - s.queued) return false;
    for (size_t i = 0; i < len; i++) s.queue[s.queued++] = {reg, data[i]};
    return true;
}

size_t SPIBUS_Pending(int chip, uint8_t reg) {
    if (!valid_chip(chip)) return 0;
    size_t n = 0;
    for (size_t i = 0; i < scripts[chip].queued; i++) n += scripts[chip].queue[i].key == reg;
    return n;
}

size_t SPIBUS_Queued(int chip) { return valid_chip(chip) ? scripts[chip].queued : 0; }

void SPIBUS_ClearQueue(int chip) {
    if (valid_chip(chip)) scripts[chip].queued = 0;
}

bool SPIBUS_ValidRegister(int chip, unsigned reg) {
    if (chip == SPICHIP_NRF24L01) return reg <= 0x1F || reg == 0x60 || reg == 0x61;
    return valid_chip(chip) && reg <= 0x3F;
}

int SPIBUS_ChipByName(const char* name) {
    for (int i = 0; i < SPICHIP_COUNT; i++)
        if (strcasecmp(name, chip_names[i]) == 0) return i;
    return -1;
}

void SPIBUS_SetStatus(int chip, uint8_t status) {
    if (valid_chip(chip)) scripts[chip].status = status;
}

void SPIBUS_ClearStatus(int chip) {
    if (valid_chip(chip)) scripts[chip].status = -1;
}

void SPIBUS_ClearScript() {
    for (auto& s : scripts) clear_script(s);
}

void SPIBUS_StartLog(SpiTransaction* buffer, size_t capacity) {
    log_buffer = buffer;
    log_capacity = buffer ? capacity : 0;
    log_count = 0;
    log_dropped = 0;
}

void SPIBUS_StopLog() { SPIBUS_StartLog(nullptr, 0); }
size_t SPIBUS_LogCount() { return log_count; }
size_t SPIBUS_LogDropped() { return log_dropped; }

void SPIBUS_ClearLog() {
    log_count = 0;
    log_dropped = 0;
}

void PROTOSPI_Select(int module, int selected) {
    finish();
    if (selected) {
        active = true;
        last_selected = module;
        current.chip = module;
        current.time_ms = CLOCK_getms();
    }
}

uint8_t PROTOSPI_xfer(uint8_t byte) {
    const int chip = active ? current.chip : last_selected;
    const int index = active ? index_in_xfer : 0;
    const uint8_t answer =
        responder ? responder(chip, index, byte, responder_user) : scripted_answer(chip, index, byte);
    record(byte, answer);
    return answer;
}

// The A7105 answers a read on its data line: nothing is sent, the line idles
// low, so an unscripted read gives 0.
uint8_t PROTOSPI_read3wire() {
    const int index = active ? index_in_xfer : 0;
    const uint8_t answer = responder ? responder(SPICHIP_A7105, index, 0, responder_user)
                                     : scripted_answer(SPICHIP_A7105, index, 0);
    record(0x00, answer);
    return answer;
}
