// The page framework: the page table, the current page and its events, the
// quick pages, the page header, and the system dialogs raised over any page.
#pragma once

#include <cstdint>

#include "core/buttons.h"

struct GuiObject;
struct Limit;
struct Mixer;

// ---- page ids (the index into the page table) --------------------------------
enum PageId : uint8_t {
    PAGEID_MAIN = 0,
    PAGEID_MENU = 1,
    PAGEID_REVERSE = 2,
    PAGEID_DREXP = 3,
    PAGEID_SUBTRIM = 4,
    PAGEID_TRAVELADJ = 5,
    PAGEID_THROCURVES = 6,
    PAGEID_PITCURVES = 7,
    PAGEID_THROHOLD = 8,
    PAGEID_GYROSENSE = 9,
    PAGEID_SWASH = 10,
    PAGEID_FAILSAFE = 11,
    PAGEID_SWITCHASSIGN = 12,
    PAGEID_MIXER = 13,
    PAGEID_MODEL = 14,
    PAGEID_TIMER = 15,
    PAGEID_SETTIMER = 16,
    PAGEID_TELEMCFG = 17,
    PAGEID_VIDEOCFG = 18,
    PAGEID_TRIM = 19,
    PAGEID_DATALOG = 20,
    PAGEID_MAINCFG = 21,
    PAGEID_TXCFG = 22,
    PAGEID_TELEMMON = 23,
    PAGEID_CHANMON = 24,
    PAGEID_RANGE = 25,
    PAGEID_ABOUT = 26,
    PAGEID_USB = 27,
    PAGEID_EXTERNAL_OSD = 28,
    PAGEID_SPLASH = 29,
    PAGEID_LAST = 30,
};

// A page's own button callback: non-zero = the event is taken.
using PageActionCB = int (*)(uint32_t buttons, uint8_t flags, void* data);

// ---- the framework ----------------------------------------------------------
// Start-up: registers the page handler (in front of the toolkit's) and shows
// the welcome page.
void PAGE_Init();
// The current page's periodic function; every 100 ms pass of the event loop.
void PAGE_Event();
void PAGE_Exit();
// Ends a running range test so that the model's own power is restored.
void PAGE_Test();
// Ignored (not queued) while a page is modal or a dialog or keyboard is up.
void PAGE_ChangeByID(int id, int8_t argument);
uint8_t PAGE_SetModal(uint8_t modal);  // -> the previous flag
uint8_t PAGE_GetModal();
void PAGE_SetActionCB(PageActionCB callback);
// Removes every GUI object, zeroes the page object storage, ends a long press.
void PAGE_RemoveAllObjects();
void PAGE_ShowHeader(const char* title);
void PAGE_ShowHeaderWithHeight(const char* title, uint8_t font, uint8_t width, uint8_t height);
void PAGE_ShowHeader_ExitOnly(const char* title, void (*exit_cb)(GuiObject*, const void*));
void PAGE_ShowHeader_SetLabel(const char* (*label_cb)(GuiObject*, const void*), void* data);
void PAGE_RemoveHeader();
// Translated title of page `id`; pages 0 and 1 read "None" (empty quick page).
const char* PAGE_GetName(int id);
// Untranslated title (the name stored in model files); "" for the menu page.
const char* PAGE_GetTitle(int id);
// Whether a page may be chosen as a quick page in the model's mixer mode.
int PAGE_IsValid(int id);
int PAGE_GetStartPage();
int PAGE_GetNumPages();
int PAGE_GetID();
// True when telemetry is on. Otherwise writes why not ("Telemetry" + line
// break + "is not supported" / "is turned off") into `buffer` (`size` bytes).
int PAGE_TelemStateCheck(char* buffer, int size);
// The quick-page gesture: long Up / long Down step through the model's four
// quick pages and the main page. Non-zero when taken.
int PAGE_QuickPage(uint32_t buttons, uint8_t flags, void* data);
void PAGE_ChangeQuick(int direction);

