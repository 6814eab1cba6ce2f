// Loading and saving the model in use, templates, layouts and icons.
#include "config/model_config.h"

#include <strings.h>

#include <cstring>

#include "config/dir_list.h"
#include "config/file_save.h"
#include "config/model_file.h"
#include "config/model_layout.h"
#include "config/model_names.h"
#include "config/saved_record.h"
#include "core/crc.h"
#include "core/ini.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/translate.h"
#include "hal/peripherals.h"
#include "model/mixer.h"
#include "model/model_defaults.h"
#include "model/standard.h"
#include "model/timer.h"
#include "protocol/protocol.h"

using namespace model_file;

namespace {

constexpr char MODEL_FILE_FMT[] = "models/model%d.ini";
constexpr char DEFAULT_MODEL_FILE[] = "models/default.ini";
constexpr char TEMPLATE_DIR[] = "template";
constexpr char DEFAULT_LAYOUT_FILE[] = "layout/default.ini";
constexpr char MODEL_NAME_FMT[] = "Model%d";
// Both sizes count a terminator: 24 - 10 = 14, and "modelico/" (9) plus 14 characters plus the
// terminator fill the 24 bytes exactly.
constexpr size_t ICON_NAME_MAX = sizeof(Model.icon) - sizeof(MODEL_ICON_DIR);  // 14
constexpr size_t PATH_BUF = 48;

// Holds the CRC that change checks compare against, and whether the model was loaded or found
// unreadable.
SavedRecord saved;  // of the model in use
// The model as it was before a template load, restored when the load fails.
ModelConfig before_template;

// Indexed by model type, so the order has to match MODEL_TYPE_NAMES.
const char* const kDefaultIcons[] = {"modelico/heli.pbm", "modelico/plane.pbm", "modelico/multi.pbm"};

bool ends_with_ini(const char* name) {
    const size_t n = strlen(name);
    // A file called just ".ini" is not accepted, as something must precede the extension.
    return n > 4 && strcasecmp(name + n - 4, ".ini") == 0;
}

void set_default_name(unsigned n) { tfp_snprintf(Model.name, sizeof(Model.name), MODEL_NAME_FMT, n); }

}  // namespace

const char* CONFIG_ModelPath(char* buf, size_t size, unsigned model_num) {
    if (model_num == 0)
        strlcpy(buf, DEFAULT_MODEL_FILE, size);
    else
        tfp_snprintf(buf, size, MODEL_FILE_FMT, model_num);
    return buf;
}

void CONFIG_InitModel() {
    saved = {};
    clear_auto_map();
}

uint8_t CONFIG_GetCurrentModel() { return Transmitter.current_model; }

uint8_t CONFIG_ReadModel(uint8_t model_num) {
    // Stays false until the model is complete, so a half-read model is not marked as loaded.
    saved.loaded = false;
    saved.crc = 0;
    Transmitter.current_model = model_num;
    // The file is read over these defaults, so settings it leaves out do not carry over from the
    // previous model.
    MODEL_SetDefaults();
    PROTOCOL_Load(1);  // protocol "None" until the file names one
    clear_auto_map();
    char path[PATH_BUF];
    CONFIG_ModelPath(path, sizeof(path), model_num);
    // Only a file that does not exist is a new model; one that exists but
    // cannot be read is reported and kept from being written over.
    CONFIG_NoteRead(saved, CONFIG_IniParse(path, model_ini_handler, nullptr), path);
    // Has to follow the model file, because only then is it known whether that brought its own
    // elements; CONFIG_ReadLayout wipes the layout before reading.
    if (!layout_has_elements()) CONFIG_ReadLayout(DEFAULT_LAYOUT_FILE);
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = TXPOWER_150mW;
    MIXER_SetMixers(nullptr, 0);
    // Waits until the whole file is read, since the protocol and the mapping request may stand
    // anywhere in it.
    if (auto_map_requested()) RemapChannelsForProtocol(EATRG);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    // Taken after the adjustments above, so that they do not make a freshly loaded model look
    // changed.
    saved.crc = Crc(&Model, sizeof(Model));
    saved.loaded = true;
    // After the CRC, so a model without a name counts as changed (but not
    // one whose file could not be read: nothing of it was changed).
    if (Model.name[0] == '\0') set_default_name(model_num);
    if (saved.unreadable) saved.crc = Crc(&Model, sizeof(Model));
    if (PPMIN_Mode(Model.ppm_in_setup) != PPM_IN_OFF)
        PPMin_Start();
    else
        PPMin_Stop();
    STDMIXER_Preset();
    return 1;
}

