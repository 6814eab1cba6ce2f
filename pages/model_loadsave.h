// The shared load/save screen: loading or copying models, applying a
// template, choosing the model icon, loading a main-screen layout.
#pragma once

#include <cstddef>
#include <cstdint>

enum LoadSaveMode : uint8_t {
    LOADSAVE_LOAD_MODEL = 0,
    LOADSAVE_COPY_MODEL = 1,
    LOADSAVE_TEMPLATE = 2,
    LOADSAVE_ICON = 3,
    LOADSAVE_LAYOUT = 4,
};

inline constexpr int LOADSAVE_MAX_MODELS = 200;
inline constexpr int LOADSAVE_MAX_ENTRIES = 255;  // what a list box counts

// Shows the screen in place of the page; `back` is called with -1 when it
// closes, with or without a choice.
void MODELPage_ShowLoadSave(int mode, void (*back)(int8_t));

// Model files "models/model%d.ini" from 1 on, as far as they exist without a gap.
int LOADSAVE_CountModels();
// Plain files of `dir` whose names end in `ext` (any case); at most 255
// counted, and only those `accept` takes (when given). index < 0 counts
// them; otherwise 1 when the index-th (from 0) exists, its name in `out`.
int LOADSAVE_ListDir(const char* dir, const char* ext, int index, char* out, size_t size,
                     bool (*accept)(const char*) = nullptr);
// The model icon list: file names that fit the model record's icon field.
bool LOADSAVE_IconNameFits(const char* name);
