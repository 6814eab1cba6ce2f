// An input's read-out that also takes a value: click it and type a
// percentage (Return sets it, Escape keeps the old one, clicking elsewhere
// sets it too), or turn the mouse wheel over it.
#pragma once

#include <FL/Fl_Output.H>

class readout_entry : public Fl_Output {
public:
    readout_entry(int x, int y, int w, int h, const char* label, int input);
    int handle(int event) override;
    // While typed into, the read-out's text is the user's.
    bool editing() const { return editing_; }

private:
    void begin();
    void finish(bool take, bool refocus);

    int input_;
    bool editing_ = false;
    char before_[16] = "";
};
