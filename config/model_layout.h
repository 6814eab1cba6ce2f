// The main-screen layout as the model and layout files hold it: element keys
// in the section "gui-66x26", quick pages in any "gui-" section.
#pragma once

#include <cstdio>

// The names of the pages a quick page may open, by page number; app/ binds
// the page table. Left unbound there are none (quick pages read as 0).
struct LayoutPages {
    int (*count)();
    const char* (*name)(int id);
};
void LAYOUT_SetPages(const LayoutPages* pages);  // nullptr: unbound

namespace model_file {

// The layout part of the model handler, for sections starting with "gui-";
// lines of other sections are accepted and ignored (a model file read as a
// layout). 1 accepted, 0 refused.
int layout_ini_handler(void* user, const char* section, const char* name, const char* value);
// Writes the section "gui-66x26" of Model.layout.
void write_layout(FILE* fh);
// Whether Model.layout has at least one element.
bool layout_has_elements();

}  // namespace model_file
