#include "core/utf8.h"

const char* utf8_to_u32(const char* text, uint32_t* code_point) {
    const auto lead = static_cast<uint8_t>(*text);
    // The lead byte's leading one bits give the sequence length.
    int ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ones++;
    if (ones == 1 || ones > 6) {  // continuation byte, 0xFE, 0xFF
        *code_point = 0;
        return nullptr;
    }
    const int more = ones ? ones - 1 : 0;
    uint32_t cp = lead & (0x7F >> ones);
    text++;
    for (int i = 0; i < more; i++, text++) {
        // A terminator inside the sequence: the text ends here, never read on.
        if (*text == '\0') {
            *code_point = 0;
            return nullptr;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(*text) & 0x3F);
    }
    *code_point = cp;
    return text;
}
