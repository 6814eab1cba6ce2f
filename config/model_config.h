// The model file: models/model%d.ini (models/default.ini is model 0) read into
// Model and written back, the change check that decides when to save, model
// templates (partial model files that replace only the mixing), the
// main-screen layout file and the model icons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"

// ---- loading and saving --------------------------------------------------------
// Loads model n over the model defaults (a missing file leaves them, with the
// default layout and the name "Model%d"). A file that exists but cannot be
// read is reported on standard error, leaves the defaults unchanged-marked
// and is never written over. Returns 1.
uint8_t CONFIG_ReadModel(uint8_t model_num);
// Writes Model as model n's file. 1 on success; 0 when it cannot be written
// (the old file then stays whole).
uint8_t CONFIG_WriteModel(uint8_t model_num);
// Whether Model differs from what was last loaded or saved.
uint8_t CONFIG_IsModelChanged();
// Saves the current model when it changed. Does nothing before a model was
// loaded (USB mode), so no default model overwrites a file. A failed save
// stays pending and is tried again. 1 when saved or nothing needed saving; 0
// when the save failed or the model's file could not be read (reported).
int CONFIG_SaveModelIfNeeded();
// Whether the current model's file exists but could not be read.
uint8_t CONFIG_IsModelUnreadable();
// Stops the protocol and reads models/default.ini as the current model, which
// keeps its number and gets the name "Model%d".
void CONFIG_ResetModel();
uint8_t CONFIG_GetCurrentModel();
// Forgets the loaded state (as at power-on).
void CONFIG_InitModel();

// ---- templates and layouts -------------------------------------------------------
// Applies the i-th (from 1) ".ini" file of template/ in directory order.
uint8_t CONFIG_ReadTemplateByIndex(uint8_t template_num);
// Applies template/<file>: replaces the mixing, keeps the rest of the model.
// 0 when the file is missing or has a line the reader refuses; the model is
// then left as it was.
uint8_t CONFIG_ReadTemplate(const char* file);
// Replaces the layout (elements and quick pages) by that of `path`, a layout
// file or a model file. 1 when no line was refused.
uint8_t CONFIG_ReadLayout(const char* path);

// ---- icons and model types --------------------------------------------------------
constexpr char MODEL_ICON_DIR[] = "modelico/";
constexpr char NOICON_PATH[] = "media/noicon.pbm";
// The default icon of a model type.
const char* CONFIG_GetIcon(int type);
// The model's icon if set and present, the no-icon image if set but missing,
// else its type's default.
const char* CONFIG_GetCurrentIcon();
// out (24 bytes, as Model.icon) = "modelico/" + name. Only a plain file name
// that fits is taken (no directories, no ".."); returns 0 and leaves `out`
// alone otherwise.
int CONFIG_ParseIconName(char* out, const char* name);
// 0 heli, 1 plane, 2 multi by name (any case); 0 when unknown.
int CONFIG_ParseModelType(const char* name);
// "heli", "plane", "multi" (as stored); "heli" for unknown types.
const char* CONFIG_ModelTypeName(int type);

// ---- what the file-format code shares --------------------------------------------
// The path of model n's file ("models/default.ini" for 0), cut to `size`.
const char* CONFIG_ModelPath(char* buf, size_t size, unsigned model_num);
