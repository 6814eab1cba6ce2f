// The three built-in font tables, built by the compiler from the master
// drawings (font_glyphs.h, font_build.h).
#include "gui/font.h"
#include "gui/font_build.h"

namespace {
constexpr auto tiny_table = font_build::build_table<1>();
constexpr auto default_table = font_build::build_table<2>();
constexpr auto large_table = font_build::build_table<3>();
}  // namespace

const uint8_t* const tw8816_fon = tiny_table.data();
const uint8_t* const tw8816_2_fon = default_table.data();
const uint8_t* const tw8816_3_fon = large_table.data();
const size_t tw8816_fon_size = tiny_table.size();
const size_t tw8816_2_fon_size = default_table.size();
const size_t tw8816_3_fon_size = large_table.size();
