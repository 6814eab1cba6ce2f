// "Transmitter config": every transmitter setting, the language choice and
// the stick calibration. Values are stored as they change; tx.ini is written
// at power-off.
#include <array>

#include "core/music.h"
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/display.h"
#include "hal/peripherals.h"
#include "pages/calibrate_page.h"
#include "pages/language_page.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// Numbers the settings in display order. The values index `rows`, so both must be changed
// together.
enum Row : uint8_t {
    ROW_LANGUAGE,
    ROW_MODE,
    ROW_STICKS,
    ROW_VOLUME,
    ROW_VIBRATION,
    ROW_PWRON_ALARM,
    ROW_BATT_ALARM,
    ROW_ALARM_INTVL,
    ROW_PWRDN_ALERT,
    ROW_BACKLIGHT,
    ROW_CONTRAST,
    ROW_DIMMER_TIME,
    ROW_DIMMER_TARGET,
    ROW_PREALERT_TIME,
    ROW_PREALERT_INTVL,
    ROW_TIMEUP_INTVL,
    ROW_TEMPERATURE,
    ROW_LENGTH,
    NUM_ROWS,
};

// `section` is null for a row that continues the section above. `button` decides which member of
// the control union the row uses.
struct RowDef {
    const char* section;  // a row that opens a section is two lines high
    const char* label;
    bool button;
};
// The texts are only marked for translation here; row_cb() translates them as it draws, so they
// follow the language in use at that time.
constexpr std::array<RowDef, NUM_ROWS> rows = {{
    {_tr_noop("Generic settings"), _tr_noop("Language"), true},
    {nullptr, _tr_noop("Stick mode"), false},
    {nullptr, _tr_noop("Sticks"), true},
    {_tr_noop("Buzz settings"), _tr_noop("Buzz volume"), false},
    {nullptr, _tr_noop("Vibration"), false},
    {nullptr, _tr_noop("PwrOn alarm"), false},
    {nullptr, _tr_noop("Batt alarm"), false},
    {nullptr, _tr_noop("Alarm intvl"), false},
    {nullptr, _tr_noop("PwrDn alert"), false},
    {_tr_noop("LCD settings"), _tr_noop("Backlight"), false},
    {nullptr, _tr_noop("Contrast"), false},
    {nullptr, _tr_noop("Dimmer time"), false},
    {nullptr, _tr_noop("Dimmer target"), false},
    {_tr_noop("Timer settings"), _tr_noop("Prealert time"), false},
    {nullptr, _tr_noop("Prealert intvl"), false},
    {nullptr, _tr_noop("Timeup intvl"), false},
    {_tr_noop("Telemetry settings"), _tr_noop("Temperature"), false},
    {nullptr, _tr_noop("Length"), false},
}};
// Must equal the number of entries in `rows` that have a section title, or section_of() would
// index past TxConfigObjs::section.
constexpr int NUM_SECTIONS = 5;

constexpr uint16_t LABEL_X = 2, LABEL_W = 30;
constexpr uint16_t CONTROL_X = 32, CONTROL_W = 24;

// `section` has a slot per section of the whole page, while `label` and `control` have one per
// visible line and are reused when the list scrolls.
struct TxConfigObjs {
    GuiScrollable list;
    GuiLabel section[NUM_SECTIONS];
    GuiLabel label[LIST_LINES];
    // A line shows either a selector or a button. The `button` flag of the row on that line tells
    // which member is live, and row_cb() and getobj_cb() must agree on it.
    union Control {
        GuiTextSelect sel;
        GuiButton button;
    } control[LIST_LINES];
};

// Work that button_cb() leaves for PAGE_TxConfigureEvent() to carry out.
enum Request : uint8_t { REQUEST_NONE = 0, REQUEST_CALIBRATION = 2 };

struct TxConfigState {
    uint8_t request;
};

// Row to select when the page is built again, for example after the language was chosen.
int current_selected;

TxConfigObjs& objs() { return PAGE_Objs<TxConfigObjs>(); }
TxConfigState& state() { return PAGE_Mem<TxConfigState>(); }

// Counts the section titles down to `row`. Titles stand at rows 0, 3, 9, 13 and 16, so
// ROW_CONTRAST (10) passes three and gives 2. As row 0 opens a section, the result is never -1 for
// a real row.
int section_of(int row) {
    int n = -1;
    for (int r = 0; r <= row; r++)
        if (rows[r].section) n++;
    return n;
}

// Must agree with row_cb(), which puts the title on a line of its own above the setting.
int size_cb(int absrow, void*) { return rows[absrow].section ? 2 : 1; }

// One setting stepped within its range; `changed` tells whether it moved.
int step(int value, int min, int max, int dir, int small, int big, bool* changed) {
    return GUI_TextSelectHelper(value, min, max, dir, static_cast<uint32_t>(small),
                                static_cast<uint32_t>(big), changed);
}

