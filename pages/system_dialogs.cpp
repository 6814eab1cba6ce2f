// The system dialogs raised over any screen: the start-up safety warning,
// the binding box, warnings, the missing-module list and two confirmations.
// At most one exists; its record is the first thing in gui_objs.
#include <bit>

#include "config/model_config.h"
#include "core/crc.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/timer.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
enum class DialogKind : uint8_t { None, Safety, Binding, Warning, StdMixer, PermTimer };

// Points to the record supplied by PAGE_DialogRecord and is not freed here. Test it through
// dialog_up, which drops a pointer whose object has left the screen.
GuiDialog* dialog;
DialogKind kind;
// Warning texts; a longer text is cut to 63 characters.
char dlg_string[64];
// The safety and binding texts, kept while the dialog shows them.
char dlg_text[128];
// Checksum of the safety or binding text last shown; the periodic calls compare against it to
// redraw only on a change.
uint32_t dialogcrc;
// Safety entries still reported; cleared one by one as the user accepts them.
uint64_t safety_enabled = ~0ull;

constexpr uint16_t DLG_X = 2, DLG_Y = 2, DLG_W = 62, DLG_H = 22;

uint32_t text_crc(const char* text) { return Crc(text, strlen(text)); }

// The dialog may have gone with the objects of a screen without this module
// being told; then it is forgotten.
bool dialog_up() {
    if (dialog && !GUI_IsObjectInList(dialog)) {
        dialog = nullptr;
        kind = DialogKind::None;
    }
    return dialog != nullptr;
}

GuiDialog* create(DialogKind k, GuiDialogStrCallback text_cb, GuiDialogDoneCallback done_cb, int buttons,
                  const void* data) {
    // Replaces the current kind and record without a check, so callers first make sure through
    // dialog_up that no dialog is showing.
    kind = k;
    dialog = PAGE_DialogRecord();
    GUI_CreateDialog(dialog, DLG_X, DLG_Y, DLG_W, DLG_H, "", text_cb, done_cb, buttons, data);
    return dialog;
}

void forget() {
    dialog = nullptr;
    kind = DialogKind::None;
}

// ---- safety -----------------------------------------------------------------
uint64_t unsafe_entries() { return PROTOCOL_CheckSafe() & safety_enabled; }

int safe_percent(uint8_t setting) {
    switch (setting) {
        case 1: return -100;  // min
        case 3: return 100;   // max
        default: return 0;    // none, zero
    }
}

// Describes the first unsafe entry (lowest index) into dlg_text.
void build_safety_text() {
    dlg_text[0] = '\0';
    const uint64_t unsafe = unsafe_entries();
    if (!unsafe) return;
    // The lowest set bit: entries 2 and 4 give mask 20 and i = 2. The zero test above matters
    // because countr_zero(0) would give 64.
    const int i = std::countr_zero(unsafe);
    // Entry 0 is the protocol's throttle channel; entry i the source i.
    const int src = i == 0 ? PROTOCOL_MapChannel(3, 24) + 1 : i;
    // Output channels are read from the mixer with safety applied, the other sources from the
    // input array. A source number outside the array reads as 0.
    int32_t value;
    if (src >= SRC_FIRST_CHANNEL && src < SRC_FIRST_PPM)
        value = MIXER_GetChannel(static_cast<unsigned>(src - SRC_FIRST_CHANNEL), APPLY_SAFETY);
    else
        value = src > 0 && src <= NUM_SOURCES ? MIXER_GetInputs()[src] : 0;
    char name[32];
    INPUT_SourceName(name, static_cast<unsigned>(src));
    strlcpy(dlg_text, name, sizeof(dlg_text));
    // Looked up by entry, not by source, so the throttle uses safety[0] even though its value
    // comes from an output channel.
    const uint8_t setting = i <= NUM_SOURCES ? Model.safety[i] : 0;
    // Mixer values are hundredths of a percent: -10000 shows as -100%. The division drops the
    // fraction, so 1250 shows as 12%.
    PAGE_AppendF(dlg_text, sizeof(dlg_text), _tr(" is %d%%,\nsafe value = %d%%"), value / 100,
                 safe_percent(setting));
}

