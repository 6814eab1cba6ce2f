/*
 * Builds three constant tables of protocol and page functions and hands their addresses to the
 * model, protocol and layout code, then sets the key-press and medium-priority clock callbacks.
 * Init runs this before any other set-up step.
 */
#include "app/hooks.h"

#include "app/main.h"
#include "app/power.h"
#include "config/model_layout.h"
#include "core/buttons.h"
#include "hal/clock.h"
#include "model/model_hooks.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {

// Entries are matched by position, so their order must follow the members of ModelHooks.
constexpr ModelHooks model_hooks = {PROTOCOL_WaitingForSafe, PROTOCOL_GetTelemetryState,
                                    PROTOCOL_ResetTelemetry, PROTOCOL_ChannelMap, PAGE_ShowTelemetryAlarm};
constexpr ProtocolDialogs protocol_dialogs = {PAGE_DialogVisible, PAGE_ShowSafetyDialog,
                                              PAGE_ShowBindingDialog, PAGE_CloseBindingDialog,
                                              PAGE_ShowModuleDialog};
constexpr LayoutPages layout_pages = {PAGE_GetNumPages, PAGE_GetName};

}  // namespace

void APP_BindHooks() {
    MODEL_SetHooks(&model_hooks);
    PROTOCOL_SetDialogs(&protocol_dialogs);
    LAYOUT_SetPages(&layout_pages);
    BUTTON_SetPressHook(AUTODIMMER_Check);
    CLOCK_SetMediumPriorityCallback(medium_priority_cb);
}
