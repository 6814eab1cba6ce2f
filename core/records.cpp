/*
 * Storage for the shared records, zeroed before start-up code runs.
 */
#include "core/records.h"

ModelConfig Model;
TxConfig Transmitter;
int32_t raw[NUM_SOURCES + 1];
int32_t Channels[NUM_OUT_CHANNELS];
volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
volatile uint8_t ppmSync;
