// SELECT: the list's window, a cursor bar that follows the shared chain
// cursor, and the Shift keys that make every step select or unselect.
#include "objects/select.h"

#include "objects/objstore.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/chain.h"
#include "objects/list_view.h"
#include "shell/keys.h"
#include "shell/window.h"

namespace {

constexpr uint8_t shift_keys = pc::shift_right | pc::shift_left;

enum SelAction { act_none, act_select, act_unselect };

struct SelStep {
    int16_t move; // -1 up, 1 down, 0 none
    int16_t repeat;
    SelAction action;
};

struct SelRun {
    chain_link* root;
    obj_dir* current;
    int16_t back, text, selected;
    int16_t* first_line;
};

void apply(obj_dir* e, SelAction a) {
    if (a == act_select) select_entry(e);
    if (a == act_unselect) unselect_entry(e);
}

// The current entry's line, in its colour, the cursor back at the row's start.
void show_line(const SelRun& run) {
    bool sel = (run.current->mark & mark_selected) != 0;
    set_colours(run.back, sel ? run.selected : run.text);
    obj_line(run.current, run.text, run.selected);
    pc::con_clreol();
    pc::con_gotoxy(1, pc::con_wherey());
}

// One step: the action on the current entry, then the move and the action on
// the entry it reaches. At either end of the list nothing moves.
void step(SelRun& run, const SelStep& s) {
    apply(run.current, s.action);
    show_line(run);
    if (s.move == 0) return;
    auto* to = static_cast<obj_dir*>(get_one_data(run.root, s.move));
    if (!to) return;
    run.current = to;
    int row = pc::con_wherey();
    if (s.move > 0) {
        pc::con_puts("\r\n"); // from the last row this scrolls the window up
        if (row >= list_rows_shown) ++*run.first_line;
    } else if (row > 1) {
        pc::con_gotoxy(1, row - 1);
    } else {
        pc::con_insline();
        --*run.first_line;
    }
    apply(run.current, s.action);
    show_line(run);
}

// The key waiting, if any: its step. False for Enter and Esc.
bool read_step(SelStep* s, bool* got) {
    *s = {0, 1, act_none};
    *got = false;
    if (!pc::key_hit()) return true;
    bool extended;
    int c = read_key_code(&extended);
    if (extended) {
        *got = true;
        switch (c) {
        case pc::scan::up:
            s->move = -1;
            break;
        case pc::scan::down:
            s->move = 1;
            break;
        case pc::scan::pgup:
            *s = {-1, select_page, act_none};
            break;
        case pc::scan::pgdn:
            *s = {1, select_page, act_none};
            break;
        case pc::scan::right:
            s->action = act_select;
            break;
        case pc::scan::left:
            s->action = act_unselect;
            break;
        default:
            *got = false;
            break;
        }
    }
    return c != key_enter && c != key_esc;
}

} // namespace

void select_entry(obj_dir* e) {
    e->mark = uint8_t((e->mark & mark_char_mask) | mark_selected);
}

void unselect_entry(obj_dir* e) {
    e->mark = uint8_t(e->mark & mark_char_mask);
}

int16_t sel_obj(chain_link* root, int16_t list, int16_t back, int16_t text, int16_t selected,
                int16_t* first_line) {
    int16_t left = list == select_device_list ? device_list_left : memory_list_left;
    if (*first_line < 1) *first_line = 1;
    get_one_data(nullptr, 0);
    obj_dir* e = nullptr;
    for (int16_t i = 0; i < *first_line; ++i) {
        e = static_cast<obj_dir*>(get_one_data(root, 1));
        if (!e) break;
    }
    if (!e) {
        get_one_data(nullptr, 0);
        return -1;
    }
    pc::con_window(left, list_top, left + list_width - 1, list_bottom);
    pc::con_gotoxy(1, 1);
    SelRun run = {root, e, back, text, selected, first_line};
    bool shift_was = (pc::key_shift_state() & shift_keys) != 0;
    SelStep s;
    bool got;
    while (read_step(&s, &got)) {
        uint8_t shift = pc::key_shift_state() & shift_keys;
        bool shift_now = shift != 0;
        bool changed = shift_now != shift_was;
        shift_was = shift_now;
        if (!got && !changed) continue; // the key test itself waits when idle
        // Left Shift wins over Right Shift; both over the arrow's own action.
        if (shift & pc::shift_left)
            s.action = act_unselect;
        else if (shift & pc::shift_right)
            s.action = act_select;
        for (int16_t i = 0; i < s.repeat; ++i)
            step(run, s);
    }
    get_one_data(nullptr, 0);
    pc::con_window(1, 1, pc::screen_cols, pc::screen_rows);
    return 0;
}

obj_dir* find_next_sel(chain_link* root) {
    auto* e = static_cast<obj_dir*>(get_one_data(root, 1));
    while (e && !(e->mark & mark_selected))
        e = static_cast<obj_dir*>(get_one_data(root, 1));
    return e;
}
