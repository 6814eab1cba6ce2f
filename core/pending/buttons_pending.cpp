/*
 * Button handling that does nothing: a call scans no buttons and notifies no listener.
 */
#include "core/buttons.h"
void BUTTON_Handler() {}
