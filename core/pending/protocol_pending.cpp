/*
 * Protocol calls that set up no module and raise no dialog.
 */
#include "protocol/protocol.h"
void PROTOCOL_InitModules() {}
void PROTOCOL_CheckDialogs() {}
