// The "Mixer" page and its editors (limits, mixer lines, curves) share one
// state record in pagemem: each editor replaces the list's objects and comes
// back to the list.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "gui/gui.h"

constexpr int MIXPAGE_MAX_LINES = 10;  // lines one slot can be given here

enum class MixScreen : uint8_t { List, Limits, Editor, Curves, Other };

// The mixer editor's working copy of one slot.
struct MixEditor {
    Mixer lines[MIXPAGE_MAX_LINES];
    Limit limit;
    uint8_t channel;
    uint8_t template_type;
    uint8_t current;      // the line the form and the graph show
    uint8_t num_lines;    // lines saved
    uint8_t num_complex;  // the count chosen on the complex form
    uint8_t link;         // bit 0: mid rate follows high rate; bit 1: low rate
};

// The limits editor: edits reach the model on the next 100 ms pass.
struct MixLimitEdit {
    Limit limit;
    uint8_t channel;
    uint8_t changed;
};

struct MixCurveEdit {
    Curve copy;
    Curve* target;
    void (*back)();
    uint8_t point;      // the point "Value" edits
    uint8_t symmetric;  // expo / dead band: point 1 follows point 0
    uint8_t invert;     // the line's source is inverted: the graph is mirrored
};

struct MixerPage {
    MixEditor ed;
    MixLimitEdit lim;
    MixCurveEdit curve;
    int32_t cache[NUM_SOURCES + 1];  // the source values the graphs show, by source number
    uint8_t order[NUM_CHANNELS];     // the reorder screen's list
    MixScreen screen;
    int kb_result;  // set by the keyboard: 1 DONE, 0 Exit
    char kb_text[10];
};

MixerPage& MIXPAGE_State();

// INPUT_SourceName of channel slot `data` (a number).
const char* MIXPAGE_ChannelNameCB(GuiObject* obj, const void* data);
// The slot's name in the list's first column and the editors' titles.
const char* MIXPAGE_ChanNameProtoCB(GuiObject* obj, const void* data);

// Output channels shown: num_channels, never more than the 16 there are.
int MIXPAGE_NumOutputs();
// The heli's virtual channels 1-3 carry the swash inputs while an output
// channel has a cyclic template.
bool MIXPAGE_HasCyclic();

// Start-up state: the list opens on its first row.
void MIXPAGE_Init();
// The list again, with the remembered row.
void MIXPAGE_ShowList();
// Opens the limits editor on channel `channel` (0-15).
void MIXPAGE_EditLimits(unsigned channel);
// Opens the mixer editor on slot `slot` (0-25).
void MIXPAGE_EditMixers(unsigned slot);
// The 100 ms work of the open editor.
void MIXPAGE_LimitsEvent();
void MIXPAGE_EditorEvent();
// The curve editor on `curve` (a type above "fixed"); `back` rebuilds the
// screen it came from.
void MIXPAGE_EditCurves(Curve* curve, void (*back)(), bool invert);
// The editor's lines as committed by a long press of Enter.
void MIXPAGE_CommitEditor();