const char* safety_text_cb(GuiObject*, const void*) {
    // An empty buffer means the dialog is new, so the first draw composes the text and records its
    // checksum. Later draws reuse it until PAGE_ShowSafetyDialog rebuilds it.
    if (!dlg_text[0]) {
        build_safety_text();
        dialogcrc = text_crc(dlg_text);
    }
    return dlg_text;
}

// Starts the protocol and restores the full mask, so entries accepted this time are reported again
// at the next check.
void safety_confirm() {
    PROTOCOL_Init(1);
    safety_enabled = ~0ull;
}

// One answer accepts one entry. With entries 0 and 2 unsafe, the first OK masks bit 0 and the next
// call of PAGE_ShowSafetyDialog raises entry 2; the second OK leaves nothing and starts the
// protocol.
void safety_ok_cb(uint8_t, void*) {
    forget();
    const uint64_t unsafe = unsafe_entries();
    if (unsafe) safety_enabled &= ~(1ull << std::countr_zero(unsafe));
    if (!unsafe_entries()) safety_confirm();
}

// ---- binding ----------------------------------------------------------------
void build_binding_text(char* out, size_t size) {
    char name[10];
    // Cuts the model name to 9 characters to keep the line short.
    strlcpy(name, Model.name, sizeof(name));
    tfp_snprintf(out, size, _tr("Binding %s...\nPress ENT to stop"), name);
    const int left = PROTOCOL_Binding();
    // -1 means there is no countdown, so the line is left out. The time is in milliseconds: 4500
    // shows as 4 seconds.
    if (left != -1) PAGE_AppendF(out, size, _tr("\n%d seconds left"), left / 1000);
}

void binding_ok_cb(uint8_t, void*) {
    // Ends binding whichever way the dialog was closed, as the result is not looked at.
    PROTOCOL_SetBindState(0);
    forget();
}

// ---- warnings and confirmations ---------------------------------------------
void warning_ok_cb(uint8_t, void*) { forget(); }

const char* stdmixer_text_cb(GuiObject*, const void*) { return _tr("Model needs reset\nfor standard mixer"); }

void stdmixer_done_cb(uint8_t result, void* data) {
    forget();
    // Anything but OK leaves the model as it is; the dialog is forgotten in both cases.
    if (result != 1) return;
    // Mixers and limits are emptied before the template is read, so no old line survives where the
    // template sets none.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memset(Model.limits, 0, sizeof(Model.limits));
    CONFIG_ReadTemplate("heli_std.ini");
    // data is the object handed to PAGE_ShowInvalidStandardMixerDialog, or null when there is
    // nothing to redraw.
    if (data) _GUI_Redraw(static_cast<GuiObject*>(data));
}

const char* permtimer_text_cb(GuiObject*, const void* data) {
    tfp_snprintf(dlg_string, sizeof(dlg_string),
                 _tr("Do you really want\nto reset the\n permanent timer %d?"), PAGE_DataInt(data) + 1);
    return dlg_string;
}

void permtimer_done_cb(uint8_t result, void* data) {
    forget();
    const int timer = PAGE_DataInt(data);
    // Checks the timer number before it is used as an index, since it arrives unchecked from the
    // caller.
    if (result != 1 || timer < 0 || timer >= NUM_TIMERS) return;
    // The stored value is zeroed first, so TIMER_Init already finds the new one.
    Model.timers[timer].val = 0;
    TIMER_Init();
}
}  // namespace

// Called whenever the page's objects (and with them the dialog) are removed.
void PAGE_DialogObjectsRemoved() { forget(); }

void PAGE_DialogsInit() {
    forget();
    dlg_string[0] = '\0';
    dlg_text[0] = '\0';
    dialogcrc = 0;
    safety_enabled = ~0ull;
}

int PAGE_DialogVisible() { return dialog_up() ? 1 : 0; }