// Any nonzero flag counts as on and is stored back as 1, even if nothing was stepped.
const char* off_on(uint8_t* flag, int dir) {
    *flag = static_cast<uint8_t>(step(*flag ? 1 : 0, 0, 1, dir, 1, 1, nullptr));
    return *flag ? _tr("On") : _tr("Off");
}

// Changes one bit of Transmitter.telem and leaves the others alone. `clear` and `set` are
// untranslated texts; the translation happens on return.
const char* bit_choice(uint8_t bit, int dir, const char* clear, const char* set) {
    const int v = step((Transmitter.telem & bit) ? 1 : 0, 0, 1, dir, 1, 1, nullptr);
    if (v)
        Transmitter.telem |= bit;
    else
        Transmitter.telem &= static_cast<uint8_t>(~bit);
    return v ? _tr(set) : _tr(clear);
}

void enable_dimmer_target() {
    // Called when the dimmer time changes. If the target row is scrolled out of view it has no
    // selector to update; row_cb() sets the state when the row comes into view. `rel` is used only
    // if the row is shown.
    int rel;
    if (LISTSCREEN_RowShown(&objs().list, ROW_DIMMER_TARGET, &rel))
        GUI_TextSelectEnable(&objs().control[rel].sel, Transmitter.auto_dimmer.timer != 0);
}

// Serves all selector rows; `data` is the Row. It steps the setting in Transmitter and returns its
// text. `changed` is looked at only where a move must have an effect at once, so merely fetching a
// text does not play a sound or touch the hardware.
const char* value_cb(GuiObject*, int dir, void* data) {
    bool changed = false;
    TxConfig& tx = Transmitter;
    switch (PAGE_DataInt(data)) {
        case ROW_MODE:
            // A stored mode outside 1..4 is taken as 1 before stepping.
            tx.mode = step(tx.mode >= 1 && tx.mode <= 4 ? tx.mode : 1, 1, 4, dir, 1, 1, nullptr);
            return LISTSCREEN_Format(_tr("Mode %d"), tx.mode);
        case ROW_VOLUME:
            tx.volume = static_cast<uint8_t>(step(tx.volume, 0, 10, dir, 1, 1, &changed));
            // Lets the user hear the volume just set.
            if (changed) MUSIC_Play(MUSIC_VOLUME);
            return LISTSCREEN_OffOrNumber(tx.volume);
        case ROW_VIBRATION: return off_on(&tx.vibration, dir);
        case ROW_PWRON_ALARM:
            tx.power_alarm = static_cast<uint8_t>(step(tx.power_alarm, 0, 60, dir, 1, 5, nullptr));
            return tx.power_alarm ? LISTSCREEN_Format("%2dmn", tx.power_alarm) : _tr("Off");
        case ROW_BATT_ALARM:
            // Held in millivolts and moved by 10 or 500, which is 0.01 V or 0.5 V.
            tx.batt_alarm = static_cast<uint16_t>(step(tx.batt_alarm, 3300, 12000, dir, 10, 500, nullptr));
            // 3850 splits into 3850 / 1000 = 3 and 3850 % 1000 / 10 = 85, shown as 3.85V.
            return LISTSCREEN_Format("%2d.%02dV", tx.batt_alarm / 1000, tx.batt_alarm % 1000 / 10);
        case ROW_ALARM_INTVL:
            tx.batt_warning_interval =
                static_cast<uint16_t>(step(tx.batt_warning_interval, 0, 60, dir, 5, 30, nullptr));
            return LISTSCREEN_OffOrTime(tx.batt_warning_interval);
        case ROW_PWRDN_ALERT: return off_on(&tx.music_shutdown, dir);
        case ROW_BACKLIGHT:
            tx.brightness = static_cast<uint8_t>(step(tx.brightness, 0, 10, dir, 1, 1, &changed));
            if (changed) BACKLIGHT_Brightness(tx.brightness);
            return LISTSCREEN_OffOrNumber(tx.brightness);
        case ROW_CONTRAST:
            tx.contrast = static_cast<uint8_t>(step(tx.contrast, 0, 10, dir, 1, 1, &changed));
            if (changed) LCD_Contrast(tx.contrast);
            return LISTSCREEN_OffOrNumber(tx.contrast);
        case ROW_DIMMER_TIME: {
            // Stored in milliseconds but edited in whole seconds, 0 meaning off. The division
            // drops a part second: 7500 is handled as 7 and written back as 7000.
            const int s = step(static_cast<int>(tx.auto_dimmer.timer / 1000), 0, 120, dir, 5, 10, &changed);
            tx.auto_dimmer.timer = static_cast<uint32_t>(s) * 1000;
            if (changed) enable_dimmer_target();
            return LISTSCREEN_OffOrTime(s);
        }
        case ROW_DIMMER_TARGET:
            tx.auto_dimmer.backlight_dim_value =
                static_cast<uint8_t>(step(tx.auto_dimmer.backlight_dim_value, 0, 10, dir, 1, 1, nullptr));
            return LISTSCREEN_OffOrNumber(tx.auto_dimmer.backlight_dim_value);
        case ROW_PREALERT_TIME: {
            CountDownTimerSettings& c = tx.countdown_timer_settings;
            const int s = step(static_cast<int>(c.prealert_time / 1000), 0, 60, dir, 5, 10, nullptr);
            c.prealert_time = static_cast<uint32_t>(s) * 1000;
            return LISTSCREEN_OffOrTime(s);
        }
        case ROW_PREALERT_INTVL: {
            CountDownTimerSettings& c = tx.countdown_timer_settings;
            const int s = step(c.prealert_interval / 1000, 0, 60, dir, 1, 5, nullptr);
            // The upper limit of 60 s gives 60000, which still fits in 16 bits; a limit above 65 s
            // would not.
            c.prealert_interval = static_cast<uint16_t>(s * 1000);
            return LISTSCREEN_OffOrNumber(s);
        }
        case ROW_TIMEUP_INTVL: {
            CountDownTimerSettings& c = tx.countdown_timer_settings;
            const int s = step(c.timeup_interval / 1000, 0, 60, dir, 1, 5, nullptr);
            c.timeup_interval = static_cast<uint16_t>(s * 1000);
            return LISTSCREEN_OffOrNumber(s);
        }
        case ROW_TEMPERATURE:
            return bit_choice(TELEMUNIT_FAREN, dir, _tr_noop("Celsius"), _tr_noop("Fahren"));
        // Only ROW_LENGTH gets here, because the language and stick rows are buttons and use
        // button_cb().
        default: return bit_choice(TELEMUNIT_FEET, dir, _tr_noop("Meter"), _tr_noop("Foot"));
    }
}

