// Unicode code points to the OSD controller's character codes.
#include <array>

#include "emulator/common/display.h"
#include "gui/font_charset.h"

namespace {

// Latin-1 160..255: the font's accented letters and symbols, else '?'.
constexpr uint8_t latin1[96] = {
    32,  105, 133, 139, 63,  31,  33,  63,  63,  67,  63,  60,  63,  45,  135, 63,   // 160
    137, 63,  63,  63,  63,  109, 63,  0,   44,  63,  63,  62,  63,  138, 63,  132,  // 176
    175, 195, 180, 185, 190, 201, 63,  67,  176, 196, 181, 191, 177, 197, 182, 192,  // 192
    63,  125, 178, 198, 183, 188, 193, 120, 79,  179, 199, 184, 194, 89,  63,  115,  // 208
    155, 42,  160, 165, 170, 200, 63,  123, 156, 92,  161, 171, 157, 94,  162, 172,  // 224
    63,  126, 158, 95,  163, 168, 173, 124, 111, 159, 96,  164, 174, 121, 112, 121,  // 240
};

// Built at compile time. Codes below 160 start as themselves, the overrides then replace the ASCII
// characters drawn with another code, and the last loop fills 160 to 255 from latin1: code point
// 196 takes latin1[36], which is 190.
constexpr std::array<uint8_t, 256> char_mapping = [] {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 160; i++) m[i] = static_cast<uint8_t>(i);
    // These overrides must stay after the identity loop, which would otherwise overwrite them.
    m['*'] = 130;
    m['\\'] = 128;
    m['^'] = '?';
    m['_'] = '-';
    m['`'] = '?';
    m['{'] = '(';
    m['|'] = '!';
    m['}'] = ')';
    m['~'] = 134;
    for (int i = 0; i < 96; i++) m[160 + i] = latin1[i];
    return m;
}();

// The code point needs 16 bits, but the result must fit one byte.
struct Extended {
    uint16_t code_point;
    uint8_t osd;
};

// Latin Extended letters the font can show (as the plain letter where it has no accented one).
constexpr Extended extended[] = {
    {0x102, 185}, {0x103, 165}, {0x10C, 'C'}, {0x10D, 'c'}, {0x10E, 'D'}, {0x10F, 'd'}, {0x11A, 'E'},
    {0x11B, 'e'}, {0x147, 'N'}, {0x148, 'n'}, {0x150, 188}, {0x151, 168}, {0x158, 'R'}, {0x159, 'r'},
    {0x15E, 'S'}, {0x160, 'S'}, {0x218, 'S'}, {0x15F, 's'}, {0x161, 's'}, {0x219, 's'}, {0x162, 'T'},
    {0x164, 'T'}, {0x21A, 'T'}, {0x163, 't'}, {0x165, 't'}, {0x21B, 't'}, {0x16E, 'U'}, {0x16F, 'u'},
    {0x170, 184}, {0x171, 164}, {0x17D, 'Z'}, {0x17E, 'z'},
};

}  // namespace

// Codes from LCD_CUSTOM_CHAR up pass through unchanged and must be tested before the table search,
// or they would end as '?'. The search is linear, so the order of the entries does not matter.
uint32_t TW8816_map_char(uint32_t c) {
    if (c < 256) return char_mapping[c];
    if (c >= LCD_CUSTOM_CHAR) return c;
    for (const Extended& e : extended)
        if (e.code_point == c) return e.osd;
    return '?';
}

// The bound keeps a code beyond the font from reading past the table; it counts as blank.
char32_t DISPLAY_CharOf(unsigned code) { return code < FONT_NUM_CODES ? font_charset[code] : 0; }
