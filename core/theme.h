// The display theme record: fonts, box styles and colours of every label kind
// and widget. Most colours have no effect on the character display, but the
// record keeps them all so one theme file serves every display. The theme
// reader (config/display_config.h) fills it from media/config.ini.
#pragma once

#include <cstdint>

#include "core/label_desc.h"

constexpr int NUM_LABEL_DESCS = 21;

// Indexes into Display.labels, in the order of the theme's label names.
enum LabelDescIndex : uint8_t {
    DEFAULT_FONT_INDEX = 0,
    MODELNAME_FONT,
    TITLE_FONT,
    BIGBOX_FONT,
    SMALLBOX_FONT,
    BATTERY_FONT,
    BATTALARM_FONT,
    TINY_FONT,
    MICRO_FONT,
    BOLD_FONT,
    NARROW_FONT,
    SMALL_FONT,
    BIGBOXNEG_FONT,
    SMALLBOXNEG_FONT,
    DIALOGTITLE_FONT,
    DIALOGBODY_FONT,
    NORMALBOX_FONT,
    NORMALBOXNEG_FONT,
    SECTION_FONT,
    TEXTSEL_FONT,
    BUTTON_FONT,
};

struct DisplayConfig {
    LabelDesc labels[NUM_LABEL_DESCS];
    struct {
        uint16_t bg_color, fg_key1, bg_key1, fg_key2, bg_key2, fg_key3, bg_key3;
        uint8_t font;
    } keyboard;
    struct {
        uint8_t font;
        uint16_t bg_color, fg_color, bg_select, fg_select;
    } listbox;
    struct {
        uint16_t bg_color, fg_color;
    } scrollbar;
    uint8_t header_height;
    uint8_t header_widget_height;
    uint8_t line_height;
    uint8_t line_space;
    struct {
        uint16_t bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
    } bargraph;
    struct {
        uint16_t bg_color, fg_color, grid_color, axis_color, point_color, outline_color;
    } xygraph;
    struct {
        uint16_t bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
    } trim;
    struct {
        uint16_t color;
        uint8_t width;
    } select;
    uint32_t flags;
};

constexpr uint32_t BAR_TRANSPARENT = 0x01;
constexpr uint32_t TRIM_TRANSPARENT = 0x02;
constexpr uint32_t SHOW_BAT_ICON = 0x80;

// The font number that LCD_SetFont takes as the default font.
constexpr uint8_t THEME_DEFAULT_FONT = 7;

extern DisplayConfig Display;
