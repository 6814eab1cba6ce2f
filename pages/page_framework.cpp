// Changing pages, the page module's button handler in front of the toolkit's,
// the page header and the small queries every page uses.
#include "core/buttons.h"
#include "core/music.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/mixer.h"
#include "pages/main_layout.h"
#include "pages/main_layout_editor.h"
#include "pages/menus.h"
#include "pages/model_page.h"
#include "pages/page_memory.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

alignas(std::max_align_t) unsigned char gui_objs[GUI_OBJS_SIZE];
alignas(std::max_align_t) unsigned char pagemem[PAGEMEM_SIZE];
LabelDesc labelDesc;

// The dialog module forgets its dialog when the objects go (system_dialogs.cpp).
void PAGE_DialogObjectsRemoved();

namespace {
uint8_t cur_page;
// PAGE_ChangeByID refuses to move while this is non-zero and does not clear it, so whoever sets it
// must also clear it.
uint8_t modal;
// Entering the main page sets it, entering the menu clears it, and other pages leave it alone.
// Long Up and Down therefore work on pages reached by quick steps but not on those opened through
// the menu.
uint8_t quick_page_enabled;
// A page change does not reset this: the init of the page being entered has to set its own
// handler, or the previous one keeps getting the buttons.
PageActionCB ActionCB;
ButtonListener button_action;
GuiLabel headerLabel;

// Returning 0 lets the event go on to the toolkit. The quick-page gesture comes before the page's
// own handler, so the page does not see a long press that the gesture has taken.
int action_cb(uint32_t buttons, uint8_t flags, void* data) {
    // A dialog or the keyboard gets the buttons through the toolkit.
    if (GUI_IsModal()) return 0;
    if (quick_page_enabled && PAGE_QuickPage(buttons, flags, data)) return 1;
    return ActionCB ? ActionCB(buttons, flags, data) : 0;
}

bool valid_id(int id) { return id >= 0 && id < PAGEID_LAST; }

// A quick-page slot that names a page (0 and 1 mean none; numbers beyond the
// table count as none too).
bool quick_slot_used(int slot) {
    const uint8_t id = Model.layout.quickpage[slot];
    return id >= 2 && id < PAGEID_LAST;
}
}  // namespace

LabelDesc PAGE_ThemeLabel(int index) {
    LabelDesc desc = Display.labels[index];
    if (desc.font == 0) desc.font = Display.labels[DEFAULT_FONT_INDEX].font;
    return desc;
}

void PAGE_Init() {
    cur_page = 0;
    modal = 0;
    quick_page_enabled = 0;
    PAGE_DialogsInit();
    MENU_Init();
    MAINPAGE_LayoutEditorInit();
    MODELPAGE_Init();
    TGLICO_Init();
    GUI_RemoveAllObjects();
    memset(gui_objs, 0, sizeof(gui_objs));
    PAGE_DialogObjectsRemoved();
    ActionCB = nullptr;
    headerLabel = {};
    BUTTON_RegisterCallback(&button_action, BUTTON_NAV_MASK,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, action_cb,
                            nullptr);
    // cur_page is 0 at this point, so PAGE_MainExit runs here before PAGE_MainInit has been called
    // and must cope with that.
    PAGE_ChangeByID(PAGEID_SPLASH, 0);
    labelDesc = {};
    labelDesc.font = Display.labels[DEFAULT_FONT_INDEX].font;
    labelDesc.style = LABEL_LISTBOX;
    labelDesc.font_color = 0xFFFF;
    labelDesc.fill_color = 0xFFFF;
    labelDesc.outline_color = 0xFFFF;
}

// The old page's exit runs while cur_page still names it and its objects still exist. cur_page
// changes before init because an init may ask PAGE_GetID which page it is, as PAGE_PlaceholderInit
// does. Asking for the current page runs its exit and init again.
void PAGE_ChangeByID(int id, int8_t argument) {
    if (!valid_id(id)) return;
    if (modal || GUI_IsModal()) return;
    if (pages[cur_page].exit) pages[cur_page].exit();
    cur_page = static_cast<uint8_t>(id);
    BUTTON_InterruptLongPress();
    if (pages[cur_page].init == PAGE_MainInit) quick_page_enabled = 1;
    if (pages[cur_page].init == PAGE_MenuInit) quick_page_enabled = 0;
    PAGE_RemoveAllObjects();
    pages[cur_page].init(argument);
}

void PAGE_Event() {
    if (pages[cur_page].event) pages[cur_page].event();
}

void PAGE_Exit() {
    if (pages[cur_page].exit) pages[cur_page].exit();
}

void PAGE_Test() {
    if (cur_page != PAGEID_RANGE) return;
    // Exit has to come first: it puts the saved power back, and init then reads Model.tx_power as
    // the level to restore. The other way round, the lowered level would be saved.
    PAGE_RangeExit();
    PAGE_RangeInit(0);
}

uint8_t PAGE_SetModal(uint8_t flag) {
    const uint8_t old = modal;
    modal = flag;
    return old;
}

uint8_t PAGE_GetModal() { return modal; }

void PAGE_SetActionCB(PageActionCB callback) { ActionCB = callback; }

