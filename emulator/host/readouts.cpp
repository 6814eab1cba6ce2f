/*
 * Lays out the percentage boxes and rewrites a text only when its number changes. READOUTS_Create
 * needs an open FLTK group to add to; until it has run, update_channels does nothing. The arrays
 * share one index: inputs 1-22 are at 0-21, channels 1-12 at 22-33.
 */
#include "emulator/host/readouts.h"

#include <FL/Fl_Output.H>

#include <array>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "emulator/host/readout_entry.h"
#include "hal/inputs.h"
#include "model/sources.h"

namespace {
constexpr int NUM_INPUT_BOXES = 22;
constexpr int NUM_CHANNEL_BOXES = 12;
constexpr int NUM_BOXES = NUM_INPUT_BOXES + NUM_CHANNEL_BOXES;
constexpr int LABEL_LEN = 10;

// Shows text only: it never takes the keyboard or the mouse from the window.
class readout_box : public Fl_Output {
public:
    readout_box(int x, int y, int w, int h, const char* label) : Fl_Output(x, y, w, h, label) {
        textsize(10);
        labelsize(10);
        clear_visible_focus();
    }
    int handle(int) override { return 0; }
};

std::array<Fl_Output*, NUM_BOXES> boxes;
// FLTK keeps only the pointer to a label, so the characters must outlive the boxes.
std::array<char[LABEL_LEN], NUM_BOXES> labels;
// The value each box shows, so the text is formatted only when it changes.
std::array<int32_t, NUM_BOXES> shown;
// False until the first text is set, so an initial value of 0 is not mistaken for one already
// shown.
std::array<bool, NUM_BOXES> valid;

// Inputs 1-4 are labelled as the physical sticks, the others by source name.
void input_label(int n, char* label) {
    char name[24];
    snprintf(label, LABEL_LEN, "%s", n <= 4 ? tx_stick_names[n - 1] : INPUT_SourceName(name, n));
}

void show(int i, int32_t value) {
    if (valid[i] && shown[i] == value) return;
    // Leaves `shown` untouched, so a change made during typing is still noticed afterwards.
    if (!boxes[i]->readonly()) return;  // being typed into
    char text[16];
    // 10000 stands for 100 %: 1234 gives " 12.34%".
    snprintf(text, sizeof text, "%6.2f%%", value * 100.0 / 10000);
    if (!boxes[i]->value() || strcmp(boxes[i]->value(), text) != 0) boxes[i]->value(text);
    shown[i] = value;
    valid[i] = true;
}
}  // namespace

void READOUTS_Create() {
    valid.fill(false);
    for (int n = 1; n <= NUM_INPUT_BOXES; n++) {
        const int column = n <= 11 ? 0 : 1;
        const int row = column ? n - 12 : n - 1;
        input_label(n, labels[n - 1]);
        boxes[n - 1] = new readout_entry(column ? 626 : 486, 5 + 20 * row, 60, 15, labels[n - 1], n);
    }
    constexpr int channel_x[3] = {446, 546, 656};
    for (int c = 1; c <= NUM_CHANNEL_BOXES; c++) {
        const int i = NUM_INPUT_BOXES + c - 1;
        snprintf(labels[i], LABEL_LEN, "Ch%d", static_cast<uint8_t>(c));
        // Four boxes to a column: channel 6 has index 5, so column 1 and row 1, at x 546, y 263.
        boxes[i] = new readout_box(channel_x[(c - 1) / 4], 243 + 20 * ((c - 1) % 4), 50, 15, labels[i]);
    }
}

void update_channels(void*) {
    if (!boxes[0]) return;
    for (int n = 1; n <= NUM_INPUT_BOXES; n++) show(n - 1, CHAN_ReadInput(n));
    for (int c = 0; c < NUM_CHANNEL_BOXES; c++) show(NUM_INPUT_BOXES + c, Channels[c]);
}
