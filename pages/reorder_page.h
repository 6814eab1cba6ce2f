// The reorder screen: a shared editor that reorders, copies, inserts and
// deletes the entries of a caller's list (the mixer screens use it).
#pragma once

#include <cstdint>

// List entries are 1-based item numbers; 0 is an empty slot, 255 a newly
// inserted blank. So at most 254 entries can be told apart.
constexpr uint8_t REORDER_BLANK = 255;
constexpr int REORDER_MAX_ITEMS = 254;

using ReorderNameCB = const char* (*)(uint8_t item);
using ReorderDoneCB = void (*)(uint8_t* list);

// Fills `list` with 1..count (the rest up to the capacity with 0) and shows
// it for editing; `capacity` 0 allows no insert or delete. `done_cb` gets the
// list on "Save" and then nullptr when the screen is left (only nullptr on
// Exit). `list` must hold max(count, capacity) entries and stay valid while
// the screen is up.
void PAGE_ShowReorderList(uint8_t* list, uint8_t count, uint8_t selected, uint8_t capacity,
                          ReorderNameCB name_cb, ReorderDoneCB done_cb);
