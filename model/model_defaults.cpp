/*
 * Writes the default values into Model. MODEL_SetDefaults zeroes the whole record and then calls
 * MODEL_SetMixingDefaults, which can also run alone to reset the mixing part and leave the rest of
 * the model as it is.
 */
#include "model/model_defaults.h"

#include <cstring>

#include "core/records.h"
#include "model/mixer.h"

void MODEL_SetMixingDefaults() {
    std::memset(Model.mixers, 0, sizeof(Model.mixers));
    std::memset(Model.templates, 0, sizeof(Model.templates));
    std::memset(Model.trims, 0, sizeof(Model.trims));
    Model.swash_type = SWASH_TYPE_NONE;
    Model.swash_invert = 0;
    // The lines stay unused, as their src is 0 from the clearing above.
    for (Mixer& m : Model.mixers) {
        m.scalar = MODEL_DEFAULT_SCALAR;
        MIXER_SetUseTrim(m, true);
    }
    for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
    for (Trim& t : Model.trims) t.step = MODEL_DEFAULT_TRIM_STEP;
    Model.ail_mix = Model.ele_mix = Model.col_mix = MODEL_DEFAULT_SWASH_MIX;
    for (int8_t& m : Model.ppm_map) m = MODEL_DEFAULT_PPM_MAP;
    Model.centerpw = MODEL_DEFAULT_CENTER_PW;
    Model.deltapw = MODEL_DEFAULT_DELTA_PW;
}

void MODEL_SetDefaults() {
    std::memset(&Model, 0, sizeof(Model));
    MODEL_SetMixingDefaults();
}
