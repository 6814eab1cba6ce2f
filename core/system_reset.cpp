#include "core/system_reset.h"

#include <cstring>
#include <type_traits>

#include "core/buttons.h"
#include "core/music.h"
#include "core/rand.h"
#include "core/records.h"
#include "core/theme.h"
#include "core/tr_state.h"
#include "core/translate.h"

// Zeroed bytewise: the settings' change checks hash the whole record, padding
// included.
static_assert(std::is_trivially_copyable_v<TxConfig> && std::is_trivially_copyable_v<DisplayConfig>);

void SYSTEM_Reset() {
    std::memset(&Transmitter, 0, sizeof(Transmitter));
    std::memset(&Display, 0, sizeof(Display));
    TR_Clear();
    tr_enabled = 1;
    BUTTON_Init();
    MUSIC_Init();
    RAND_Init();
}
