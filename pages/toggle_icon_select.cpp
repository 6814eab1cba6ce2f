// The toggle-icon sub-screen of the layout editor: which icon a toggle
// element shows in each position of its switch.
#include "core/records.h"
#include "core/strings.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/sources.h"
#include "pages/main_layout.h"
#include "pages/main_layout_editor.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
constexpr int ICONS_PER_ROW = 7;
constexpr int GRID_ROWS = 4;  // 16 units of 4-unit rows
constexpr uint16_t GRID_X = 14, GRID_Y = 8;
constexpr int MAX_POSITIONS = 3;

// The icon array holds just the visible window of the grid, 4 rows of 7, and its slots are reused
// for other icons as the grid scrolls.
struct ToggleObjs {
    GuiButton revert;
    GuiLabel pos_label[MAX_POSITIONS];
    GuiLabel pos_icon[MAX_POSITIONS];
    GuiScrollable grid;
    GuiLabel icon[GRID_ROWS * ICONS_PER_ROW];
};

// Outlives the rebuilds done by show, which clears the widgets but not this state.
struct ToggleState {
    uint8_t elem;
    uint8_t saved[MAX_POSITIONS];  // for "Revert"
    uint8_t positions;
    char title[24];
};

// The switch position being edited.
uint8_t current_toggleicon;

ToggleObjs& objs() { return PAGE_Objs<ToggleObjs>(); }
ToggleState& state() { return PAGE_Mem<ToggleState>(); }
// Refers straight into the model's layout, so edits take effect at once and Exit has nothing to
// save. It relies on state().elem being set.
LayoutElement& element() { return Model.layout.elem[state().elem]; }

void show(int selected_icon);

const char* pos_label_cb(GuiObject*, const void* data) {
    static const char* const names[MAX_POSITIONS] = {"0:", "1:", "2:"};
    return names[PAGE_DataInt(data)];
}

// Restores the icons of every position, not just the one being edited, then rebuilds with -1 so
// that no particular icon is looked up in the grid.
void revert_cb(GuiObject*, const void*) {
    for (int j = 0; j < MAX_POSITIONS; j++) element().extra[j] = state().saved[j];
    current_toggleicon = 0;
    show(-1);
}

// Acts on release alone, so one press stores one icon. The icon number is taken from data before
// show rebuilds the widgets.
void icon_press_cb(GuiObject*, int8_t press_type, const void* data) {
    if (press_type != GUI_TOUCH_RELEASE) return;
    const int icon = PAGE_DataInt(data);
    element().extra[current_toggleicon] = static_cast<uint8_t>(icon);
    show(icon);
}

// Fills one visible row: the icon number comes from the absolute row, the widget slot from the
// relative one. Absolute row 2, column 3 is icon 17; shown as relative row 1, it uses slot 10.
// Returns the number of icons made, which is smaller for a partly filled last row.
int grid_row_cb(int absrow, int relrow, int y, void*) {
    ToggleObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    int n = 0;
    for (int k = 0; k < ICONS_PER_ROW; k++) {
        const int icon = absrow * ICONS_PER_ROW + k;
        if (icon >= get_toggle_icon_count()) break;
        // Seven icons fill the grid's width: placed from its left edge, not the screen's.
        GUI_CreateLabelBox(&gui.icon[relrow * ICONS_PER_ROW + k], GRID_X + 12 + 6 * k, y, 4, 2, &plain,
                           TGLICO_font_cb, icon_press_cb, PAGE_IntData(icon));
        n++;
    }
    return n;
}

// Finds the widget at a position in the visible window. A column outside the row, such as -1,
// means its last icon. With 30 icons and the grid scrolled to row 1, relative row 3 starts at icon
// 28 and holds 2, so column 5 becomes 1 and slot 22 is returned.
GuiObject* grid_getobj_cb(int relrow, int col, void*) {
    const int row_start = (relrow + GUI_ScrollableCurrentRow(&objs().grid)) * ICONS_PER_ROW;
    int in_row = get_toggle_icon_count() - row_start;
    if (in_row > ICONS_PER_ROW) in_row = ICONS_PER_ROW;
    if (in_row <= 0) return nullptr;
    if (col < 0 || col >= in_row) col = in_row - 1;
    return &objs().icon[relrow * ICONS_PER_ROW + col];
}

void move_selection(bool forward) {
    GuiObject* cur = GUI_GetSelected();
    GuiObject* next = forward ? GUI_GetNextSelectable(cur) : GUI_GetPrevSelectable(cur);
    // With no neighbour to move to, the selection stays where it is.
    if (next) GUI_SetSelected(next);
}

