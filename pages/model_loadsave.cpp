// The load/save screen: a list of model, template or layout files (or the
// icon selector), and what choosing an entry does in each mode.
#include "pages/model_loadsave.h"

#include <strings.h>

#include "config/model_config.h"
#include "config/tx_settings.h"
#include "core/ini.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/filesystem.h"
#include "model/mixer.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
// Goes in front of listed file names to make an icon path, and is skipped again when the stored
// icon is looked up in the list.
constexpr char ICON_DIR_PREFIX[] = "modelico/";

struct LoadSaveObjs {
    GuiListbox listbox;
    GuiTextSelect icon_sel;
    GuiImage icon;
};

// Lives in page memory and is cleared each time the screen opens. For icons, entry 0 is "Default"
// and is part of the count.
struct LoadSaveState {
    uint8_t mode;
    int16_t selected;      // 1-based; 0 none
    uint16_t count;        // entries
    uint16_t num_layouts;  // mode 4: layout files before the models
    char icon_path[24];    // the icon being previewed
};

// Called with -1 once the screen has been taken down; null means there is nothing to go back to.
void (*back_cb)(int8_t);
// One buffer for the text of every entry, overwritten by the next one.
char entry_text[48];

LoadSaveObjs& objs() { return PAGE_Objs<LoadSaveObjs>(); }
LoadSaveState& state() { return PAGE_Mem<LoadSaveState>(); }

// Ignores case, and wants at least one character before the extension: "a.INI" passes for ".ini",
// ".ini" alone does not.
bool ends_with(const char* name, const char* ext) {
    const size_t n = strlen(name), e = strlen(ext);
    return n > e && strcasecmp(name + n - e, ext) == 0;
}

// The top section's "name" (or "template") of an INI file.
struct TopKey {
    const char* first;
    const char* second;
    char value[24];
    bool found_first;
};

int top_key_handler(void* user, const char* section, const char* name, const char* value) {
    if (section[0]) return -1;  // the top section is over
    TopKey& k = *static_cast<TopKey*>(user);
    // The first key wins wherever it stands: the second one fills the value just until the first
    // is found, and nothing replaces it after that. With "template" before "name", a file holding
    // both gives its template text.
    if (!k.found_first && (strcasecmp(name, k.first) == 0 || (k.second && strcasecmp(name, k.second) == 0))) {
        strlcpy(k.value, value, sizeof(k.value));
        k.found_first = strcasecmp(name, k.first) == 0;
    }
    return 1;
}

// -1: no such file; 0: no name in it; 1: `out` holds the name.
int read_top_name(const char* path, const char* first, const char* second, char* out, size_t size) {
    // An empty value counts as no name, and `out` is written only when 1 is returned.
    TopKey k{first, second, {}, false};
    if (CONFIG_IniParse(path, top_key_handler, &k) == -1) return -1;
    if (!k.value[0]) return 0;
    strlcpy(out, k.value, size);
    return 1;
}

void model_path(char* buf, size_t size, int n) { tfp_snprintf(buf, size, "models/model%d.ini", n); }

// Entry texts.
const char* model_entry(int n, bool layout_list) {
    const char* mark = layout_list ? "(M)" : "";
    // The loaded model is named from memory and not from its file, so a rename that has not been
    // saved yet already shows.
    if (n == CONFIG_GetCurrentModel()) {
        tfp_snprintf(entry_text, sizeof(entry_text), "%d: %s%s%s", n, Model.name,
                     CONFIG_IsModelChanged() ? _tr(" (unsaved)") : "", mark);
        return entry_text;
    }
    char path[24], name[24];
    model_path(path, sizeof(path), n);
    const int r = read_top_name(path, "name", nullptr, name, sizeof(name));
    if (r < 0) return _tr("Unknown");
    if (r == 0)
        tfp_snprintf(entry_text, sizeof(entry_text), "%d: NONE%s", n, mark);
    else
        tfp_snprintf(entry_text, sizeof(entry_text), "%d: %s%s", n, name, mark);
    return entry_text;
}

// `pos` counts from 1 as the user sees it, while the directory listing counts from 0. Template
// names go through the translation; layout names are shown as written.
const char* dir_entry(const char* dir, int pos, bool translate) {
    char file[16], path[32], name[24];
    if (!LOADSAVE_ListDir(dir, ".ini", pos - 1, file, sizeof(file))) return _tr("Unknown");
    tfp_snprintf(path, sizeof(path), "%s/%s", dir, file);
    // Templates name themselves by "template" first, layouts by "name".
    const int r = translate ? read_top_name(path, "template", "name", name, sizeof(name))
                            : read_top_name(path, "name", "template", name, sizeof(name));
    if (r < 0) return _tr("Unknown");
    if (r == 0)
        tfp_snprintf(entry_text, sizeof(entry_text), "%d: NONE", pos);
    else
        tfp_snprintf(entry_text, sizeof(entry_text), "%d: %s", pos, translate ? _tr(name) : name);
    return entry_text;
}

