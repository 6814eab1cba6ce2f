/*
 * Clears the model record and the standard channel map, then has the timer and input modules reset
 * their own state.
 */
#include "model/model_reset.h"

#include <cstring>

#include "core/records.h"
#include "model/sources.h"
#include "model/standard.h"
#include "model/timer.h"

void MODEL_Reset() {
    std::memset(&Model, 0, sizeof(Model));
    std::memset(&mapped_std_channels, 0, sizeof(mapped_std_channels));
    TIMER_Init();
    INPUT_Init();
}
