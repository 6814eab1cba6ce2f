/*
 * Runs a second window with a row per telemetry value: name, entry and current text.
 * TELEMPANEL_Toggle creates it on first use; showing it starts refresh(), which builds the rows,
 * rebuilds them when the telemetry type or protocol changes, and re-arms itself while the window
 * is shown. Enter in an entry calls entered(), which feeds the text in with the tick blocked and
 * reports the outcome in the status line.
 */
#include "emulator/host/telemetry_panel.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include <array>
#include <string>

#include "core/records.h"
#include "emulator/common/telemetry_feed.h"
#include "emulator/host/host_clock.h"
#include "model/telemetry.h"

namespace {
constexpr int MAX_ROWS = TELEM_DSM_LAST + (TELEM_GPS_LAST - TELEM_GPS_LAT + 1);
constexpr int ROW_H = 22;
constexpr int NAME_W = 80, ENTRY_W = 90, SHOWN_W = 150;
// Comes to 350; a row ends at x 328, which leaves 22 for the scroll bar.
constexpr int PANEL_W = NAME_W + ENTRY_W + SHOWN_W + 30;
constexpr int PANEL_H = 420;
constexpr int STATUS_H = 40;
constexpr double REFRESH_S = 0.2;

// The strings back the FLTK labels, which hold only pointers, so a Row must stay in place while
// its widgets exist. Its index in `rows` is the entry's callback data.
struct Row {
    int telem;
    std::string name;
    Fl_Box* label;
    Fl_Input* entry;
    Fl_Box* shown;
    std::string shown_text;
};

Fl_Window* panel;
Fl_Scroll* list;
Fl_Box* status;
std::string status_text;
std::array<Row, MAX_ROWS> rows;
int num_rows;
int built_kind = -1;
int built_protocol = -1;

void say(const std::string& text) {
    status_text = text;
    status->label(status_text.c_str());
    status->redraw();
}

void entered(Fl_Widget*, void* data) {
    Row& r = rows[reinterpret_cast<intptr_t>(data)];
    std::string error;
    // The tick's protocol writes `Telemetry` too: none runs meanwhile.
    HOSTCLOCK_BlockInThisThread(true);
    const bool ok = TELEMFEED_ReceiveText(r.name.c_str(), r.entry->value(), error);
    HOSTCLOCK_BlockInThisThread(false);
    if (ok) {
        char text[TELEM_STR_SIZE];
        say(r.name + " received: " + TELEMETRY_GetValueStr(text, static_cast<unsigned>(r.telem)));
    } else {
        say(error);
    }
    // The next value typed replaces this one.
    r.entry->position(r.entry->size(), 0);
}

// One row per value of the current kind, then the GPS fields.
void build() {
    // Deletes the old rows' widgets; from here only rows below num_rows hold usable pointers.
    list->clear();
    list->begin();
    num_rows = 0;
    for (int i = 0; TELEMFEED_Listed(i) >= 0 && num_rows < MAX_ROWS; i++) {
        const int n = TELEMFEED_Listed(i);
        char name[TELEM_STR_SIZE];
        TELEMETRY_ShortName(name, static_cast<unsigned>(n));
        // Values without a name get no row, so a row's index can differ from its place in the
        // list; r.telem keeps the real number.
        if (!name[0]) continue;
        Row& r = rows[num_rows];
        r.telem = n;
        r.name = name;
        // The new box starts without a label. With the old text remembered, refresh() would take
        // an unchanged value as already drawn.
        r.shown_text.clear();
        const int y = list->y() + 4 + num_rows * ROW_H;
        r.label = new Fl_Box(list->x() + 4, y, NAME_W, ROW_H - 2, r.name.c_str());
        r.label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        r.label->labelsize(12);
        r.entry = new Fl_Input(list->x() + 4 + NAME_W, y, ENTRY_W, ROW_H - 2);
        r.entry->textsize(12);
        // Calls back on Enter even if the text was not edited, so the same value can be sent
        // again.
        r.entry->when(FL_WHEN_ENTER_KEY_ALWAYS);
        r.entry->callback(entered, reinterpret_cast<void*>(static_cast<intptr_t>(num_rows)));
        r.shown = new Fl_Box(list->x() + 8 + NAME_W + ENTRY_W, y, SHOWN_W, ROW_H - 2);
        r.shown->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        r.shown->labelsize(12);
        num_rows++;
    }
    list->end();
    list->scroll_to(0, 0);
    built_kind = TELEMETRY_Type();
    built_protocol = Model.protocol;
    if (num_rows) rows[0].entry->take_focus();
    panel->redraw();
}

// Follows a model or protocol change, and keeps the values shown current.
void refresh(void*) {
    // Returning before the re-arm ends the timer once the panel is hidden.
    if (!panel || !panel->shown()) return;
    if (TELEMETRY_Type() != built_kind || Model.protocol != built_protocol) {
        build();
        say("Type a value and press Enter: it arrives as received.");
    }
    for (int i = 0; i < num_rows; i++) {
        Row& r = rows[i];
        char text[TELEM_STR_SIZE];
        TELEMETRY_GetValueStr(text, static_cast<unsigned>(r.telem));
        if (r.shown_text != text) {
            // Stored before the label is set, since assigning may move the characters the label
            // points to.
            r.shown_text = text;
            r.shown->label(r.shown_text.c_str());
            r.shown->redraw();
        }
    }
    Fl::repeat_timeout(REFRESH_S, refresh);
}

void create() {
    panel = new Fl_Window(PANEL_W, PANEL_H, "Telemetry values");
    list = new Fl_Scroll(0, 0, PANEL_W, PANEL_H - STATUS_H);
    list->type(Fl_Scroll::VERTICAL_ALWAYS);
    // A new FLTK group becomes the current one; ending it makes the status box a child of the
    // panel, not of the scrolled list.
    list->end();
    status = new Fl_Box(4, PANEL_H - STATUS_H, PANEL_W - 8, STATUS_H);
    status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    status->labelsize(12);
    panel->end();
    // Closing only hides it: the values stay as they are.
    panel->callback([](Fl_Widget* w, void*) { w->hide(); });
}
}  // namespace

void TELEMPANEL_Toggle() {
    if (!panel) create();
    if (panel->shown()) {
        panel->hide();
        return;
    }
    // No real type matches -1, so refresh() builds the rows even if nothing changed while hidden.
    built_kind = -1;  // built afresh on showing
    panel->show();
    // Reopened within 0.2 s, the panel may still have a timeout pending; left in place, it would
    // run a second refresh chain beside the new one.
    Fl::remove_timeout(refresh);
    refresh(nullptr);
}
