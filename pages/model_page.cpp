// "Model setup": load, copy, template and reset; name, icon, type, power,
// PPM input, video, protocol with its options and binding, fixed ID, number
// of channels and mixer mode.
#include "pages/model_page.h"

#include "config/model_config.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/peripherals.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "pages/model_loadsave.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
// Builds the model setup list, whose rows edit the global Model directly. PAGE_ModelInit clears
// the page's objects and memory, then row_cb creates the widgets and getobj_cb finds them again
// for the list. Selector callbacks both step a value and return the text to show, while most press
// callbacks store the selected row and open a keyboard, the load/save screen or a sub-screen,
// which come back through PAGE_ModelInit. Since that call wipes ModelState, the remembered row is
// kept outside it. The public change functions hold the order of steps for switching the protocol
// and the PPM input mode.
enum Row : uint8_t {
    ROW_FILE,
    ROW_NAME,
    ROW_ICON,
    ROW_TYPE,
    ROW_TXPOWER,
    ROW_PPMIN,
    ROW_VIDEO,
    ROW_PROTOCOL,
    ROW_FIXEDID,
    ROW_CHANNELS,
    ROW_MIXERMODE,
    NUM_ROWS,
};

constexpr int NAME_MAX_LEN = 20;  // the keyboard's limit
constexpr int32_t FIXED_ID_MAX = 999999;
// Used both to create the buttons and to shorten their texts in fit(), so the two widths stay
// equal.
constexpr uint16_t BUTTON_W = 28;

// Slots are filled by visible row. A row uses its selector, its button or, for the protocol, both,
// so code that walks a slot must check OBJ_USED first.
struct ModelObjs {
    GuiScrollable scrollable;
    GuiLabel label[NUM_ROWS];
    GuiTextSelect sel[NUM_ROWS];
    GuiButton button[NUM_ROWS];
};

// Stands in for ModelObjs while a keyboard is open; open_keyboard removes the list first and
// PAGE_ModelInit creates it again.
struct KeyboardObjs {
    GuiKeyboard keyboard;
};

// Scratch data of the page, wiped by each PAGE_ModelInit. It stays valid while a keyboard is open,
// because open_keyboard clears the objects but not this memory.
struct ModelState {
    uint8_t file_action;  // 0 Load, 1 Copy To, 2 Template, 3 Reset
    TxPower last_power;   // the user's last choice, for protocols with an amplifier
    char fixed_id[32];    // the number, or the translated "None"
    int callback_result;  // set by the keyboard: 1 DONE, 0 Exit
    char text[32];        // what the keyboard edits
    uint8_t editing_name;
    char shown[40];  // texts shortened for their buttons
};

// Remembered row of the page.
int current_selected;

ModelObjs& objs() { return PAGE_Objs<ModelObjs>(); }
ModelState& state() { return PAGE_Mem<ModelState>(); }

void redraw_row(int row) {
    ModelObjs& gui = objs();
    if (gui.sel[row].flags & OBJ_USED) _GUI_Redraw(&gui.sel[row]);
    if (gui.button[row].flags & OBJ_USED) _GUI_Redraw(&gui.button[row]);
}

// A negative offset means the selection is not one of the list's rows; the earlier row is then
// kept instead of being lost.
void remember_row() {
    const int offset = GUI_ScrollableGetObjRowOffset(&objs().scrollable, GUI_GetSelected());
    if (offset >= 0) current_selected = offset;
}

// The button shows this copy, not the model field, so it has to be called again whenever
// Model.fixed_id changes while the page stays up, as after a reset.
void prepare_fixed_id(ModelState& st) {
    if (Model.fixed_id == 0)
        strlcpy(st.fixed_id, _tr("None"), sizeof(st.fixed_id));
    else
        tfp_snprintf(st.fixed_id, sizeof(st.fixed_id), "%d", Model.fixed_id);
}

// The buffer is shared by the name, icon and fixed ID buttons, and channels_cb writes to it too.
// Use the returned text before the next of these callbacks runs.
const char* fit(const char* text) {
    ModelState& st = state();
    return PAGE_ShortenToFit(st.shown, sizeof(st.shown), text, BUTTON_W);
}