uint8_t CONFIG_WriteModel(uint8_t model_num) {
    char path[PATH_BUF];
    // A named object lives until the return expression has finished, thus through the whole save;
    // an unnamed temporary would be gone before the file is written.
    TranslationOff untranslated;
    return static_cast<uint8_t>(
        CONFIG_SaveFile(CONFIG_ModelPath(path, sizeof(path), model_num), write_model, nullptr));
}

// Compares content and not edits: a value changed and then set back counts as unchanged.
uint8_t CONFIG_IsModelChanged() { return Crc(&Model, sizeof(Model)) != saved.crc ? 1 : 0; }

int CONFIG_SaveModelIfNeeded() {
    char path[PATH_BUF];
    return CONFIG_SaveIfChanged(
        saved, &Model, sizeof(Model), CONFIG_ModelPath(path, sizeof(path), Transmitter.current_model),
        [] { return static_cast<int>(CONFIG_WriteModel(Transmitter.current_model)); });
}

uint8_t CONFIG_IsModelUnreadable() { return saved.unreadable ? 1 : 0; }

void CONFIG_ResetModel() {
    // CONFIG_ReadModel(0) sets the current model to 0. Without restoring the number, the next save
    // would go to models/default.ini instead of this model's file.
    const uint8_t current = Transmitter.current_model;
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = current;
    // Comes after the CRC was taken, so a name that differs from the default file's marks the
    // model as changed and due for saving.
    set_default_name(current);
}

uint8_t CONFIG_ReadTemplateByIndex(uint8_t template_num) {
    char name[13];
    return CONFIG_FindFile(TEMPLATE_DIR, ends_with_ini, template_num, name) ? CONFIG_ReadTemplate(name) : 0;
}

uint8_t CONFIG_ReadTemplate(const char* file) {
    char path[PATH_BUF];
    // sizeof(TEMPLATE_DIR) covers the terminator and the 1 the slash, so names of up to 38
    // characters fit the 48-byte buffer. Refusing a slash keeps the path directly inside
    // template/.
    if (strlen(file) + sizeof(TEMPLATE_DIR) + 1 > sizeof(path) || strchr(file, '/')) return 0;
    tfp_snprintf(path, sizeof(path), "%s/%s", TEMPLATE_DIR, file);
    // Lines are applied to Model while they are read, so undoing a failed load needs a complete
    // copy from before the first change.
    before_template = Model;
    MODEL_SetMixingDefaults();
    clear_auto_map();
    if (CONFIG_IniParse(path, model_ini_handler, nullptr) != 0) {
        // A missing or bad template leaves the model as it was.
        const int protocol = Model.protocol;
        Model = before_template;
        // The template may have switched the protocol before its refused line, so the restored one
        // has to be loaded again.
        if (Model.protocol != protocol) PROTOCOL_Load(1);
        return 0;
    }
    if (auto_map_requested()) RemapChannelsForProtocol(EATRG);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXER_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    return 1;
}

uint8_t CONFIG_ReadLayout(const char* path) {
    // Prevents elements of the old layout from mixing with the new ones. The old layout is gone
    // even when the file cannot be read.
    memset(&Model.layout, 0, sizeof(Model.layout));
    return CONFIG_IniParse(path, layout_ini_handler, nullptr) == 0 ? 1 : 0;
}

const char* CONFIG_GetIcon(int type) { return kDefaultIcons[type >= 0 && type < 3 ? type : 0]; }

const char* CONFIG_GetCurrentIcon() {
    if (!Model.icon[0]) return CONFIG_GetIcon(Model.type);
    return fexists(Model.icon) ? Model.icon : NOICON_PATH;
}

int CONFIG_ParseIconName(char* out, const char* name) {
    const size_t n = strlen(name);
    // The ".." test looks anywhere in the name, so "a..b.pbm" is refused too. All tests come
    // before `out` is written.
    if (n == 0 || n > ICON_NAME_MAX || strchr(name, '/') || strchr(name, '\\') || strstr(name, ".."))
        return 0;
    tfp_snprintf(out, sizeof(Model.icon), "%s%s", MODEL_ICON_DIR, name);
    return 1;
}

int CONFIG_ParseModelType(const char* name) {
    const int t = name_index(name, MODEL_TYPE_NAMES);
    // Unknown names become 0, so the caller cannot tell them from "heli".
    return t < 0 ? 0 : t;
}

const char* CONFIG_ModelTypeName(int type) { return MODEL_TYPE_NAMES[type >= 0 && type < 3 ? type : 0]; }