const char* string_cb(uint8_t idx, void*) {
    const LoadSaveState& st = state();
    const int pos = idx + 1;
    switch (st.mode) {
        case LOADSAVE_LOAD_MODEL:
        case LOADSAVE_COPY_MODEL: return model_entry(pos, false);
        case LOADSAVE_TEMPLATE: return dir_entry("template", pos, true);
        default:  // layouts, then models
            // With 2 layout files, rows 0 and 1 are layouts, and row 2 (pos 3) is model 1.
            if (pos <= st.num_layouts) return dir_entry("layout", pos, false);
            return model_entry(pos - st.num_layouts, true);
    }
}

void select_cb(GuiObject*, uint16_t selected, void*) {
    state().selected = static_cast<int16_t>(selected + 1);
}

// ---- icons ------------------------------------------------------------------
bool icon_fits(const char* name) { return LOADSAVE_IconNameFits(name); }

// The icon file of entry i (0 = the model type's own icon).
const char* icon_file_of(int entry, char* buf, size_t size) {
    // Entry 0 returns the type's icon without touching `buf`, so callers must use the returned
    // pointer. A file that can't be listed gives null.
    if (entry <= 0) return CONFIG_GetIcon(Model.type);
    char file[16];
    if (!LOADSAVE_ListDir("modelico", ".pbm", entry - 1, file, sizeof(file), icon_fits)) return nullptr;
    tfp_snprintf(buf, size, "%s%s", ICON_DIR_PREFIX, file);
    return buf;
}

void show_icon_preview() {
    LoadSaveState& st = state();
    const char* file = icon_file_of(st.selected, st.icon_path, sizeof(st.icon_path));
    // The path is already in place when the pointers match, and copying a buffer onto itself is
    // not allowed. Null leaves an empty path.
    if (file != st.icon_path) strlcpy(st.icon_path, file ? file : "", sizeof(st.icon_path));
    GUI_ReplaceImage(&objs().icon, st.icon_path, 0, 0);
}

const char* icon_value_cb(GuiObject*, int dir, void*) {
    LoadSaveState& st = state();
    bool changed = false;
    // The count includes "Default", so the last entry is count - 1: three icon files give 0 to 3.
    st.selected =
        static_cast<int16_t>(GUI_TextSelectHelper(st.selected, 0, st.count - 1, dir, 1, 1, &changed));
    // This callback also runs just to fetch the text, so the image is replaced only after a real
    // change.
    if (changed) show_icon_preview();
    if (st.selected == 0) return _tr("Default");
    char file[16];
    if (!LOADSAVE_ListDir("modelico", ".pbm", st.selected - 1, file, sizeof(file), icon_fits))
        return _tr("Unknown");
    strlcpy(entry_text, file, sizeof(entry_text));
    return entry_text;
}

// ---- closing ----------------------------------------------------------------
void close_screen() {
    // The screen is fully taken down before the callback, which may build another page in the same
    // memory. Nothing here may use the page state after that call.
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    if (back_cb) back_cb(-1);
}