// ---- keyboards ----------------------------------------------------------------
void keyboard_done_cb(GuiObject* obj, void*) {
    ModelState& st = state();
    GUI_RemoveObj(obj);
    if (st.callback_result == 1) {
        // The edited text is taken over on DONE alone; Exit leaves callback_result at 0 and the
        // model as it was.
        if (st.editing_name) {
            strlcpy(Model.name, st.text, sizeof(Model.name));
            CONFIG_SaveModelIfNeeded();
        } else {
            // Only digits reach here; empty is no fixed ID.
            Model.fixed_id = st.text[0] ? exact_atoi(st.text) : 0;
        }
    }
    // This must come last, since it clears the ModelState that st refers to. It also rebuilds the
    // list and drops the modal state set by open_keyboard.
    PAGE_ModelInit(-1);
}

void open_keyboard(bool name) {
    ModelState& st = state();
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    st.callback_result = 0;
    st.editing_name = name;
    KeyboardObjs& kb = PAGE_ClearObjs<KeyboardObjs>();
    if (name) {
        // A longer name from the file is kept whole; the limit only refuses
        // typing past it.
        strlcpy(st.text, Model.name, sizeof(st.text));
        GUI_CreateKeyboard(&kb.keyboard, KEYBOARD_ALPHA, st.text, NAME_MAX_LEN, keyboard_done_cb,
                           &st.callback_result);
    } else {
        // Without a fixed ID the keyboard starts with the ID in use, so DONE turns that one into
        // the fixed ID. A value outside 1 to 999999, such as 1234567, starts the keyboard empty
        // instead.
        const int32_t id = Model.fixed_id ? Model.fixed_id : static_cast<int32_t>(PROTOCOL_CurrentID());
        if (id > 0 && id <= FIXED_ID_MAX)
            tfp_snprintf(st.text, sizeof(st.text), "%d", id);
        else
            st.text[0] = '\0';
        GUI_CreateKeyboard(&kb.keyboard, KEYBOARD_NUM, st.text, FIXED_ID_MAX, keyboard_done_cb,
                           &st.callback_result);
    }
}

// ---- row callbacks ------------------------------------------------------------
const char* file_cb(GuiObject*, int dir, void*) {
    static const char* const actions[] = {_tr_noop("Load..."), _tr_noop("Copy To..."), _tr_noop("Template.."),
                                          _tr_noop("Reset")};
    ModelState& st = state();
    st.file_action = static_cast<uint8_t>(GUI_TextSelectHelper(st.file_action, 0, 3, dir, 1, 1, nullptr));
    return _tr(actions[st.file_action]);
}

void file_press_cb(GuiObject*, void*) {
    const uint8_t action = state().file_action;
    // Actions 0 to 2 have the same numbers as LOADSAVE_LOAD_MODEL, LOADSAVE_COPY_MODEL and
    // LOADSAVE_TEMPLATE, so the action is passed on as the mode. Keep both lists in the same
    // order.
    if (action < 3) {
        remember_row();
        MODELPage_ShowLoadSave(action, PAGE_ModelInit);
        return;
    }
    CONFIG_ResetModel();
    CONFIG_SaveModelIfNeeded();
    // The page is not rebuilt after a reset, so the values copied from the old model have to be
    // refreshed by hand before the redraw.
    prepare_fixed_id(state());
    state().last_power = Model.tx_power;
    GUI_RedrawAllObjects();
    FullRedraw = REDRAW_FULL_FORCED;
}

const char* name_cb(GuiObject*, const void*) { return fit(Model.name); }

void name_press_cb(GuiObject*, const void*) {
    remember_row();
    open_keyboard(true);
}

