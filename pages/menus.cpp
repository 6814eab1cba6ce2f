// The menu page: the main menu and its two sub-menus, which lead to every
// other page. Each menu remembers the row last chosen in it.
#include "pages/menus.h"

#include <array>

#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "pages/page_memory.h"
#include "pages/page_table.h"
#include "pages/page_text.h"
#include "pages/pages.h"

namespace {
// Filters one flat table into the rows of the menu being shown and opens the page behind the
// chosen row. PAGE_MenuInit decodes the menu from its argument or from menu_type_flag, collects
// the matching table indexes in MenuState and creates the scrollable list, whose callbacks go from
// row to table entry. Choosing a row records its menu in menu_type_flag before changing page, so
// reopening with argument -1 returns to that menu. PAGE_MenuExit stores the selected row in
// current_selected, which outlives the page memory.
constexpr uint8_t MENU_MAIN = 0;
constexpr uint8_t MENU_SUB = 1;
// The first two modes are compared directly with the model's mixer mode, so their numbers must
// match its values.
constexpr uint32_t MODE_ADVANCED_ONLY = 0;
constexpr uint32_t MODE_STANDARD_ONLY = 1;
constexpr uint32_t MODE_ALWAYS = 2;
// This sizes the label arrays that row_cb indexes by visible row, so it must follow the height and
// row height passed to GUI_CreateScrollable.
constexpr int MENU_VISIBLE_ROWS = 12;  // 24 units of 2-unit rows
constexpr uint16_t MENU_W = 66;
constexpr uint16_t MENU_NUMBER_W = 4;

// The submenu field matters only for rows of kind MENU_SUB; main menu rows are matched without it.
struct MenuEntry {
    uint32_t page;
    const char* name;  // none: the target page's title
    uint8_t kind;
    uint8_t submenu;
    uint32_t mode;
    uint32_t argument;  // passed to the page's init as a signed byte
};

// Table order is row order. The first two entries must stay in place, because PAGE_MenuInit takes
// the sub-menu headings from menus[0] and menus[1]. The arguments 1 and 17 encode kind plus 16
// times the sub-menu: 17 is kind 1, sub-menu 1. An argument of 255 becomes -1 as a signed byte.
// The array size must match the rows, since missing ones would become zeroed entries.
constexpr std::array<MenuEntry, 26> menus = {{
    {PAGEID_MENU, _tr_noop("Model menu"), MENU_MAIN, 0, MODE_ALWAYS, 1},
    {PAGEID_MENU, _tr_noop("Transmitter menu"), MENU_MAIN, 0, MODE_ALWAYS, 17},
    {PAGEID_USB, nullptr, MENU_MAIN, 0, MODE_ALWAYS, 0},
    {PAGEID_ABOUT, nullptr, MENU_MAIN, 0, MODE_ALWAYS, 255},
    {PAGEID_MODEL, _tr_noop("Model setup"), MENU_SUB, 0, MODE_ALWAYS, 255},
    {PAGEID_MIXER, _tr_noop("Mixer"), MENU_SUB, 0, MODE_ADVANCED_ONLY, 0},
    {PAGEID_REVERSE, _tr_noop("Reverse"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_DREXP, _tr_noop("D/R & Exp"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_SUBTRIM, _tr_noop("Subtrim"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_TRAVELADJ, _tr_noop("Travel adjust"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_THROCURVES, _tr_noop("Throttle curves"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_PITCURVES, _tr_noop("Pitch curves"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_THROHOLD, _tr_noop("Throttle hold"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_GYROSENSE, _tr_noop("Gyro sense"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_SWASH, _tr_noop("Swash"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_FAILSAFE, _tr_noop("Fail-safe"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_SWITCHASSIGN, _tr_noop("Switch assignment"), MENU_SUB, 0, MODE_STANDARD_ONLY, 255},
    {PAGEID_TIMER, _tr_noop("Timers"), MENU_SUB, 0, MODE_ALWAYS, 255},
    {PAGEID_TELEMCFG, _tr_noop("Telemetry config"), MENU_SUB, 0, MODE_ALWAYS, 255},
    {PAGEID_TRIM, _tr_noop("Trims"), MENU_SUB, 0, MODE_ADVANCED_ONLY, 255},
    {PAGEID_DATALOG, _tr_noop("Datalog"), MENU_SUB, 0, MODE_ALWAYS, 255},
    {PAGEID_MAINCFG, _tr_noop("Main page config"), MENU_SUB, 0, MODE_ALWAYS, 255},
    {PAGEID_TXCFG, _tr_noop("Transmitter config"), MENU_SUB, 1, MODE_ALWAYS, 255},
    {PAGEID_CHANMON, _tr_noop("Channel monitor"), MENU_SUB, 1, MODE_ALWAYS, 255},
    {PAGEID_TELEMMON, _tr_noop("Telemetry monitor"), MENU_SUB, 1, MODE_ALWAYS, 255},
    {PAGEID_RANGE, _tr_noop("Range Test"), MENU_SUB, 1, MODE_ALWAYS, 255},
}};

// Low 4 bits: the menu kind; high 4 bits: the sub-menu number. Lives for
// the whole run, like the remembered rows.
uint8_t menu_type_flag;
// Remembered rows: the main menu, sub-menu 0, sub-menu 1.
int current_selected[3];

struct MenuObjs {
    GuiScrollable scrollable;
    GuiLabel idx[MENU_VISIBLE_ROWS];
    GuiLabel name[MENU_VISIBLE_ROWS];
};

struct MenuState {
    // Points into current_selected, so PAGE_MenuExit can store the row without working out again
    // which menu was open.
    int* remembered;  // the row of the menu shown
    uint8_t kind;
    uint8_t submenu;
    uint8_t count;
    // There is room for the whole table, so the filter loop needs no bounds test.
    uint8_t entry[menus.size()];  // the menu's rows: indexes into menus
};

char idx_text[6];

// Any low half other than 1 counts as the main menu.
uint8_t menu_kind() { return (menu_type_flag & 0x0F) == MENU_SUB ? MENU_SUB : MENU_MAIN; }
// Only sub-menus 0 and 1 exist; anything else shows the first.
uint8_t menu_submenu() { return (menu_type_flag >> 4) == 1 ? 1 : 0; }

const char* entry_name(const MenuEntry& e) { return _tr(e.name ? e.name : PAGE_GetTitle(e.page)); }

const char* idx_cb(GuiObject*, const void* data) {
    tfp_snprintf(idx_text, sizeof(idx_text), "%d.", PAGE_DataInt(data) + 1);
    return idx_text;
}

const char* name_cb(GuiObject*, const void* data) {
    const MenuState& st = PAGE_Mem<MenuState>();
    // The label carries a row number, not a table index; st.entry translates it, as hidden entries
    // make the two differ.
    return entry_name(menus[st.entry[PAGE_DataInt(data)]]);
}

void choose_cb(GuiObject*, int8_t press_type, const void* data) {
    if (press_type != GUI_TOUCH_RELEASE) return;
    const MenuEntry& e = menus[PAGE_Mem<MenuState>().entry[PAGE_DataInt(data)]];
    // This has to be set before the page changes. For "Range Test" it becomes 1 * 16 + 1 = 17, the
    // second sub-menu. When the target is the menu page itself, its argument overwrites the flag
    // again.
    menu_type_flag = static_cast<uint8_t>(e.submenu * 16 + e.kind);
    PAGE_ChangeByID(static_cast<int>(e.page), static_cast<int8_t>(e.argument));
}

// The row numbers' column: 4 units, or as wide as the menu's last number
// where that is wider ("10." on), so the names never cover a number.
uint16_t number_width(unsigned font) {
    char last[sizeof(idx_text)];
    // The row count is also the last row's number, so the count must be complete before the list
    // creates its rows. Every row gets the same width, which keeps the names aligned.
    tfp_snprintf(last, sizeof(last), "%d.", PAGE_Mem<MenuState>().count);
    const uint16_t w = PAGE_TextWidth(last, font);
    return w > MENU_NUMBER_W ? w : MENU_NUMBER_W;
}

// The absolute row goes into the labels as data, while the relative row picks the label object,
// which is reused as the list scrolls. Only the name label gets choose_cb; the number is plain
// text.
int row_cb(int absrow, int relrow, int y, void*) {
    MenuObjs& gui = PAGE_Objs<MenuObjs>();
    LabelDesc number = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const uint16_t name_x = number_width(number.font);
    GUI_CreateLabelBox(&gui.idx[relrow], 0, y, name_x, 2, &number, idx_cb, nullptr, PAGE_IntData(absrow));
    LabelDesc row = labelDesc;
    row.style = LABEL_LISTBOX;
    GUI_CreateLabelBox(&gui.name[relrow], name_x, y, static_cast<uint16_t>(MENU_W - name_x), 2, &row, name_cb,
                       choose_cb, PAGE_IntData(absrow));
    return 1;
}

// Returns the name label and not the number, as the name is the one that can be chosen.
GuiObject* getobj_cb(int relrow, int, void*) { return &PAGE_Objs<MenuObjs>().name[relrow]; }

int menu_action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    // Returning 0 leaves all other buttons to the GUI, which moves the selection and presses rows.
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    const MenuState& st = PAGE_Mem<MenuState>();
    if (st.kind == MENU_SUB)
        PAGE_ChangeByID(PAGEID_MENU, static_cast<int8_t>(st.submenu * 16));
    else
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}
}  // namespace

bool MENU_EntryShown(int entry, uint8_t kind, uint8_t submenu, int mixer_mode) {
    // An index outside the table is simply not shown. With mixer mode 1 the first sub-menu has 16
    // rows, 5 shown always and 11 for that mode, so it scrolls; with mode 0 it has 7.
    if (entry < 0 || entry >= static_cast<int>(menus.size())) return false;
    const MenuEntry& e = menus[entry];
    if (e.kind != kind) return false;
    if (e.mode != MODE_ALWAYS && e.mode != static_cast<uint32_t>(mixer_mode)) return false;
    return kind == MENU_MAIN || e.submenu == submenu;
}

void MENU_Init() {
    menu_type_flag = 0;
    current_selected[0] = current_selected[1] = current_selected[2] = 0;
}

void PAGE_MenuInit(int8_t argument) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(menu_action_cb);
    PAGE_RemoveAllObjects();
    // An argument of -1 keeps the menu last recorded, which is how a page can return to the menu
    // it was opened from.
    if (argument != -1) menu_type_flag = static_cast<uint8_t>(argument);

    MenuState& st = PAGE_ClearMem<MenuState>();
    MenuObjs& gui = PAGE_ClearObjs<MenuObjs>();
    st.kind = menu_kind();
    st.submenu = menu_submenu();
    if (st.kind == MENU_MAIN) {
        PAGE_ShowHeader(_tr("Main menu"));
        st.remembered = &current_selected[0];
    } else {
        PAGE_ShowHeader(_tr(menus[st.submenu].name));
        // Slot 0 belongs to the main menu, so the sub-menus are shifted by one.
        st.remembered = &current_selected[1 + st.submenu];
    }
    for (int i = 0; i < static_cast<int>(menus.size()); i++)
        if (MENU_EntryShown(i, st.kind, st.submenu, Model.mixer_mode))
            st.entry[st.count++] = static_cast<uint8_t>(i);

    GUI_CreateScrollable(&gui.scrollable, 0, 2, 66, 24, 2, st.count, row_cb, getobj_cb, nullptr, nullptr);
    // The list is scrolled so that the remembered row is visible, and that row's object becomes
    // the selection.
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&gui.scrollable, *st.remembered));
}

void PAGE_MenuExit() {
    MenuState& st = PAGE_Mem<MenuState>();
    // The pointer is null when the page memory was cleared without PAGE_MenuInit filling it in;
    // there is no row to store then.
    if (!st.remembered) return;
    const int offset = GUI_ScrollableGetObjRowOffset(&PAGE_Objs<MenuObjs>().scrollable, GUI_GetSelected());
    // Nothing selected (Exit clears the selection): keep the last row.
    if (offset >= 0) *st.remembered = offset;
}