// True closes the screen; false keeps it open with the entry still selected.
bool apply_choice() {
    LoadSaveState& st = state();
    const int sel = st.selected;
    switch (st.mode) {
        case LOADSAVE_LOAD_MODEL:
            if (sel < 1 || sel > st.count) return false;
            // Choosing the model that is already loaded just closes the screen and keeps its
            // unsaved changes.
            if (sel != CONFIG_GetCurrentModel()) {
                CONFIG_SaveModelIfNeeded();
                // A model that could not be written stays loaded, so the pilot's
                // changes are not thrown away with it.
                if (CONFIG_IsModelChanged()) {
                    PAGE_ShowWarning(nullptr, _tr("Model could not be saved"));
                    return false;
                }
                // The protocol stops while Model still describes the old model. It starts again
                // last, when the new model is read, the mixer is reset and the channels are
                // calculated.
                PROTOCOL_DeInit();
                CONFIG_ReadModel(static_cast<uint8_t>(sel));
                CONFIG_SaveTxIfNeeded();
                MIXER_Init();
                MIXER_CalcChannels();
                PROTOCOL_Init(0);
            }
            return true;
        case LOADSAVE_COPY_MODEL:
            // Only a model slot: without a choice nothing is written.
            if (sel < 1 || sel > st.count) return false;
            // The copy becomes the loaded model by being read back. After a failed write the read
            // is skipped, so the model in memory stays.
            if (CONFIG_WriteModel(static_cast<uint8_t>(sel))) CONFIG_ReadModel(static_cast<uint8_t>(sel));
            return true;
        case LOADSAVE_TEMPLATE: {
            char file[16];
            // The test for 0 must come first: it would become index -1, which asks for the number
            // of files and leaves `file` unset.
            if (sel < 1 || !LOADSAVE_ListDir("template", ".ini", sel - 1, file, sizeof(file))) return false;
            CONFIG_ReadTemplate(file);
            return true;
        }
        case LOADSAVE_ICON: {
            // An empty icon field selects the model type's own icon.
            if (sel <= 0) {
                Model.icon[0] = '\0';
                return true;
            }
            // The listing accepts only names that fit Model.icon with the prefix, so this path is
            // not cut short.
            char path[sizeof(Model.icon)];
            if (!icon_file_of(sel, path, sizeof(path))) return false;
            strlcpy(Model.icon, path, sizeof(Model.icon));
            return true;
        }
        default: {  // layouts
            char path[32];
            if (sel < 1 || sel > st.count) return false;
            if (sel <= st.num_layouts) {
                char file[16];
                if (!LOADSAVE_ListDir("layout", ".ini", sel - 1, file, sizeof(file))) return false;
                tfp_snprintf(path, sizeof(path), "layout/%s", file);
            } else {
                // The models follow the layouts: with 2 layout files, entry 5 is model 3.
                model_path(path, sizeof(path), sel - st.num_layouts);
            }
            // Takes the path with its directory, unlike the template reader above, which gets the
            // bare file name.
            CONFIG_ReadLayout(path);
            return true;
        }
    }
}

void confirm() {
    if (apply_choice()) close_screen();
}

// The row is stored first because apply_choice() looks only at the page state.
void confirm_list_cb(GuiObject*, uint16_t selected, void*) {
    select_cb(nullptr, selected, nullptr);
    confirm();
}

void confirm_icon_cb(GuiObject*, void*) { confirm(); }

// Exit leaves without applying the selection. In the layout list Left and Right do the same.
int loadsave_action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT) ||
        (state().mode == LOADSAVE_LAYOUT &&
         (PAGE_IsButton(buttons, BUT_LEFT) || PAGE_IsButton(buttons, BUT_RIGHT)))) {
        close_screen();
        return 1;
    }
    return 0;
}

// Needs st.mode to be set; finds the number of entries and the one selected at the start.
void fill_entries(LoadSaveState& st) {
    switch (st.mode) {
        case LOADSAVE_LOAD_MODEL:
            st.count = static_cast<uint16_t>(LOADSAVE_CountModels());
            // If the current model lies beyond the files counted, no entry is selected.
            st.selected = CONFIG_GetCurrentModel() <= st.count ? CONFIG_GetCurrentModel() : 0;
            break;
        case LOADSAVE_COPY_MODEL:
            st.count = static_cast<uint16_t>(LOADSAVE_CountModels());
            st.selected = 0;
            break;
        case LOADSAVE_TEMPLATE:
            st.count = static_cast<uint16_t>(LOADSAVE_ListDir("template", ".ini", -1, nullptr, 0));
            st.selected = st.count ? 1 : 0;
            break;
        case LOADSAVE_ICON: {
            st.count =
                static_cast<uint16_t>(1 + LOADSAVE_ListDir("modelico", ".pbm", -1, nullptr, 0, icon_fits));
            st.selected = 0;
            const char* icon = Model.icon;
            // The stored icon is compared by its bare file name, whether or not it carries the
            // directory.
            if (strncmp(icon, ICON_DIR_PREFIX, sizeof(ICON_DIR_PREFIX) - 1) == 0)
                icon += sizeof(ICON_DIR_PREFIX) - 1;
            for (int i = 1; icon[0] && i < st.count; i++) {
                char file[16];
                // Listed names have at most 12 characters, so comparing 13 includes the terminator
                // and only a whole name matches.
                if (LOADSAVE_ListDir("modelico", ".pbm", i - 1, file, sizeof(file), icon_fits) &&
                    strncasecmp(file, icon, 13) == 0) {
                    st.selected = static_cast<int16_t>(i);
                    break;
                }
            }
            break;
        }
        default: {
            st.num_layouts = static_cast<uint16_t>(LOADSAVE_ListDir("layout", ".ini", -1, nullptr, 0));
            const int models = LOADSAVE_CountModels();
            int total = st.num_layouts + models;
            // Layouts come first, so it is the models at the end that drop out when the list is
            // too long.
            if (total > LOADSAVE_MAX_ENTRIES) total = LOADSAVE_MAX_ENTRIES;
            st.count = static_cast<uint16_t>(total);
            st.selected = st.num_layouts ? 1 : 0;
            // "default.ini" is selected if it exists, otherwise the first layout stays selected.
            for (int i = 0; i < st.num_layouts; i++) {
                char file[16];
                if (LOADSAVE_ListDir("layout", ".ini", i, file, sizeof(file)) &&
                    strcasecmp(file, "default.ini") == 0) {
                    st.selected = static_cast<int16_t>(i + 1);
                    break;
                }
            }
            // Without layout files the first entry is a model.
            if (!st.num_layouts && st.count) st.selected = 1;
            break;
        }
    }
}
}  // namespace

