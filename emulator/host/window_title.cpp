#include "emulator/host/window_title.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>

#include "core/records.h"

namespace {
constexpr const char* PRODUCT = "Volantrix";

Fl_Window* titled;
char shown_name[sizeof Model.name + 1] = "\x01";  // no name matches: the first check titles

// Run before each wait for events: cheap when the name is unchanged.
void update_title(void*) {
    if (!titled) return;
    char name[sizeof Model.name + 1];
    std::memcpy(name, Model.name, sizeof Model.name);
    name[sizeof Model.name] = '\0';
    if (std::strcmp(name, shown_name) == 0) return;
    std::memcpy(shown_name, name, sizeof name);
    char title[sizeof name + 16];
    if (name[0])
        snprintf(title, sizeof title, "%s - %s", PRODUCT, name);
    else
        snprintf(title, sizeof title, "%s", PRODUCT);
    titled->copy_label(title);
}
}  // namespace

void WINDOWTITLE_Attach(Fl_Window* window) {
    titled = window;
    update_title(nullptr);
    Fl::add_check(update_title);
}