int toggle_action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        PAGE_MainLayoutInit(-1);
        return 1;
    }
    const int positions = state().positions;
    if (PAGE_IsButton(buttons, BUT_UP) || PAGE_IsButton(buttons, BUT_DOWN)) {
        // Going up adds positions - 1 instead of subtracting 1, which keeps the sum from going
        // negative: from position 0 of 3, (0 + 2) % 3 gives 2.
        const int step = PAGE_IsButton(buttons, BUT_DOWN) ? 1 : positions - 1;
        current_toggleicon = static_cast<uint8_t>((current_toggleicon + step) % positions);
        show(element().extra[current_toggleicon]);
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_LEFT) || PAGE_IsButton(buttons, BUT_RIGHT)) {
        move_selection(PAGE_IsButton(buttons, BUT_RIGHT));
        return 1;
    }
    return 0;  // Enter presses the selected icon through the toolkit
}

// Rebuilds the whole screen from the state and the model, which is how a new position or icon
// becomes visible. Pass the icon to select, or -1 for none. Callers must not use the old widgets
// afterwards.
void show(int selected_icon) {
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(toggle_action_cb);
    PAGE_SetModal(0);
    ToggleObjs& gui = PAGE_ClearObjs<ToggleObjs>();
    ToggleState& st = state();
    PAGE_ShowHeader(st.title);

    LabelDesc revert = labelDesc;
    revert.style = LABEL_CENTER;
    GUI_CreateButtonPlateText(&gui.revert, 52, 0, 14, 2, &revert, nullptr, revert_cb, _tr("Revert"));

    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    LabelDesc marked = labelDesc;
    marked.style = LABEL_INVERTED;
    for (int j = 0; j < st.positions; j++) {
        const uint16_t y = static_cast<uint16_t>(4 + 2 * j);
        GUI_CreateLabelBox(&gui.pos_label[j], 0, y, 4, 2, j == current_toggleicon ? &marked : &plain,
                           pos_label_cb, nullptr, PAGE_IntData(j));
        GUI_CreateLabelBox(&gui.pos_icon[j], 6, y, 2, 2, &plain, TGLICO_font_cb, nullptr,
                           PAGE_IntData(element().extra[j]));
    }

    const int count = get_toggle_icon_count();
    // The row count is rounded up so a partial last row is included: 30 icons give 36 / 7 = 5
    // rows.
    GUI_CreateScrollable(&gui.grid, GRID_X, GRID_Y, 52, 16, 4, (count + ICONS_PER_ROW - 1) / ICONS_PER_ROW,
                         grid_row_cb, grid_getobj_cb, nullptr, nullptr);
    GuiObject* sel = nullptr;
    // The stored icon number may lie outside the available icons, so it is checked before being
    // split into row and column. Icon 17 is row 2, column 3.
    if (selected_icon >= 0 && selected_icon < count)
        sel =
            GUI_ShowScrollableRowCol(&gui.grid, selected_icon / ICONS_PER_ROW, selected_icon % ICONS_PER_ROW);
    // Falls back to what the grid offers at its current offset when no icon was found.
    if (!sel) sel = GUI_ShowScrollableRowOffset(&gui.grid, 0);
    GUI_SetSelected(sel);
}
}  // namespace

void MAINPAGE_ShowToggleIcons(int idx) {
    if (idx < 0 || idx >= NUM_ELEMS) return;
    TGLICO_LoadFonts();
    ToggleState& st = PAGE_ClearMem<ToggleState>();
    // Must be set before element() is called, as that reads the index from the state.
    st.elem = static_cast<uint8_t>(idx);
    const LayoutElement& e = element();
    for (int j = 0; j < MAX_POSITIONS; j++) st.saved[j] = e.extra[j];
    const int positions = INPUT_NumSwitchPos(SRC_Number(e.src));
    // Limited to 2 or 3, so the position arrays are not overrun and the modulo in toggle_action_cb
    // has no zero divisor, even if the source reports fewer positions.
    st.positions = static_cast<uint8_t>(positions < 2               ? 2
                                        : positions > MAX_POSITIONS ? MAX_POSITIONS
                                                                    : positions);
    char name[24];
    // The name is copied because the local buffer ends with this function, while show reads the
    // title again at each rebuild.
    strlcpy(st.title, INPUT_SourceNameAbbrevSwitch(name, e.src), sizeof(st.title));
    current_toggleicon = 0;
    show(e.extra[0]);
}
