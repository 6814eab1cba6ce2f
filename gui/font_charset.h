// What each OSD character code of the built-in fonts shows, as a Unicode
// character (0: a blank glyph). The glyphs are built from this table, and the
// emulator reads the screen back as text with it, so both always agree.
//
// Printable ASCII keeps its place except where the character map sends the
// ASCII symbol elsewhere (* \ ~) or drops it; those places hold accented
// letters. 27-30 are the GUI's markers (arrow heads), 0 the dot of trim tracks.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int FONT_NUM_CODES = 202;  // OSD codes 0..201

inline constexpr std::array<char32_t, FONT_NUM_CODES> font_charset = [] {
    std::array<char32_t, FONT_NUM_CODES> c{};
    for (int i = 32; i < 127; i++) c[i] = static_cast<char32_t>(i);
    c[0] = U'\u00B7';   // middle dot
    c[27] = U'\u25C0';  // left arrow head
    c[28] = U'\u25B6';  // right arrow head: selection marker
    c[29] = U'\u25B2';  // up arrow head
    c[30] = U'\u25BC';  // down arrow head
    c[31] = U'\u00A5';
    c[42] = U'\u00E1';   // a acute
    c[92] = U'\u00E9';   // e acute
    c[94] = U'\u00ED';   // i acute
    c[95] = U'\u00F3';   // o acute
    c[96] = U'\u00FA';   // u acute
    c[123] = U'\u00E7';  // c cedilla
    c[124] = U'\u00F7';  // division sign
    c[125] = U'\u00D1';  // N tilde
    c[126] = U'\u00F1';  // n tilde
    c[128] = U'\\';
    c[130] = U'*';
    c[132] = U'\u00BF';
    c[133] = U'\u00A2';
    c[134] = U'~';
    c[135] = U'\u00AE';
    c[137] = U'\u00B0';
    c[138] = U'\u00BD';
    c[139] = U'\u00A3';
    // 155-199: grave, circumflex, tilde, diaeresis on a e i o u, the same on
    // A E I O U, then acute on A E I O U.
    constexpr char32_t rows[9][5] = {
        {U'\u00E0', U'\u00E8', U'\u00EC', U'\u00F2', U'\u00F9'},
        {U'\u00E2', U'\u00EA', U'\u00EE', U'\u00F4', U'\u00FB'},
        {U'\u00E3', U'\u1EBD', U'\u0129', U'\u00F5', U'\u0169'},
        {U'\u00E4', U'\u00EB', U'\u00EF', U'\u00F6', U'\u00FC'},
        {U'\u00C0', U'\u00C8', U'\u00CC', U'\u00D2', U'\u00D9'},
        {U'\u00C2', U'\u00CA', U'\u00CE', U'\u00D4', U'\u00DB'},
        {U'\u00C3', U'\u1EBC', U'\u0128', U'\u00D5', U'\u0168'},
        {U'\u00C4', U'\u00CB', U'\u00CF', U'\u00D6', U'\u00DC'},
        {U'\u00C1', U'\u00C9', U'\u00CD', U'\u00D3', U'\u00DA'},
    };
    for (int r = 0; r < 9; r++)
        for (int v = 0; v < 5; v++) c[155 + 5 * r + v] = rows[r][v];
    c[200] = U'\u00E5';  // a ring
    c[201] = U'\u00C5';  // A ring
    return c;
}();
