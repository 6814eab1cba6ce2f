// Which transceiver modules are fitted, the module switch and the chip-select
// hooks the chip drivers call around every transfer.
#include "hal/serial_bus.h"
#include "protocol/protocol.h"

namespace {

bool valid_module(int m) { return m >= 0 && m < NUM_MODULES; }

bool switch_fitted() { return Transmitter.module_enable[MULTIMOD].port != PORT_NONE; }

// Lines routed through the module switch need a moment to settle.
void switch_settle(int module) {
    if (!valid_module(module) || !switch_fitted()) return;
    if (Transmitter.module_enable[module].port != PORT_SWITCH) return;
    volatile int spin = 0;
    for (int i = 0; i < 20; i++) spin = spin + 1;
}

}  // namespace

int PROTOCOL_HasModule(int protocol) {
    const int m = PROTOCOL_GetModule(protocol);
    if (!valid_module(m)) return 1;  // needs none
    return Transmitter.module_enable[m].port != PORT_NONE ? 1 : 0;
}

int PROTOCOL_HasPowerAmp(int protocol) {
    const int m = PROTOCOL_GetModule(protocol);
    if (!valid_module(m)) return 0;
    return (Transmitter.module_poweramp >> m) & 1;
}

int PROTOCOL_SetSwitch(int module) {
    if (!switch_fitted()) return 0;
    const int pattern = SPI_ProtoGetPinConfig(module, 0);
    return SPI_ConfigSwitch(0x0F, static_cast<unsigned>(pattern) ^ 0x0F);
}

void PROTO_CS_LO(int module) {
    switch_settle(module);
    PROTOSPI_Select(module, 1);
}

void PROTO_CS_HI(int module) {
    PROTOSPI_Select(module, 0);
    switch_settle(module);
}