const char* icon_cb(GuiObject*, const void*) {
    if (!Model.icon[0]) return _tr("Default");
    char name[sizeof(Model.icon)];
    const char* file = Model.icon;
    const size_t prefix = sizeof(MODEL_ICON_DIR) - 1;
    // Strips the folder and the last extension for display: MODEL_ICON_DIR followed by
    // "my.heli.bmp" is shown as "my.heli". The work is done on a copy, so Model.icon keeps its
    // full path.
    if (strncmp(file, MODEL_ICON_DIR, prefix) == 0) file += prefix;
    strlcpy(name, file, sizeof(name));
    if (char* dot = strrchr(name, '.')) *dot = '\0';
    return fit(name);
}

void icon_press_cb(GuiObject*, const void*) {
    remember_row();
    MODELPage_ShowLoadSave(LOADSAVE_ICON, PAGE_ModelInit);
}

const char* type_cb(GuiObject* obj, int dir, void*) {
    static const char* const types[] = {_tr_noop("Heli"), _tr_noop("Plane"), _tr_noop("Multi")};
    bool changed = false;
    // An unknown type from the model is treated as a helicopter, which also keeps the index into
    // types[] in range. The model itself is not corrected until the user steps.
    const int old =
        Model.type >= MODELTYPE_HELI && Model.type <= MODELTYPE_MULTI ? Model.type : MODELTYPE_HELI;
    const int type = GUI_TextSelectHelper(old, MODELTYPE_HELI, MODELTYPE_MULTI, dir, 1, 1, &changed);
    if (changed) {
        Model.type = static_cast<ModelType>(type);
        // The standard mixer is offered for helicopters alone, so leaving that type forces the
        // advanced one, in line with the limit in mixermode_cb.
        if (type != MODELTYPE_HELI) {
            Model.mixer_mode = MIXER_ADVANCED;
            redraw_row(ROW_MIXERMODE);
        }
    }
    // Enter opens the swash setup, which has rows for helicopters only.
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect*>(obj), type == MODELTYPE_HELI);
    return _tr(types[type]);
}

void type_press_cb(GuiObject*, void*) {
    remember_row();
    MODELPAGE_Config();
}

const char* power_cb(GuiObject*, int dir, void*) {
    // Returning before the helper makes the row read-only for a protocol without an amplifier.
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) return _tr("Default");
    bool changed = false;
    const int old = Model.tx_power >= 0 && Model.tx_power < TXPOWER_LAST ? Model.tx_power : TXPOWER_150mW;
    const int power = GUI_TextSelectHelper(old, TXPOWER_100uW, TXPOWER_150mW, dir, 1, 1, &changed);
    if (changed) {
        Model.tx_power = static_cast<TxPower>(power);
        // Remembered apart from the model, because changing to a protocol without an amplifier
        // overwrites Model.tx_power.
        state().last_power = Model.tx_power;
    }
    return RADIO_TX_POWER_VAL[power];
}

const char* ppmin_cb(GuiObject* obj, int dir, void*) {
    static const char* const modes[] = {_tr_noop("None"), _tr_noop("Channel"), _tr_noop("Stick"),
                                        _tr_noop("Extend")};
    const int old = PPMIN_Mode(Model.ppm_in_setup);
    const int mode = GUI_TextSelectHelper(old, PPM_IN_OFF, PPM_IN_SOURCE, dir, 1, 1, nullptr);
    // Goes through the setter, not a plain assignment, since a new mode also starts or stops the
    // input and fills the channel map.
    if (mode != old) MODELPAGE_SetPPMInMode(mode);
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect*>(obj), mode != PPM_IN_OFF);
    return _tr(modes[mode]);
}

void ppmin_press_cb(GuiObject*, void*) {
    remember_row();
    MODELTRAIN_Config();
}

const char* video_cb(GuiObject*, const void*) { return _tr("Setup"); }

void video_press_cb(GuiObject*, const void*) {
    remember_row();
    MODELVIDEO_Config();
}

