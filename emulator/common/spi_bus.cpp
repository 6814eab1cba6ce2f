#include "emulator/common/spi_bus.h"

#include "core/target.h"

namespace {
SpiTransaction current;
bool active;
SpiResponder responder;
void* responder_user;
SpiHook hook;
void* hook_user;
int last_selected = SPICHIP_CYRF6936;

constexpr const char* chip_names[SPICHIP_COUNT] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};

void finish() {
    if (active && hook && current.len) hook(current, hook_user);
    active = false;
    current.len = 0;
}
}  // namespace

const char* SPIBUS_ChipName(int chip) {
    return (chip >= 0 && chip < SPICHIP_COUNT) ? chip_names[chip] : "?";
}

void SPIBUS_Reset() {
    active = false;
    current = {};
    responder = nullptr;
    responder_user = nullptr;
    hook = nullptr;
    hook_user = nullptr;
    last_selected = SPICHIP_CYRF6936;
}

void SPIBUS_SetResponder(SpiResponder r, void* user) {
    responder = r;
    responder_user = user;
}

void SPIBUS_SetHook(SpiHook h, void* user) {
    hook = h;
    hook_user = user;
}

void PROTOSPI_Select(int module, int selected) {
    if (selected) {
        finish();
        active = true;
        last_selected = module;
        current.chip = module;
        current.time_ms = CLOCK_getms();
        current.len = 0;
    } else {
        finish();
    }
}

uint8_t PROTOSPI_xfer(uint8_t byte) {
    const int chip = active ? current.chip : last_selected;
    const int index = active ? current.len : 0;
    const uint8_t answer = responder ? responder(chip, index, byte, responder_user) : byte;
    if (active && current.len < SPIBUS_MAX_XFER) {
        current.out[current.len] = byte;
        current.in[current.len] = answer;
        current.len++;
    }
    return answer;
}

uint8_t PROTOSPI_read3wire() {
    return responder ? responder(SPICHIP_A7105, active ? current.len : 0, 0, responder_user) : 0;
}
