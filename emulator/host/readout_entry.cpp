/*
 * Makes a read-only FLTK output editable in place for one input. A click runs begin(), which saves
 * the text and unlocks the field; Enter, Escape or loss of focus runs finish(), which locks it
 * again and may set the input. handle() goes by editing_: while it is false, keys and focus are
 * refused and stay with the window.
 */
#include "emulator/host/readout_entry.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>

#include "emulator/common/readout_values.h"
#include "emulator/host/readouts.h"

readout_entry::readout_entry(int x, int y, int w, int h, const char* label, int input)
    : Fl_Output(x, y, w, h, label), input_(input) {
    textsize(10);
    labelsize(10);
    clear_visible_focus();
}

void readout_entry::begin() {
    editing_ = true;
    snprintf(before_, sizeof before_, "%s", value() ? value() : "");
    readonly(0);
    // Only while typed into may it hold the keyboard.
    set_visible_focus();
    Fl::focus(this);
    // Typing replaces the whole value.
    position(size(), 0);
    redraw();
}

void readout_entry::finish(bool take, bool refocus) {
    int32_t v = 0;
    // Parsed first, because the typed text is overwritten below.
    const bool valid = take && READOUT_ParsePercent(value(), v);
    // Cleared before the focus moves: Fl::focus sends FL_UNFOCUS here, which would otherwise run
    // finish() a second time.
    editing_ = false;
    readonly(1);
    clear_visible_focus();
    // The read-out skips a box whose number is unchanged, so rejected text would stay if the old
    // text were not put back.
    value(before_);
    if (refocus && window()) Fl::focus(window());  // the keys work the controls again
    if (valid) READOUT_SetInput(input_, v);
    update_channels();
    redraw();
}

int readout_entry::handle(int event) {
    switch (event) {
        case FL_PUSH:
            if (!editing_) {
                begin();
                return 1;
            }
            Fl_Output::handle(event);
            return 1;
        case FL_DRAG:
        case FL_RELEASE:
            if (editing_) Fl_Output::handle(event);
            return 1;
        case FL_MOUSEWHEEL: {
            if (editing_) return 1;
            // Down is positive; some systems turn Shift+wheel into a sideways turn.
            const int turn = Fl::event_dy() ? Fl::event_dy() : Fl::event_dx();
            // FLTK reports a notch up as -1; negated, it arrives as +1.
            READOUT_Wheel(input_, -turn, (Fl::event_state() & FL_SHIFT) != 0);
            update_channels();
            return 1;
        }
        case FL_KEYBOARD:
            if (!editing_) return 0;
            if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)
                finish(true, true);
            else if (Fl::event_key() == FL_Escape)
                finish(false, true);
            else
                Fl_Output::handle(event);
            // No key typed here reaches the controls.
            return 1;
        case FL_UNFOCUS:
            // The focus is already going elsewhere, so finish() must not pull it to the window.
            if (editing_) finish(true, false);
            return 1;
        case FL_FOCUS: return editing_ ? 1 : 0;
        default: return editing_ ? Fl_Output::handle(event) : 0;
    }
}
