// A main page element built in one call, for the tests that lay out pages
// of their own.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace pagetest {

inline LayoutElement Elem(unsigned type, unsigned x, unsigned y, unsigned src, uint8_t e0 = 0, uint8_t e1 = 0,
                          uint8_t e2 = 0) {
    LayoutElement e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.src = src;
    e.extra[0] = e0;
    e.extra[1] = e1;
    e.extra[2] = e2;
    return e;
}

}  // namespace pagetest