// Meant to be called repeatedly: it raises the dialog, keeps its text current and closes it once
// no entry is unsafe. While another kind of dialog is up it does nothing, so the safety warning
// waits for a later call.
void PAGE_ShowSafetyDialog() {
    if (dialog_up()) {
        if (kind != DialogKind::Safety) return;
        if (!unsafe_entries()) {
            // Everything is safe now: answering starts the protocol.
            DialogClose(dialog, 0);
            return;
        }
        // Rewrites dlg_text in place, the buffer safety_text_cb returns, so a redraw is enough to
        // show the new value.
        build_safety_text();
        const uint32_t crc = text_crc(dlg_text);
        if (crc != dialogcrc) {
            _GUI_Redraw(dialog);
            dialogcrc = crc;
        }
        return;
    }
    // Emptying the buffer makes safety_text_cb compose the text when the dialog is first drawn.
    dlg_text[0] = '\0';
    dialogcrc = 0;
    create(DialogKind::Safety, safety_text_cb, safety_ok_cb, dtOk, nullptr);
}

// A nonzero update refreshes an open binding dialog but does not raise one, so a late update
// cannot bring back a dialog already closed.
void PAGE_ShowBindingDialog(int update) {
    const bool up = dialog_up();
    if (update && !up) return;
    if (up && kind != DialogKind::Binding) return;
    // Composed in a local buffer so that the text on show changes only together with a redraw.
    char text[sizeof(dlg_text)];
    build_binding_text(text, sizeof(text));
    const uint32_t crc = text_crc(text);
    if (up) {
        if (crc != dialogcrc) {
            strlcpy(dlg_text, text, sizeof(dlg_text));
            _GUI_Redraw(dialog);
        }
    } else {
        strlcpy(dlg_text, text, sizeof(dlg_text));
        // With no text callback the dialog gets dlg_text itself as data, which is why the text is
        // copied there first and must stay in place.
        create(DialogKind::Binding, nullptr, binding_ok_cb, dtOk, dlg_text);
    }
    dialogcrc = crc;
}

void PAGE_CloseBindingDialog() {
    if (dialog_up() && kind == DialogKind::Binding) DialogClose(dialog, 0);
}

void PAGE_ShowWarning(const char*, const char* text) {
    // A warning raised while any dialog is up is dropped, not queued.
    if (dialog_up()) return;
    strlcpy(dlg_string, text ? text : "", sizeof(dlg_string));
    create(DialogKind::Warning, nullptr, warning_ok_cb, dtOk, dlg_string);
}

void PAGE_ShowLowBattDialog() { PAGE_ShowWarning(nullptr, _tr("Battery too low,\ncan't save!")); }

void PAGE_ShowInvalidModule() { PAGE_ShowWarning(nullptr, _tr("Bad/missing\nprotocol modules!")); }

void PAGE_ShowModuleDialog(const char* const* missing) {
    if (dialog_up() || !missing) return;
    dialogcrc = 0;
    // A local buffer, because PAGE_ShowWarning copies it into dlg_string.
    char text[sizeof(dlg_string)];
    strlcpy(text, _tr("Missing Modules:\n"), sizeof(text));
    // Entry 4 takes precedence and is shown alone, so the array needs five entries, with null for
    // those not missing.
    if (missing[4]) {
        PAGE_AppendF(text, sizeof(text), "%s", missing[4]);
    } else {
        int shown = 0;
        for (int i = 0; i < 4; i++) {
            if (!missing[i]) continue;
            // Names the first missing module and replaces the rest by dots: with entries 1 and 3
            // set, entry 1 is named and entry 3 becomes the dots.
            if (shown++ == 0) {
                PAGE_AppendF(text, sizeof(text), " %s", missing[i]);
            } else {
                PAGE_AppendF(text, sizeof(text), " ...");
                break;
            }
        }
    }
    PAGE_ShowWarning(nullptr, text);
}

void PAGE_ShowInvalidStandardMixerDialog(GuiObject* object) {
    if (dialog_up()) return;
    // The object travels as the callback data and is redrawn after the reset.
    create(DialogKind::StdMixer, stdmixer_text_cb, stdmixer_done_cb, dtOkCancel, object);
}

void PAGE_ShowResetPermTimerDialog(GuiObject*, int timer) {
    if (dialog_up()) return;
    create(DialogKind::PermTimer, permtimer_text_cb, permtimer_done_cb, dtOkCancel, PAGE_IntData(timer));
}
