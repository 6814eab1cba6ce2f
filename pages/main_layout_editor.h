// The layout editor's rules, shared by its screens and tested on their own.
#pragma once

#include <cstddef>

#include "core/records.h"

// One step of an element's source selector (dir 0 only looks). Below "None"
// lies "Delete" (source 255); true while the source reads "Delete".
bool MAINPAGE_StepElementSource(LayoutElement* elem, int dir);
// The text of an element's source selector.
const char* MAINPAGE_ElementSourceName(char* buf, size_t size, const LayoutElement& elem);
// The next page a quick-page slot may hold in direction `dir`, skipping pages
// that cannot be quick pages; unchanged when none is left that way.
int MAINPAGE_StepQuickPage(int page, int dir);
// Removes element `idx`; the later ones move down a slot.
void MAINPAGE_DeleteElement(int idx);
// The toggle-icon sub-screen of element `idx`.
void MAINPAGE_ShowToggleIcons(int idx);
// Start-up: the editor's remembered rows.
void MAINPAGE_LayoutEditorInit();
