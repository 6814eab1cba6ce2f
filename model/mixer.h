// The mixer engine: inputs, trims, mixer lines, swash mixing and limits into
// the 16 output channels. MIXER_CalcChannels runs on the 5 ms clock slot; the
// rest is called from the event loop between two cycles.
#pragma once

#include <cstdint>

#include "core/records.h"

// Limit steps chosen by MIXER_ApplyLimits and MIXER_GetChannel.
enum : int {
    APPLY_REVERSE = 0x01,
    APPLY_LIMITS = 0x02,
    APPLY_SAFETY = 0x04,
    APPLY_SUBTRIM = 0x08,
    APPLY_SCALAR = 0x10,
    APPLY_SPEED = 0x80,
    APPLY_ALL = 0xFF,
};

// ---- the cycle ----------------------------------------------------------------
// Zeroes raw and Channels (start-up).
void MIXER_Init();
// Back to power-on: MIXER_Init, the PPM inputs zeroed and unsynchronised, the
// trim tones on the buzzer.
void MIXER_Reset();
// One mixer cycle: inputs, lines, swash outputs, limits into Channels.
void MIXER_CalcChannels();
// Fills raw 1-22 for this cycle (and 49-56 in PPM extend mode).
void MIXER_UpdateRawInputs();
// Runs every used mixer line once, in list order.
void MIXER_EvalMixers(int32_t* raw);
// Applies one line; `orig` is the destination's value before this cycle's
// lines (nullptr: delay and beep lines do nothing).
void MIXER_ApplyMixer(Mixer* mixer, int32_t* raw, const int32_t* orig);
// Swash output n = 1..3 from virtual channels 1-3.
int32_t MIXER_CreateCyclicOutput(const int32_t* raw, unsigned n);
// Output of channel slot 0-25 with the chosen limit steps (virtual slots get
// none). Slots beyond 25 read 0.
int32_t MIXER_GetChannel(unsigned channel, int flags);
// The limit pipeline of output channel `channel`; `previous` (Channels, or
// nullptr) feeds the speed step.
int32_t MIXER_ApplyLimits(unsigned channel, const Limit* limit, const int32_t* raw, const int32_t* previous,
                          int flags);

// ---- sources ----------------------------------------------------------------
// The hardware input carrying function n (1 AIL, 2 ELE, 3 THR, 4 RUD) in the
// transmitter's stick mode; other numbers map to themselves.
int MIXER_MapChannel(int n);
// Value of source `src` (low 7 bits; no inversion): raw for inputs and PPM
// inputs, the channel's output with `flags` for channels 23-48, 0 beyond 56.
int32_t MIXER_GetSourceVal(unsigned src, int flags);
// Whether a switch source is on: above -90 %, with only the safety step for
// channels; bit 7 inverts. Source 0 is off.
int MIXER_SourceAsBoolean(unsigned src);
// raw (indexed by source number).
int32_t* MIXER_GetInputs();
// Copies raw[i] into values[i - 1] for the inputs i = 1..22 that differ from
// it by more than `threshold`; 1 when any was copied. `values` holds 22 entries.
int MIXER_GetCachedInputs(int32_t* values, unsigned threshold);

// ---- the line list -------------------------------------------------------------
// Copies up to `max` used lines of `slot` into `out`, in list order; the count.
unsigned MIXER_GetMixers(unsigned slot, Mixer* out, unsigned max);
// Replaces the lines of one slot (the slot of lines[0]) by `lines`; count 0
// only compacts and orders the list. 0, changing nothing, when the lines would
// not fit; else 1.
int MIXER_SetMixers(const Mixer* lines, unsigned count);
Mixer* MIXER_GetAllMixers();
Trim* MIXER_GetAllTrims();
// Prepares a new line for slot `channel` (flags and smooth bit kept).
void MIXER_InitMixer(Mixer* mixer, unsigned channel);

// ---- limits and templates ------------------------------------------------------
void MIXER_SetDefaultLimit(Limit* limit);
// An all-zero record for channels above 15.
void MIXER_GetLimit(unsigned channel, Limit* out);
// Ignored for channels above 15.
void MIXER_SetLimit(unsigned channel, const Limit* in);
unsigned MIXER_GetTemplate(unsigned slot);
void MIXER_SetTemplate(unsigned slot, unsigned t);
const char* MIXER_TemplateName(unsigned t);
const char* MIXER_SwashType(unsigned t);

// ---- trims ------------------------------------------------------------------
// (Re-)registers the trim buttons of all trims with the button chain.
void MIXER_RegisterTrimButtons();
// The button callback: steps trims or flips switch-like trims.
int MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void* data);
// The active value slot of trim i (chosen by its switch); nullptr for i > 9.
int8_t* MIXER_GetTrim(unsigned i);
// Trim i's value on the channel scale.
int32_t MIXER_GetTrimValue(unsigned i);
// Whether some trim acts on source `src`.
int MIXER_SourceHasTrim(unsigned src);

// Where the mixer's tones go (trim steps, beep lines). The buzzer unless a
// test listens in; nullptr restores the buzzer.
using MixerToneFn = void (*)(unsigned frequency, unsigned volume, unsigned msec);
void MIXER_SetToneOutput(MixerToneFn tone);
