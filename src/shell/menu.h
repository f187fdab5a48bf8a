// Hot-key menus: labels painted over a screen file, a highlighted cursor item
// moved along each item's neighbour links, an item chosen by Enter or by its
// hot key (the label's first non-blank character).
#pragma once
#include <cstdint>

constexpr int menu_label_size = 15;

// One menu row. A table is items 0 to last and one row more, whose x holds
// the hot-key colour.
struct menu_item {
    int16_t x;
    int16_t y;
    char label[menu_label_size];
    int16_t up;
    int16_t down;
    int16_t left;
    int16_t right;
    int16_t self;
};

// Results of movescrn besides an item index; other extended keys give
// menu_scan_base - scan.
constexpr int16_t menu_no_key = -1;
constexpr int16_t menu_esc = -2;
constexpr int16_t menu_help = -3;
constexpr int16_t menu_scan_base = -100;

// Paint modes of writword.
constexpr int16_t paint_plain = 0;
constexpr int16_t paint_grey = 1;
constexpr int16_t paint_white = 2;
constexpr int16_t paint_inverse = 3;
constexpr int16_t paint_blink = 4;
constexpr int16_t paint_normal = 10;    // + hot-key colour
constexpr int16_t paint_highlight = 50; // + hot-key colour

// cursor -1 paints every item and returns 0.
int16_t movescrn(menu_item* table, int16_t cursor, int16_t last);
int16_t find_loc(int key, const menu_item* table, int16_t last);
int16_t writword(int16_t mode, const char* label, int16_t x, int16_t y);
