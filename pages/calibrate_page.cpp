/*
 * Measures the centre and the end positions of sticks and knobs and writes them straight into
 * Transmitter.calibration, with a backup to return to. calibrate_sticks blocks in its own loop,
 * which does the button, screen and watchdog work meanwhile. The button callback only moves
 * cal_state on, from Centre through Extremes and Done to Keep, or to Restore; the loop samples the
 * inputs until it sees one of the last two. The protocol is stopped throughout and started again
 * once the final values stand.
 */
#include "pages/calibrate_page.h"

#include <array>

#include "core/buttons.h"
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/clock.h"
#include "hal/inputs.h"
#include "hal/power.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
enum class CalState : uint8_t { Centre, Extremes, Done, Keep, Restore };

struct CalibrateObjs {
    GuiLabel message;
};

CalState cal_state;
const char* message;
std::array<StickCalibration, INP_HAS_CALIBRATION> backup;

const char* message_cb(GuiObject*, const void*) { return message; }

void show(const char* text) {
    message = text;
    _GUI_Redraw(&PAGE_Objs<CalibrateObjs>().message);
}

int calibrate_cb(uint32_t buttons, uint8_t flags, void*) {
    // Only a plain press acts; releases and long presses are reported as handled, so holding ENT
    // cannot skip a step.
    if (!(flags & BUTTON_PRESS) || (flags & (BUTTON_RELEASE | BUTTON_LONGPRESS))) return 1;
    if (PAGE_IsButton(buttons, BUT_ENTER)) {
        switch (cal_state) {
            case CalState::Centre:
                for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
                    StickCalibration& c = Transmitter.calibration[i];
                    // Input numbers start at 1, calibration entries at 0.
                    c.zero = static_cast<uint16_t>(CHAN_ReadRawInput(i + 1));
                    // The limits start crossed over, so that real readings replace both: a first
                    // reading of 2000 becomes max, and a following 1990 becomes min.
                    c.max = 0;
                    c.min = 0xFFFF;
                }
                show(_tr("Move sticks and knobs\nto max & min positions\nthen press ENT"));
                cal_state = CalState::Extremes;
                break;
            case CalState::Extremes:
                GUI_DrawBackground(0, 0, 66, 26);
                show(_tr("Calibration done.\n \nPress ENT."));
                cal_state = CalState::Done;
                break;
            case CalState::Done: cal_state = CalState::Keep; break;
            default: break;
        }
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        // At Done the measurement is complete, so EXIT keeps it just as ENT does; earlier it drops
        // it.
        cal_state = cal_state == CalState::Done ? CalState::Keep : CalState::Restore;
        return 1;
    }
    return 0;
}

// Runs in each waiting state. What it widens during Centre is overwritten when ENT starts the new
// limits, or undone by the backup.
void record_extremes() {
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
        StickCalibration& c = Transmitter.calibration[i];
        const auto v = static_cast<uint16_t>(CHAN_ReadRawInput(i + 1));
        if (v > c.max)
            c.max = v;
        else if (v < c.min)
            c.min = v;
    }
}
}  // namespace

void calibrate_sticks() {
    PROTOCOL_DeInit();
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(calibrate_cb);
    CalibrateObjs& gui = PAGE_ClearObjs<CalibrateObjs>();
    // Set before the label exists, because message_cb hands out this pointer for drawing.
    message = _tr("Center all \nsticks and knobs\nthen press ENT");
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.message, 1, 0, 0, 0, &plain, message_cb, nullptr, nullptr);
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) backup[i] = Transmitter.calibration[i];
    cal_state = CalState::Centre;

    while (cal_state != CalState::Keep && cal_state != CalState::Restore) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) {
            // Leave with the old values; the event loop saves and shuts down.
            cal_state = CalState::Restore;
            break;
        }
        if (priority_ready.load() & (1u << MEDIUM_PRIORITY)) {
            BUTTON_Handler();
            priority_ready.fetch_and(static_cast<uint8_t>(~(1u << MEDIUM_PRIORITY)));
        }
        if (priority_ready.load() & (1u << LOW_PRIORITY)) {
            GUI_RefreshScreen();
            priority_ready.store(0);
        }
        // The button handling above may have ended the calibration; leaving here keeps a further
        // sample out of the values.
        if (cal_state == CalState::Keep || cal_state == CalState::Restore) break;
        record_extremes();
        PWR_Sleep();
    }
    // Must come before PROTOCOL_Init, so that the protocol starts with the calibration that
    // remains in force.
    if (cal_state == CalState::Restore)
        for (int i = 0; i < INP_HAS_CALIBRATION; i++) Transmitter.calibration[i] = backup[i];
    PAGE_SetActionCB(nullptr);
    PROTOCOL_Init(0);
    PAGE_SetModal(0);
    PAGE_TxConfigureInit(-1);
}
