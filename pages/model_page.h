// The model setup page's sub-screens and the rules behind its rows.
#pragma once

#include "core/records.h"

// Sub-screens shown in place of the model page; Exit returns to it.
void MODELPAGE_Config();   // swash setup (helicopters)
void MODELPROTO_Config();  // protocol options
void MODELTRAIN_Config();  // PPM input (trainer) setup
void MODELVIDEO_Config();  // video setup

// The protocol as the page names it: "None", the name, or "*" + the name
// when its transceiver module is missing.
const char* MODELPAGE_ProtocolName(int protocol);
// Changing the protocol: stops the old one, loads the new one with its
// default channel count, cleared options and the power the user last chose
// (150mW without an amplifier), and reorders the channels.
void MODELPAGE_ChangeProtocol(int protocol, TxPower last_power);
// Changing the PPM input mode (0 none, 1 channel, 2 stick, 3 extend).
void MODELPAGE_SetPPMInMode(int mode);
// Start-up: the remembered row.
void MODELPAGE_Init();
