#include "pages/page_table.h"

#include "core/translate.h"

// The titles are also the names under which model files store quick pages:
// they must not change.
const std::array<PageEntry, PAGEID_LAST> pages = {{
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit, _tr_noop("Main page")},
    {PAGE_MenuInit, nullptr, PAGE_MenuExit, nullptr},
    {PAGE_ReverseInit, nullptr, nullptr, _tr_noop("Reverse")},
    {PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr, _tr_noop("D/R & Exp")},
    {PAGE_SubtrimInit, nullptr, nullptr, _tr_noop("Subtrim")},
    {PAGE_TravelAdjInit, nullptr, PAGE_TravelAdjExit, _tr_noop("Travel adjust")},
    {PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Throttle curves")},
    {PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Pitch curves")},
    {PAGE_ThroHoldInit, nullptr, nullptr, _tr_noop("Throttle hold")},
    {PAGE_GyroSenseInit, nullptr, nullptr, _tr_noop("Gyro sense")},
    {PAGE_SwashInit, nullptr, nullptr, _tr_noop("Swash")},
    {PAGE_FailSafeInit, nullptr, nullptr, _tr_noop("Fail-safe")},
    {PAGE_SwitchAssignInit, nullptr, nullptr, _tr_noop("Switch assignment")},
    {PAGE_MixerInit, PAGE_MixerEvent, PAGE_MixerExit, _tr_noop("Mixer")},
    {PAGE_ModelInit, PAGE_ModelEvent, PAGE_ModelExit, _tr_noop("Model setup")},
    {PAGE_TimerInit, PAGE_TimerEvent, PAGE_TimerExit, _tr_noop("Timers")},
    {PAGE_SetTimerInit, nullptr, nullptr, _tr_noop("Set permanent timer")},
    {PAGE_TelemconfigInit, PAGE_TelemconfigEvent, PAGE_TelemconfigExit, _tr_noop("Telemetry config")},
    {PAGE_VideoSetupInit, nullptr, nullptr, _tr_noop("Video setup")},
    {PAGE_TrimInit, PAGE_TrimEvent, PAGE_TrimExit, _tr_noop("Trims")},
    {PAGE_DatalogInit, PAGE_DatalogEvent, PAGE_DatalogExit, _tr_noop("Datalog")},
    {PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit, _tr_noop("Main page config")},
    {PAGE_TxConfigureInit, PAGE_TxConfigureEvent, PAGE_TxConfigureExit, _tr_noop("Transmitter config")},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr, _tr_noop("Telemetry monitor")},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit, _tr_noop("Channel monitor")},
    {PAGE_RangeInit, nullptr, PAGE_RangeExit, _tr_noop("Range Test")},
    {PAGE_AboutInit, nullptr, nullptr, _tr_noop("About Volantrix")},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit, _tr_noop("USB")},
    {PAGE_ExternalOSDInit, nullptr, nullptr, _tr_noop("External OSD")},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit, _tr_noop("Welcome")},
}};
