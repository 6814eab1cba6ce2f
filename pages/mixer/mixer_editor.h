// What the mixer editor's files share: its objects (a title row and the
// template's form below it) and the working record's rules.
#pragma once

#include "gui/gui.h"
#include "pages/mixer/mixer_page.h"

constexpr int MIXEDIT_FORM_ROWS = 9;  // the longest form (expo&DR); all rows fit on screen

struct MixEditTitle {
    GuiLabel name;
    GuiTextSelect tmpl;
    GuiButton save;
};

struct MixEditForm {
    GuiScrollable list;
    GuiLabel label[MIXEDIT_FORM_ROWS];
    GuiButton button[MIXEDIT_FORM_ROWS];  // the rate links and the trim flag
    GuiTextSelect sel[MIXEDIT_FORM_ROWS];
    GuiXYGraph graph;
    GuiBarGraph bar;
};

struct MixEditObjs {
    MixEditTitle title;
    MixEditForm form;
};

MixEditObjs& MIXEDIT_Objs();
inline MixEditor& MIXEDIT_State() { return MIXPAGE_State().ed; }

// Whether the template has lines to edit (simple, expo&DR, complex).
bool MIXEDIT_HasForm();
// Applies the template's rules to the working lines (after every change).
void MIXEDIT_Sync();
// The line the graph shows.
int MIXEDIT_GraphLine();
void MIXEDIT_RedrawGraphs();

// The form of the current template below the title row, with its graphs.
void MIXEDIT_BuildForm();
// After any edit: the rules, the enabled selectors and every value redrawn.
void MIXEDIT_Edited();
// The selector of the "Page" row (complex), or nullptr.
GuiObject* MIXEDIT_PageSelector();
// The line whose selector or button is selected (expo&DR: by row), or -1.
int MIXEDIT_SelectedLine();

// The curve editor on line `line`'s curve, coming back to the editor.
void MIXEDIT_OpenCurve(int line);
// The complex lines in the reorder screen.
void MIXEDIT_ReorderLines();