void PAGE_RemoveAllObjects() {
    // With no objects up, the storage is not zeroed and a long press is not ended, so PAGE_Init
    // and PAGE_ChangeByID do those steps themselves.
    if (GUI_IsEmpty()) return;
    GUI_RemoveAllObjects();
    memset(gui_objs, 0, sizeof(gui_objs));
    // The system dialog lived in gui_objs: it is gone with the rest.
    PAGE_DialogObjectsRemoved();
    BUTTON_InterruptLongPress();
}

void PAGE_ShowHeaderWithHeight(const char* title, uint8_t font, uint8_t width, uint8_t height) {
    LabelDesc desc{};
    desc.font = font;
    desc.style = LABEL_UNDERLINE;
    desc.font_color = 0xFFFF;
    desc.fill_color = 0;
    desc.outline_color = 1;
    GUI_CreateLabelBox(&headerLabel, 0, 0, width, height, &desc, nullptr, nullptr, title);
}

void PAGE_ShowHeader(const char* title) {
    PAGE_ShowHeaderWithHeight(title, Display.labels[DEFAULT_FONT_INDEX].font, 66, 2);
}

// No separate exit icon or header label on this display.
void PAGE_ShowHeader_ExitOnly(const char*, void (*)(GuiObject*, const void*)) {}
void PAGE_ShowHeader_SetLabel(const char* (*)(GuiObject*, const void*), void*) {}
void PAGE_RemoveHeader() {}

const char* PAGE_GetTitle(int id) {
    if (!valid_id(id) || !pages[id].title) return "";
    return pages[id].title;
}

const char* PAGE_GetName(int id) {
    if (id == PAGEID_MAIN || id == PAGEID_MENU) return _tr("None");
    if (!valid_id(id)) return _tr("None");
    return _tr(pages[id].title);
}

// Outside standard mode ids 2 to 12 are refused: Swash (10) is valid only in standard mode, Mixer
// (13) only outside it, Model setup (14) in both.
int PAGE_IsValid(int id) {
    if (!valid_id(id) || id == PAGEID_SPLASH) return 0;
    if (Model.mixer_mode == MIXER_STANDARD) return id != PAGEID_MIXER;
    return id <= PAGEID_MENU || id >= PAGEID_MIXER;
}

int PAGE_GetStartPage() { return PAGEID_MENU; }
int PAGE_GetNumPages() { return PAGEID_LAST; }
int PAGE_GetID() { return cur_page; }

int PAGE_TelemStateCheck(char* buffer, int size) {
    const int state = PROTOCOL_GetTelemetryState();
    // The protocol layer answers -1 for "not supported"; 255 is the same
    // answer seen through an unsigned byte.
    const bool unsupported = state < 0 || state == 255;
    if (!unsupported && state != 0) return 1;
    if (buffer && size > 0)
        tfp_snprintf(buffer, static_cast<size_t>(size), "%s%s%s", _tr("Telemetry"), "\n",
                     unsupported ? _tr("is not supported") : _tr("is turned off"));
    return 0;
}

void PAGE_SaveMixerSetup(const MixerSetup* setup) {
    if (!setup) return;
    MIXER_SetLimit(setup->channel, setup->limit);
    MIXER_SetTemplate(setup->channel, setup->template_type);
    MIXER_SetMixers(setup->lines, setup->num_lines);
    MUSIC_Play(MUSIC_SAVING);
    BUTTON_InterruptLongPress();
}

int PAGE_QuickPage(uint32_t buttons, uint8_t flags, void*) {
    // Short presses and releases go on to the page's handler. A long press counts as taken even if
    // the modal flag then makes PAGE_ChangeByID ignore the change.
    if (!(flags & BUTTON_LONGPRESS) || (flags & BUTTON_RELEASE)) return 0;
    if (PAGE_IsButton(buttons, BUT_UP)) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_DOWN)) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

// Positions form a ring: 0 is the main page and n is slot n - 1. With four slots holding 14, 0,
// 23, 0, stepping up from page 14 starts at 1, skips 2 and stops at 3, page 23; the next step
// skips 4 and wraps to 0. A page in no slot starts from 0.
void PAGE_ChangeQuick(int direction) {
    int position = 0;
    for (int slot = 0; slot < NUM_QUICKPAGES; slot++) {
        if (quick_slot_used(slot) && Model.layout.quickpage[slot] == cur_page) {
            position = slot + 1;
            break;
        }
    }
    // Adding NUM_QUICKPAGES modulo NUM_QUICKPAGES + 1 steps back without going negative: with four
    // slots, 0 becomes 4 and 3 becomes 2. Either step reaches 0 in the end, so the loop stops even
    // when no slot is used.
    const int step = direction > 0 ? 1 : NUM_QUICKPAGES;
    do {
        position = (position + step) % (NUM_QUICKPAGES + 1);
    } while (position != 0 && !quick_slot_used(position - 1));
    if (position == 0)
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    else
        PAGE_ChangeByID(Model.layout.quickpage[position - 1], 0);
}

void PAGE_ShowTelemetryAlarm() {
    if (cur_page == PAGEID_TELEMMON || cur_page == PAGEID_TELEMCFG) return;
    PAGE_ChangeByID(PAGEID_TELEMMON, -1);
}
