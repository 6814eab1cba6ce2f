// The current protocol's channel order map, shared by the standard-mode files.
#pragma once

#include <cstdint>

// nullptr when the protocol has none (or the number is out of range).
const uint8_t* std_current_map();