// What the mixer editor commits for one channel slot.
struct MixerSetup {
    uint8_t channel;
    uint8_t template_type;
    const Limit* limit;
    Mixer* lines;
    uint8_t num_lines;
};
void PAGE_SaveMixerSetup(const MixerSetup* setup);

// ---- pages of the page table ------------------------------------------------
void PAGE_MainInit(int8_t argument);
void PAGE_MainEvent();
void PAGE_MainExit();
void PAGE_MenuInit(int8_t argument);
void PAGE_MenuExit();
void PAGE_ReverseInit(int8_t argument);
void PAGE_DrExpInit(int8_t argument);
void PAGE_DrExpCurvesEvent();
void PAGE_SubtrimInit(int8_t argument);
void PAGE_TravelAdjInit(int8_t argument);
void PAGE_TravelAdjExit();
void PAGE_ThroCurvesInit(int8_t argument);
void PAGE_PitCurvesInit(int8_t argument);
void PAGE_CurvesEvent();
void PAGE_ThroHoldInit(int8_t argument);
void PAGE_GyroSenseInit(int8_t argument);
void PAGE_SwashInit(int8_t argument);
void PAGE_FailSafeInit(int8_t argument);
void PAGE_SwitchAssignInit(int8_t argument);
void PAGE_MixerInit(int8_t argument);
void PAGE_MixerEvent();
void PAGE_MixerExit();
void PAGE_ModelInit(int8_t argument);
void PAGE_ModelEvent();
void PAGE_ModelExit();
void PAGE_TimerInit(int8_t argument);
void PAGE_TimerEvent();
void PAGE_TimerExit();
void PAGE_SetTimerInit(int8_t argument);
void PAGE_TelemconfigInit(int8_t argument);
void PAGE_TelemconfigEvent();
void PAGE_TelemconfigExit();
void PAGE_VideoSetupInit(int8_t argument);
void PAGE_TrimInit(int8_t argument);
void PAGE_TrimEvent();
void PAGE_TrimExit();
void PAGE_DatalogInit(int8_t argument);
void PAGE_DatalogEvent();
void PAGE_DatalogExit();
void PAGE_MainLayoutInit(int8_t argument);
void PAGE_MainLayoutEvent();
void PAGE_MainLayoutExit();
void PAGE_TxConfigureInit(int8_t argument);
void PAGE_TxConfigureEvent();
void PAGE_TxConfigureExit();
void PAGE_TelemtestInit(int8_t argument);
void PAGE_TelemtestEvent();
void PAGE_ChantestInit(int8_t argument);
void PAGE_ChantestEvent();
void PAGE_ChantestExit();
void PAGE_RangeInit(int8_t argument);
void PAGE_RangeExit();
void PAGE_AboutInit(int8_t argument);
void PAGE_USBInit(int8_t argument);
void PAGE_USBEvent();
void PAGE_USBExit();
void PAGE_ExternalOSDInit(int8_t argument);
void PAGE_SplashInit(int8_t argument);
void PAGE_SplashEvent();
void PAGE_SplashExit();

// A page that is not built yet: its title, and Exit back to the menu.
void PAGE_PlaceholderInit();

// ---- system dialogs ---------------------------------------------------------
// At most one is up at a time; a request while another is up is ignored and
// the requester asks again on its next pass.
void PAGE_ShowSafetyDialog();
void PAGE_ShowBindingDialog(int update);
void PAGE_CloseBindingDialog();
void PAGE_ShowWarning(const char* title, const char* text);
void PAGE_ShowLowBattDialog();
void PAGE_ShowInvalidModule();
// `missing`: four module names (each possibly nullptr) and a fifth entry, an
// explanatory text or nullptr.
void PAGE_ShowModuleDialog(const char* const* missing);
void PAGE_ShowInvalidStandardMixerDialog(GuiObject* object);
void PAGE_ShowResetPermTimerDialog(GuiObject* object, int timer);
int PAGE_DialogVisible();
// Telemetry alarm: shows the telemetry monitor unless it or the telemetry
// configuration is on screen.
void PAGE_ShowTelemetryAlarm();
// Back to start-up state: no dialog, every safety entry reported again.
void PAGE_DialogsInit();
