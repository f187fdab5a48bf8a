// Hot-key menus over a screen file.
#include "shell/menu.h"

#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/keys.h"

namespace {

// Runs a keyboard menu on the text screen and reports which item was chosen. The key loop in
// movescrn starts by highlighting one item, turns each key into a target index or a result, and
// repaints through paint and writword. An index from 0 up is an item, and negative results tell
// the caller which other key ended the menu. The colours derive from the console attribute in
// force, which writword puts back after each label.
constexpr int key_help = '?';

// The hot key of a label: its first non-blank character, or 0.
int hot_key(const char* label, int size) {
    for (int i = 0; i < size && label[i] != '\0'; i++)
        if (label[i] != ' ') return static_cast<unsigned char>(label[i]);
    return 0;
}

// The attribute with background and text swapped; a text colour equal to the
// background (modulo 8) would vanish, so it becomes the background plus one.
int inverse_of(int attr) {
    // Only the low three bits of the text colour fit a background, so brightness is lost: 0x1E
    // becomes 0x61, and 0x11 becomes 0x12.
    int b = (attr >> 4) & 7;
    int f = attr & 15;
    int text = (b == (f & 7)) ? b + 1 : b;
    return ((f & 7) << 4) | text;
}

// The row after the last item must exist, since its x is added to the base: colour 14 gives mode
// 24 normal or 64 highlighted.
void paint(const menu_item* table, int16_t item, int16_t base, int16_t last) {
    writword(static_cast<int16_t>(base + table[last + 1].x), table[item].label, table[item].x,
             table[item].y);
}

// A neighbour index outside the table keeps the cursor where it is.
int16_t neighbour(int16_t from, int16_t to, int16_t last) {
    return (to >= 0 && to <= last) ? to : from;
}

} // namespace

int16_t writword(int16_t mode, const char* label, int16_t x, int16_t y) {
    int a = pc::con_attr();
    int b = (a >> 4) & 7;
    int f = a & 15;
    int inv = inverse_of(a);
    int others = a;
    int hot = -1; // attribute of the hot key, -1 none
    // The ranges are tested from the top down, as a highlight mode also passes the paint_normal
    // test. With attribute 0x1E, mode 64 paints the label 0x61 and its hot key 0x6E. A mode
    // matching no branch keeps the current attribute throughout.
    if (mode >= paint_highlight) {
        others = inv;
        hot = ((f & 7) << 4) | ((mode - paint_highlight) & 0x8F);
    } else if (mode >= paint_normal) {
        hot = (b << 4) | ((mode - paint_normal) & 0x0F);
    } else if (mode == paint_grey) {
        others = 0x07;
    } else if (mode == paint_white) {
        others = 0x0F;
    } else if (mode == paint_inverse) {
        others = inv;
    } else if (mode == paint_blink) {
        others = inv | pc::attr_blink;
    }
    pc::con_gotoxy(x, y);
    bool hot_done = false;
    for (const char* p = label; *p != '\0'; p++) {
        bool is_hot = hot >= 0 && !hot_done && *p != ' ';
        if (is_hot) hot_done = true;
        pc::con_textattr(is_hot ? hot : others);
        pc::con_putch(static_cast<unsigned char>(*p));
    }
    // The next call derives its colours from this attribute, so leaving the last one set would
    // shift them.
    pc::con_textattr(a);
    return 0;
}

// With duplicate hot keys the lowest index wins, and a blank label never matches.
int16_t find_loc(int key, const menu_item* table, int16_t last) {
    for (int16_t i = 0; i <= last; i++) {
        int hk = hot_key(table[i].label, menu_label_size);
        if (hk != 0 && key_upper(hk) == key_upper(key)) return i;
    }
    return -1;
}

int16_t movescrn(menu_item* table, int16_t cursor, int16_t last) {
    if (cursor == -1) {
        for (int16_t i = 0; i <= last; i++)
            paint(table, i, paint_normal, last);
        return 0;
    }
    int16_t c = (cursor >= 0 && cursor <= last) ? cursor : 0;
    paint(table, c, paint_highlight, last);
    for (;;) {
        while (!pc::key_hit()) {
        }
        bool extended;
        int k = read_key_code(&extended);
        int16_t to = c;
        bool by_hot_key = false;
        if (extended) {
            switch (k) {
            case pc::scan::home:
            case pc::scan::pgup:
                to = 0;
                break;
            case pc::scan::end:
            case pc::scan::pgdn:
                to = last;
                break;
            case pc::scan::up:
                to = neighbour(c, table[c].up, last);
                break;
            case pc::scan::down:
                to = neighbour(c, table[c].down, last);
                break;
            case pc::scan::left:
                to = neighbour(c, table[c].left, last);
                break;
            case pc::scan::right:
                to = neighbour(c, table[c].right, last);
                break;
            case pc::scan::keypad_plus:
                return c;
            default:
                // Scan code 59 returns -159, well clear of item indexes and the other results.
                return static_cast<int16_t>(menu_scan_base - k);
            }
        } else {
            switch (k) {
            case key_backspace:
                to = neighbour(c, table[c].left, last);
                break;
            case key_tab:
                to = neighbour(c, table[c].right, last);
                break;
            case key_enter:
                return c;
            case key_esc:
                return menu_esc;
            case key_help:
                return menu_help;
            default:
                to = find_loc(k, table, last);
                // The old item stays highlighted on this exit.
                if (to < 0) return menu_no_key;
                by_hot_key = true;
            }
        }
        // Normal comes first: when the target is the current item, the highlight must be painted
        // last to remain.
        paint(table, c, paint_normal, last);
        paint(table, to, paint_highlight, last);
        c = to;
        if (by_hot_key) return c;
    }
}