void remember_row() { LISTSCREEN_RememberRow(&objs().list, &current_selected); }

// Handed to the language page as the way back; it builds this page anew, so the labels are
// translated again.
void show_again() { PAGE_TxConfigureInit(-1); }

const char* button_text_cb(GuiObject*, const void* data) {
    return PAGE_DataInt(data) == ROW_LANGUAGE ? _tr("Change") : _tr("Calibrate");
}

// The row is remembered first, while the list is still there. The language choice opens directly,
// whereas calibration is only requested and starts from the page's event function.
void button_cb(GuiObject*, const void* data) {
    remember_row();
    if (PAGE_DataInt(data) == ROW_LANGUAGE)
        LANGPage_Select(show_again);
    else
        state().request = REQUEST_CALIBRATION;
}

// Builds one row in the widget slots of visible line `relrow`, with the absolute row passed on as
// `data`. The result 1 fits getobj_cb(), which has one control per row and ignores the column.
int row_cb(int absrow, int relrow, int y, void*) {
    TxConfigObjs& gui = objs();
    const RowDef& def = rows[absrow];
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    if (def.section) {
        // Works on a copy, so the underline does not spread to other users of the shared
        // labelDesc.
        LabelDesc title = labelDesc;
        title.style = LABEL_UNDERLINE;
        GUI_CreateLabelBox(&gui.section[section_of(absrow)], 4, y, 62, 2, &title, nullptr, nullptr,
                           _tr(def.section));
        // The setting itself goes on the line below its title.
        y += 2;
    }
    GUI_CreateLabelBox(&gui.label[relrow], LABEL_X, y, LABEL_W, 2, &plain, nullptr, nullptr, _tr(def.label));
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    if (def.button) {
        GUI_CreateButtonPlateText(&gui.control[relrow].button, CONTROL_X, y, CONTROL_W, 2, &plain,
                                  button_text_cb, button_cb, data);
    } else {
        GUI_CreateTextSelectPlate(&gui.control[relrow].sel, CONTROL_X, y, CONTROL_W, 2, &plain, nullptr,
                                  value_cb, data);
        // The selector is made anew when the row scrolls into view, so its state is taken from the
        // dimmer time here as well.
        if (absrow == ROW_DIMMER_TARGET)
            GUI_TextSelectEnable(&gui.control[relrow].sel, Transmitter.auto_dimmer.timer != 0);
    }
    return 1;
}

// Looks up the row now on this line to pick the union member that row_cb() created.
GuiObject* getobj_cb(int relrow, int, void*) {
    TxConfigObjs& gui = objs();
    if (rows[LISTSCREEN_Row(&gui.list, relrow)].button) return &gui.control[relrow].button;
    return &gui.control[relrow].sel;
}
}  // namespace

void PAGE_TxConfigureInit(int8_t) {
    // Clears a request left from before, so that opening the page cannot start a calibration.
    PAGE_ClearMem<TxConfigState>().request = REQUEST_NONE;
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("Configure"));
    TxConfigObjs& gui = PAGE_ClearObjs<TxConfigObjs>();
    LISTSCREEN_Create(&gui.list, 2, NUM_ROWS, row_cb, getobj_cb, size_cb, current_selected);
}

void PAGE_TxConfigureEvent() {
    if (state().request != REQUEST_CALIBRATION) return;
    // Cleared before the call, so one press of the button leads to one calibration.
    state().request = REQUEST_NONE;
    calibrate_sticks();
}

void PAGE_TxConfigureExit() { remember_row(); }
