// Whether user-interface strings are translated. Readers and writers of the
// settings files switch it off so that names in files are never translated;
// the translation lookup consults it.
#pragma once

#include <cstdint>

extern uint8_t tr_enabled;  // 1 (on) at start
