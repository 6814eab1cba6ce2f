/*
 * An alarm check that reads no telemetry and sounds nothing.
 */
#include "model/telemetry.h"
void TELEMETRY_Alarm() {}
