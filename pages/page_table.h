// The fixed table of the thirty pages: init, periodic event, exit and title.
#pragma once

#include <array>
#include <cstdint>

#include "pages/pages.h"

struct PageEntry {
    void (*init)(int8_t argument);
    void (*event)();    // every 100 ms, or none
    void (*exit)();     // or none
    const char* title;  // untranslated; the names quick pages are stored under
};

extern const std::array<PageEntry, PAGEID_LAST> pages;