const char* protocol_cb(GuiObject* obj, int dir, void*) {
    const int old = Model.protocol >= 0 && Model.protocol < PROTOCOL_COUNT ? Model.protocol : PROTOCOL_NONE;
    const int proto = GUI_TextSelectHelper(old, 0, PROTOCOL_COUNT - 1, dir, 1, 1, nullptr);
    if (proto != old) {
        // The protocol is switched at once on every step through the list, not on Enter.
        MODELPAGE_ChangeProtocol(proto, state().last_power);
        redraw_row(ROW_CHANNELS);
        redraw_row(ROW_TXPOWER);
        _GUI_Redraw(&objs().button[ROW_PROTOCOL]);
    }
    // Asked after the change, so that it reflects the options of the protocol now loaded.
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect*>(obj), PROTOCOL_GetOptions() != nullptr);
    return MODELPAGE_ProtocolName(Model.protocol);
}

void protocol_press_cb(GuiObject*, void*) {
    if (!PROTOCOL_GetOptions()) return;
    remember_row();
    MODELPROTO_Config();
}

const char* bind_cb(GuiObject*, const void*) {
    return PROTOCOL_AutoBindEnabled() ? _tr("Re-Init") : _tr("Bind");
}

void bind_press_cb(GuiObject*, const void*) {
    // The same test picks the caption in bind_cb; keep the two together so that the button does
    // what it says.
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

const char* fixedid_cb(GuiObject*, const void*) { return fit(state().fixed_id); }

void fixedid_press_cb(GuiObject*, const void*) {
    remember_row();
    open_keyboard(false);
}

const char* channels_cb(GuiObject*, int dir, void*) {
    int max = PROTOCOL_NumChannels();
    // Keeps the range 1 to max valid when the protocol reports no channels. With max 8, a stored
    // 12 is shown as 8, and the model keeps 12 until a step changes it.
    if (max < 1) max = 1;
    const int old = Model.num_channels < 1 ? 1 : Model.num_channels > max ? max : Model.num_channels;
    bool changed = false;
    const int n = GUI_TextSelectHelper(old, 1, max, dir, 1, 1, &changed);
    if (changed) Model.num_channels = static_cast<uint8_t>(n);
    tfp_snprintf(state().shown, sizeof(state().shown), "%d", n);
    return state().shown;
}

const char* mixermode_cb(GuiObject* obj, int dir, void*) {
    // For other types the lowest and highest mode are both MIXER_ADVANCED, so stepping cannot
    // reach the standard mixer.
    const int max = Model.type == MODELTYPE_HELI ? MIXER_STANDARD : MIXER_ADVANCED;
    const int old = Model.mixer_mode == MIXER_STANDARD ? MIXER_STANDARD : MIXER_ADVANCED;
    bool changed = false;
    const int mode = GUI_TextSelectHelper(old > max ? max : old, MIXER_ADVANCED, max, dir, 1, 1, &changed);
    if (!changed) return STDMIXER_ModeName(mode);
    // The new mode is stored before the check and taken back if the model does not qualify. The
    // returned name is therefore read from the model and not from mode, which would still say
    // standard.
    Model.mixer_mode = static_cast<MixerMode>(mode);
    if (mode == MIXER_STANDARD) {
        if (STDMIXER_ValidateTraditionModel()) {
            STDMIXER_SetChannelOrderByProtocol();
            STDMIXER_SaveSwitches();
        } else {
            Model.mixer_mode = MIXER_ADVANCED;
            PAGE_ShowInvalidStandardMixerDialog(obj);
        }
    }
    return STDMIXER_ModeName(Model.mixer_mode);
}

const char* row_label(int row) {
    static const char* const labels[NUM_ROWS] = {
        _tr_noop("File"),     _tr_noop("Model name"), _tr_noop("Icon"),     _tr_noop("Model type"),
        _tr_noop("Tx power"), _tr_noop("PPM In"),     _tr_noop("Video"),    nullptr,
        _tr_noop("Fixed ID"), _tr_noop("# Channels"), _tr_noop("Mixer GUI")};
    return labels[row];
}

// Creates the widgets of one row. The result is the number of objects that can be selected in it:
// 2 for the protocol with its Bind button, 1 elsewhere, matching the columns getobj_cb answers.
int row_cb(int absrow, int relrow, int y, void*) {
    ModelObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const int r = absrow;
    // The protocol row has no label; its selector stands in the label's place at x 2, which leaves
    // x 28 for the button.
    if (r != ROW_PROTOCOL)
        GUI_CreateLabelBox(&gui.label[relrow], 2, y, 26, 2, &plain, nullptr, nullptr, _tr(row_label(r)));
    GuiTextSelect* sel = &gui.sel[relrow];
    GuiButton* button = &gui.button[relrow];
    switch (r) {
        case ROW_FILE:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, file_press_cb, file_cb, nullptr);
            return 1;
        case ROW_NAME:
            GUI_CreateButtonPlateText(button, 28, y, BUTTON_W, 2, &plain, name_cb, name_press_cb, nullptr);
            return 1;
        case ROW_ICON:
            GUI_CreateButtonPlateText(button, 28, y, BUTTON_W, 2, &plain, icon_cb, icon_press_cb, nullptr);
            return 1;
        case ROW_TYPE:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, type_press_cb, type_cb, nullptr);
            GUI_TextSelectEnablePress(sel, Model.type == MODELTYPE_HELI);
            return 1;
        case ROW_TXPOWER:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, nullptr, power_cb, nullptr);
            return 1;
        case ROW_PPMIN:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, ppmin_press_cb, ppmin_cb, nullptr);
            GUI_TextSelectEnablePress(sel, PPMIN_Mode(Model.ppm_in_setup) != PPM_IN_OFF);
            return 1;
        case ROW_VIDEO:
            GUI_CreateButtonPlateText(button, 28, y, BUTTON_W, 2, &plain, video_cb, video_press_cb, nullptr);
            return 1;
        case ROW_PROTOCOL:
            GUI_CreateTextSelectPlate(sel, 2, y, 22, 2, &plain, protocol_press_cb, protocol_cb, nullptr);
            GUI_TextSelectEnablePress(sel, PROTOCOL_GetOptions() != nullptr);
            GUI_CreateButtonPlateText(button, 28, y, BUTTON_W, 2, &plain, bind_cb, bind_press_cb, nullptr);
            return 2;
        case ROW_FIXEDID:
            GUI_CreateButtonPlateText(button, 28, y, BUTTON_W, 2, &plain, fixedid_cb, fixedid_press_cb,
                                      nullptr);
            return 1;
        case ROW_CHANNELS:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, nullptr, channels_cb, nullptr);
            return 1;
        default:
            GUI_CreateTextSelectPlate(sel, 28, y, 22, 2, &plain, nullptr, mixermode_cb, nullptr);
            return 1;
    }
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    ModelObjs& gui = objs();
    // The kind of widget depends on the absolute row, but the arrays are indexed by the visible
    // one, so both numbers are needed. A new button row must be listed here as well as in row_cb.
    const int row = relrow + GUI_ScrollableCurrentRow(&gui.scrollable);
    switch (row) {
        case ROW_NAME:
        case ROW_ICON:
        case ROW_VIDEO:
        case ROW_FIXEDID: return &gui.button[relrow];
        case ROW_PROTOCOL: return col == 0 ? static_cast<GuiObject*>(&gui.sel[relrow]) : &gui.button[relrow];
        default: return &gui.sel[relrow];
    }
}

