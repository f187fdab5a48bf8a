// The two object lists of the main screen.
#include "objects/list_view.h"

#include <cstdio>
#include <cstring>

#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/chain.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"

void obj_line(const obj_dir* e, int16_t text_colour, int16_t selected_colour) {
    char line[96];
    bool selected = (e->mark & mark_selected) != 0;
    char sel = selected && selected_colour == text_colour ? '+' : ' ';
    char mark = static_cast<char>(e->mark & mark_char_mask);
    long size = e->size;
    bool long_line = size > 9999 && std::strlen(e->name) >= obj_name_size;
    int n = std::snprintf(line, sizeof line, long_line ? "%c%s%c%3d" : "%c%s%c%3d ", mark,
                          namof_ty(e->type), sel, e->id);
    std::snprintf(line + n, sizeof line - n, "%4ld %.16s", size, e->name);
    // A garbled size must not push the line into the window's last column.
    line[obj_line_width] = '\0';
    pc::con_puts(line);
}

int32_t draw_list(chain_link* root, int16_t left, int16_t* top_index) {
    int16_t back = static_cast<int16_t>(param_table[par_list_back].value);
    int16_t text = static_cast<int16_t>(param_table[par_list_text].value);
    int16_t selected = static_cast<int16_t>(param_table[par_list_select].value);
    pc::con_window(left, list_top, left + list_width - 1, list_bottom);
    set_colours(back, text);
    pc::con_clrscr();
    int32_t ram_used = 0;
    int16_t count = 0;
    bool printing = true;
    const obj_dir* last = nullptr;
    get_one_data(nullptr, 0);
    for (void* d = get_one_data(root, 0); d; d = get_one_data(root, 1)) {
        const obj_dir* e = static_cast<const obj_dir*>(d);
        last = e;
        ++count;
        if ((e->mark & mark_char_mask) == mark_ram) ram_used += obj_len(e);
        if (!printing || count < *top_index) continue;
        set_colours(back, (e->mark & mark_selected) ? selected : text);
        obj_line(e, text, selected);
        if (pc::con_wherey() >= list_rows_shown)
            printing = false;
        else
            pc::con_puts("\r\n");
    }
    // The list ended before its top: show its last entry alone on the first row.
    if (last && count < *top_index) {
        *top_index = count;
        set_colours(back, (last->mark & mark_selected) ? selected : text);
        obj_line(last, text, selected);
    }
    get_one_data(nullptr, 0);
    pc::con_window(1, 1, pc::screen_cols, pc::screen_rows);
    return ram_used;
}
