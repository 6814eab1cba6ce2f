// "Swash": the swash-plate type and the signed elevator, aileron and pitch
// mixes (a negative mix is stored as its size with the input's invert bit).
#include "core/records.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
constexpr int MIX_MAX = 100;
constexpr int MIXES = 3;

struct SwashObjs {
    GuiTextSelect type;
    GuiLabel label[MIXES];
    GuiTextSelect mix[MIXES];
};

// Row order ELE, AIL, PIT: invert bits 0, 1, 2.
struct MixField {
    const char* label;
    uint8_t ModelConfig::*value;
};
constexpr MixField fields[MIXES] = {
    {_tr_noop("ELE Mix"), &ModelConfig::ele_mix},
    {_tr_noop("AIL Mix"), &ModelConfig::ail_mix},
    {_tr_noop("PIT Mix"), &ModelConfig::col_mix},
};

SwashObjs& objs() { return PAGE_Objs<SwashObjs>(); }

// The mixes can be edited only while a swash type is chosen; mix_cb reads this state to decide
// what to show.
void update_enables() {
    for (GuiTextSelect& m : objs().mix) GUI_TextSelectEnable(&m, Model.swash_type != SWASH_TYPE_NONE);
}

const char* type_cb(GuiObject*, int dir, void*) {
    // Indexed by swash_type, so the order must follow the enum's values; %s takes the translated
    // word for servo.
    static const char* const names[] = {"1%s", "3%s 120", "3%s 120x", "3%s 140", "3%s 90"};
    bool changed = false;
    // SWASH_TYPE_LAST is left out of the range because it would index past the names.
    Model.swash_type = static_cast<SwashType>(
        GUI_TextSelectHelper(Model.swash_type, SWASH_TYPE_NONE, SWASH_TYPE_LAST - 1, dir, 1, 1, &changed));
    if (changed) update_enables();
    return LISTSCREEN_Format(names[Model.swash_type], _tr("Servo"));
}

const char* mix_cb(GuiObject* obj, int dir, void* data) {
    // Returning before the stepping leaves the stored size and sign as they were, so they reappear
    // when a swash type is chosen again.
    if (!GUI_IsTextSelectEnabled(obj)) return _tr("None");
    const int i = PAGE_DataInt(data);
    uint8_t& size = Model.*fields[i].value;
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    // Joins size and sign for stepping: size 30 with the row's bit set becomes -30. Promotion to
    // int makes the negative value possible although size is unsigned.
    const int now = (Model.swash_invert & bit) ? -size : size;
    bool changed = false;
    const int v = GUI_TextSelectHelper(now, -MIX_MAX, MIX_MAX, dir, 1, 5, &changed);
    if (changed) {
        // Splits the result again: -31 is stored as 31 with the bit set. Zero takes the other
        // branch and clears the bit, so there is no negative zero.
        size = static_cast<uint8_t>(v < 0 ? -v : v);
        if (v < 0)
            Model.swash_invert |= bit;
        else
            Model.swash_invert &= static_cast<uint8_t>(~bit);
    }
    return LISTSCREEN_Format("%d", v);
}
}  // namespace

void PAGE_SwashInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    STDMIX_ShowShortHeader(_tr("SwashType"), 20);
    SwashObjs& gui = PAGE_ClearObjs<SwashObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateTextSelectPlate(&gui.type, 22, 0, 24, 2, &plain, nullptr, type_cb, nullptr);
    for (int i = 0; i < MIXES; i++) {
        // Puts the three mixes at y 3, 5 and 7, below the type selector in the top row.
        const uint16_t y = static_cast<uint16_t>(3 + 2 * i);
        GUI_CreateLabelBox(&gui.label[i], 0, y, 20, 2, &plain, nullptr, nullptr, _tr(fields[i].label));
        GUI_CreateTextSelectPlate(&gui.mix[i], 22, y, 10, 2, &plain, nullptr, mix_cb,
                                  const_cast<void*>(PAGE_IntData(i)));
    }
    // Needs the mix selectors created above, since it sets their enabled state.
    update_enables();
    GUI_SetSelected(&gui.type);
}