int model_action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    // Done on each press, before Exit leaves the page, while the list still exists to be asked.
    remember_row();
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}
}  // namespace

const char* MODELPAGE_ProtocolName(int protocol) {
    // Holds the "*" form, so that result is valid until the next call for a protocol without its
    // module.
    static char text[24];
    if (protocol <= PROTOCOL_NONE || protocol >= PROTOCOL_COUNT) return _tr("None");
    if (!PROTOCOL_HasModule(protocol)) {
        tfp_snprintf(text, sizeof(text), "*%s", ProtocolNames[protocol]);
        return text;
    }
    return ProtocolNames[protocol];
}

void MODELPAGE_ChangeProtocol(int protocol, TxPower last_power) {
    const int old = Model.protocol;
    // The old channel map has to be fetched before Model.protocol changes; the remapping at the
    // end needs it to know which order the mixers were in.
    const uint8_t* old_map = PROTOCOL_Row(old).map;
    // Stopped while Model.protocol still names the old protocol, and before the new one is loaded.
    PROTOCOL_DeInit();
    Model.protocol = protocol;
    PROTOCOL_Load(1);
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_DefaultNumChannels());
    // Example: the user picks 100uW, then a protocol without an amplifier, and the model gets
    // 150mW. Going back to one with an amplifier on the same visit restores 100uW, because
    // protocol_cb passes the remembered choice.
    Model.tx_power = PROTOCOL_HasPowerAmp(protocol) ? last_power : TXPOWER_150mW;
    for (int16_t& opt : Model.protocol_opts) opt = 0;
    // Fetching the table lets the handler repair its options; a numeric one
    // whose range leaves out 0 then starts at its nearest end, so that the
    // options page, the protocol and the saved file all hold the same value.
    const ProtoOptionTable table = PROTOCOL_GetOptions();
    for (int i = 0; i < NUM_PROTO_OPTS && i < PROTOCOL_OptionCount(table); i++)
        Model.protocol_opts[i] = PROTOCOL_ClampOption(table, i, Model.protocol_opts[i]);
    // The standard mixer derives its channel order from the new protocol, while advanced mixers
    // are moved from the old order to the new.
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(old_map);
}