// Strictly less, to leave room for the terminator. Counting, preview and choice all filter with
// this same test, so an entry number means the same file in each.
bool LOADSAVE_IconNameFits(const char* name) {
    return strlen(ICON_DIR_PREFIX) + strlen(name) < sizeof(Model.icon);
}

// Model files are numbered from 1 without gaps: the first missing one ends the count, so models 1,
// 2 and 4 give 2. The result is therefore also the highest number that can be chosen.
int LOADSAVE_CountModels() {
    int n = 0;
    char path[24];
    while (n < LOADSAVE_MAX_MODELS) {
        model_path(path, sizeof(path), n + 1);
        if (!fexists(path)) break;
        n++;
    }
    return n;
}

// A negative index returns the number of matching files. From 0 up, the index-th match is copied
// to `out` and the result is 1, or 0 if there is none. A directory that can't be opened gives 0
// either way. The index counts accepted files only, so a number is valid just for the same
// extension and filter.
int LOADSAVE_ListDir(const char* dir, const char* ext, int index, char* out, size_t size,
                     bool (*accept)(const char*)) {
    if (!FS_OpenDir(dir)) return 0;
    char name[13];
    int count = 0;
    int found = 0;
    while (count < LOADSAVE_MAX_ENTRIES && FS_ReadDir(name)) {
        name[sizeof(name) - 1] = '\0';
        if (!ends_with(name, ext) || (accept && !accept(name))) continue;
        // `count` starts at 0, so a negative index does not match here and the loop goes on
        // counting.
        if (count == index) {
            if (out && size) strlcpy(out, name, size);
            found = 1;
            // Leaves the loop instead of returning, so that the directory is closed below.
            break;
        }
        count++;
    }
    FS_CloseDir();
    return index < 0 ? count : found;
}

// The page state is cleared before the mode is stored, and fill_entries() needs that mode. The
// icon selector or the list box is then built from the count and selection it found.
void MODELPage_ShowLoadSave(int mode, void (*back)(int8_t)) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    back_cb = back;
    PAGE_SetActionCB(loadsave_action_cb);
    PAGE_ShowHeader(mode == LOADSAVE_COPY_MODEL ? _tr("Press ENT to copy to") : _tr("Press ENT to load"));
    LoadSaveObjs& gui = PAGE_ClearObjs<LoadSaveObjs>();
    LoadSaveState& st = PAGE_ClearMem<LoadSaveState>();
    // A mode above the known ones opens the list of models to load.
    st.mode = static_cast<uint8_t>(mode <= LOADSAVE_LAYOUT ? mode : LOADSAVE_LOAD_MODEL);
    fill_entries(st);
    // For icons the "Default" entry comes on top of a full listing, which can pass the limit by
    // one.
    if (st.count > LOADSAVE_MAX_ENTRIES) st.count = LOADSAVE_MAX_ENTRIES;

    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    if (st.mode == LOADSAVE_ICON) {
        GUI_CreateTextSelectPlate(&gui.icon_sel, 21, 2, 24, 2, &plain, confirm_icon_cb, icon_value_cb,
                                  nullptr);
        const char* file = icon_file_of(st.selected, st.icon_path, sizeof(st.icon_path));
        if (file != st.icon_path) strlcpy(st.icon_path, file ? file : "", sizeof(st.icon_path));
        GUI_CreateImageOffset(&gui.icon, 25, 8, 6, 4, 0, 0, st.icon_path, nullptr, nullptr);
        GUI_SetSelected(&gui.icon_sel);
        return;
    }
    // The list box counts rows from 0, so "none" (0) becomes -1.
    GUI_CreateListBoxPlateText(&gui.listbox, 0, 2, 66, 24, st.count, static_cast<int16_t>(st.selected - 1),
                               &plain, LISTBOX_KEY_UPDOWN, string_cb, select_cb, confirm_list_cb, nullptr);
    GUI_SetSelected(&gui.listbox);
}
