// The storage of the screen on display: `gui_objs` holds the GUI object
// records of the current page (the system dialog's record first, then the
// page's own), `pagemem` the page's state. Each page overlays its own record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/buttons.h"
#include "core/label_desc.h"
#include "gui/gui.h"

inline constexpr size_t GUI_OBJS_SIZE = 3524;
inline constexpr size_t PAGEMEM_SIZE = 664;

// Zeroed on every page change (PAGE_RemoveAllObjects).
alignas(std::max_align_t) extern unsigned char gui_objs[GUI_OBJS_SIZE];
// Not cleared by the framework: each page initialises what it uses.
alignas(std::max_align_t) extern unsigned char pagemem[PAGEMEM_SIZE];

// The rows of menus and list-like screens (pages may change its style).
extern LabelDesc labelDesc;

// Where the system dialog's record lives, ahead of every page's records.
inline constexpr size_t PAGE_OBJS_OFFSET = (sizeof(GuiDialog) + alignof(std::max_align_t) - 1) /
                                           alignof(std::max_align_t) * alignof(std::max_align_t);

inline GuiDialog* PAGE_DialogRecord() { return reinterpret_cast<GuiDialog*>(gui_objs); }

// The current page's object record inside gui_objs.
template <class T>
T& PAGE_Objs() {
    static_assert(PAGE_OBJS_OFFSET + sizeof(T) <= GUI_OBJS_SIZE, "page objects exceed gui_objs");
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return *reinterpret_cast<T*>(gui_objs + PAGE_OBJS_OFFSET);
}

// The current page's state record inside pagemem.
template <class T>
T& PAGE_Mem() {
    static_assert(sizeof(T) <= PAGEMEM_SIZE, "page state exceeds pagemem");
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return *reinterpret_cast<T*>(pagemem);
}

// Zeroes the page's object record (not the dialog's).
template <class T>
T& PAGE_ClearObjs() {
    T& objs = PAGE_Objs<T>();
    memset(static_cast<void*>(&objs), 0, sizeof(T));
    return objs;
}

template <class T>
T& PAGE_ClearMem() {
    T& mem = PAGE_Mem<T>();
    memset(static_cast<void*>(&mem), 0, sizeof(T));
    return mem;
}

// The theme's label style `index` with its font resolved to the default
// font when it names none.
LabelDesc PAGE_ThemeLabel(int index);

// Callback data that is just a small number.
inline const void* PAGE_IntData(int value) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(value));
}
inline int PAGE_DataInt(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// Button helpers for page handlers.
inline bool PAGE_IsRelease(uint8_t flags) { return flags & BUTTON_RELEASE; }
inline bool PAGE_IsPressOrLong(uint8_t flags) { return flags & (BUTTON_PRESS | BUTTON_LONGPRESS); }
inline bool PAGE_IsButton(uint32_t buttons, ButtonNumber button) { return buttons & CHAN_ButtonMask(button); }