void MODELPAGE_SetPPMInMode(int mode) {
    const int old = PPMIN_Mode(Model.ppm_in_setup);
    // Choosing the current mode again must not reset a channel map the user has edited.
    if (mode == old) return;
    // The input is started or stopped only when crossing the off state; a change between two
    // active modes leaves it running.
    if (old == PPM_IN_OFF) PPMin_Start();
    if (mode == PPM_IN_OFF) PPMin_Stop();
    if (mode == PPM_IN_TRAIN1) {
        // Clears the whole map first, as -1 means unmapped. With 6 model channels, inputs 0 to 5
        // then map to outputs 0 to 5 and the others stay at -1.
        for (int8_t& m : Model.ppm_map) m = -1;
        const int n = Model.num_channels < MAX_PPM_IN_CHANNELS ? Model.num_channels : MAX_PPM_IN_CHANNELS;
        for (int i = 0; i < n; i++) Model.ppm_map[i] = static_cast<int8_t>(i);
    } else if (mode == PPM_IN_TRAIN2) {
        for (int8_t& m : Model.ppm_map) m = -1;
        // Here the entries are source numbers, which begin at 1 for the first stick, and not
        // channel indexes from 0. Extend mode leaves the map untouched.
        for (int i = 0; i < NUM_STICKS; i++) Model.ppm_map[i] = static_cast<int8_t>(i + 1);
    }
    // Mode and channel count share one field, so the count is read back and packed in again.
    Model.ppm_in_setup = PPMIN_Setup(static_cast<unsigned>(mode), PPMIN_NumChannels(Model.ppm_in_setup));
}

void MODELPAGE_Init() { current_selected = 0; }

// Also serves as the return callback of the load/save screen, which passes -1; the argument is
// ignored.
void PAGE_ModelInit(int8_t) {
    PAGE_SetActionCB(model_action_cb);
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    ModelObjs& gui = PAGE_ClearObjs<ModelObjs>();
    ModelState& st = PAGE_ClearMem<ModelState>();
    st.file_action = 0;
    st.last_power = Model.tx_power;
    PAGE_ShowHeader(_tr("Model setup"));
    // Must follow the clearing of the page memory and precede the list, whose fixed ID button
    // reads this text.
    prepare_fixed_id(st);
    GUI_CreateScrollable(&gui.scrollable, 0, 2, 66, 24, 2, NUM_ROWS, row_cb, getobj_cb, nullptr, nullptr);
    // Scrolls to the remembered row and selects it, so that coming back from a sub-screen lands
    // where the user left.
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&gui.scrollable, current_selected));
}

void PAGE_ModelEvent() {}

void PAGE_ModelExit() { remember_row(); }
