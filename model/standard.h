// The "Standard" mixer mode (a traditional helicopter set up through fixed
// screens, still built from mixer lines) and the channel order by protocol.
#pragma once

#include <cstdint>

// Channel roles (0-based slots) and switch assignments (source numbers).
struct StdChannelMap {
    uint8_t aile;      // slot of the aileron command (virtual channel 1)
    uint8_t elev;      // slot of the elevator command (virtual channel 2)
    uint8_t throttle;  // output channel of the throttle
    uint8_t rudd;
    uint8_t pitch;        // slot of collective pitch (virtual channel 3)
    uint8_t gear;         // gyro output
    uint8_t aux2;         // second gyro output
    uint8_t actual_aile;  // aileron and elevator outputs in the protocol's order
    uint8_t actual_elev;
    uint8_t fly_mode_sw;
    uint8_t hold_sw;
    uint8_t gyro_sw;
    uint8_t dr_ail_sw;
    uint8_t dr_ele_sw;
    uint8_t dr_rud_sw;
};
extern StdChannelMap mapped_std_channels;

// Moves everything that refers to channels 1-5 from the order `from` (five
// input numbers) to the current protocol's order.
void RemapChannelsForProtocol(const uint8_t* from);

const char* STDMIXER_ModeName(int mode);
// In standard mode: the default roles, then the switches read back from the
// model and its lines rebuilt from them. After every model or template load.
void STDMIXER_Preset();
void STDMIXER_InitSwitches();
// Rebuilds the standard channels' lines: one per position of their switch.
void STDMIXER_SaveSwitches();
// Lays the standard setup out in the current protocol's channel order.
void STDMIXER_SetChannelOrderByProtocol();
// Whether the lines have the shape the standard screens need. Sets the
// standard roles and reads the switch assignment back from the model, ready
// for STDMIXER_SaveSwitches when standard mode is switched on.
int STDMIXER_ValidateTraditionModel();
