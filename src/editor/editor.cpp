// The interactive object editor. Every drawing and every store goes through
// the lister: one pass of the loop stores the value of the current field (if
// any), paints it highlighted and reads the key that says what happens next.
// A key that lands on a field the object does not show is not read again:
// it acts once more, so that moves and value steps pass such fields by.
#include "editor/editor.h"

#include <cstdint>
#include <cstdio>

#include "device/inst_msg.h"
#include "device/list_context.h"
#include "device/objwrite.h"
#include "device/xfer.h"
#include "editor/audition.h"
#include "editor/codec.h"
#include "editor/image.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/keys.h"
#include "shell/menu.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"
#include "shell/words.h"

EditorState editor_state;

void editor_reset() {
    editor_state = EditorState{};
}

namespace {

constexpr int16_t type_master = 66;     // 'B'
constexpr int16_t type_lfo_shape = 68;  // 'D'
constexpr int16_t type_sound = 69;      // 'E'
constexpr int16_t type_sound_file = 70; // 'F'
constexpr int16_t type_midi_list = 71;  // 'G'
constexpr int16_t type_program = 80;    // 'P'
constexpr int16_t type_layer = 81;      // 'Q'
constexpr int16_t type_env = 84;        // 'T'
constexpr int16_t type_plist = 94;      // '^'

constexpr int16_t layer_locked_field = 9; // a layer's field 9 is not changed here
constexpr int16_t env_first_field = 3;    // fields 1 and 2 of type 84 are its counts
constexpr int16_t env_pair_field_1 = 17;  // the repeat fields whose partner follows
constexpr int16_t env_pair_field_2 = 33;

constexpr int16_t plist_entries = 100; // entries of one program list (type 94)
constexpr int16_t plist_full_last = 99;
constexpr int16_t plist_row = 16; // entries a row of the list on screen
constexpr int16_t plist_wrap = 112;

constexpr int16_t channel_count = 16;
constexpr int16_t slot_count = 16;

constexpr int16_t step_first = 5; // f from step 1
constexpr int16_t step_change = 5;
constexpr int16_t step_max = 995; // "[Step %3d]" fills its 10 cells of the frame
constexpr int step_cells = 10;
constexpr int more_cells = 16;
constexpr int more_from = 2; // the More mark starts at the third cell of the frame
constexpr int16_t frame_mark = paint_blink;

constexpr int16_t setup_single_write = 5; // setup versions that take one parameter
constexpr int setup_version_at = 6;       // in device_info

constexpr int16_t result_not_restored = -9;
constexpr int16_t result_pair_failed = -18;

// Passes in a row that find the current field not shown before a key is
// read anyway: no object, and no enumeration, can make the editor spin.
constexpr int16_t repeat_limit = 512;

// Keys as the loop keeps them: the code with the kind it came as. The
// internal codes are kept apart from typed control keys.
constexpr int16_t key_plain = 0;
constexpr int16_t key_extended = 1;
constexpr int16_t key_internal = 2;

constexpr int16_t key_none = 0;      // nothing to do: the next pass paints nothing
constexpr int16_t key_entry = 4;     // value entry, the typed key its first character
constexpr int16_t key_function = 14; // a function key, its number in the typed key
constexpr int16_t key_abort = 26;    // Esc
constexpr int16_t key_end = 27;      // PgUp
constexpr int16_t key_start = 32;

constexpr int16_t change_none = 0;
constexpr int16_t change_pending = -1; // changed in this pass
constexpr int16_t change_made = 1;
constexpr int16_t change_back = -2; // back at its first value in this pass

constexpr int16_t after_none = 0;
constexpr int16_t after_end = 1;
constexpr int16_t after_play = 2;
constexpr int16_t after_esc = 3;

struct EditKey {
    int16_t code;
    int16_t kind;
};

// One level of a descent: the call's arguments and the loop's state.
struct EditLevel {
    int16_t* level;
    int16_t device_id;
    param_rec* table;
    uint8_t* data;
    int16_t source;
    const int16_t* entbl;
    const char* STN;
    const type_desc* ohsidx;
    field_desc* OHS;
    const int16_t* extbl;
    list_context* ctx;
    chain_link* root;
    uint8_t* device_info;
    int16_t host_id;
    uint8_t* holder; // the object that holds this level's record, or null

    int16_t type;
    int16_t base_level;
    int16_t h;
    int16_t previous;
    int16_t value_shown;
    int16_t first_value;
    int16_t change_state;
    int16_t change_count;
    int16_t after;
    int16_t edit_step;
    int16_t moved;
    int8_t shown_channel;
    int16_t shown_entry;
    int8_t new_channel;
    int16_t new_entry;
    int16_t more;
    EditKey key;
    int16_t typed;
    int16_t entry_before; // the value before the last value entry
    int16_t reversed;     // Left or Right found a field: a repetition goes back
    int16_t repeats;
    int16_t result;
    const char* failure;

    // The object window's frame line and what it showed where the marks go.
    int16_t frame_row;
    int16_t inner_left, inner_top, inner_right, inner_bottom;
    int16_t step_x, more_x;
    uint8_t step_text[step_cells * 2];
    uint8_t more_text[more_cells * 2];
};

void bell() {
    pc::con_puts("\a");
}

int16_t list_field(EditLevel& e, int16_t h) {
    return list_obj(e.level, e.device_id, e.data, e.entbl, e.STN, e.extbl, e.ohsidx, e.OHS, e.table,
                    e.source, h, e.ctx, e.device_info, e.root);
}

const field_desc* field_row(const EditLevel& e, int16_t h) {
    return &e.OHS[e.ctx->first_field_row + h - 1];
}

void popup_on(EditLevel& e, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    win_on(*e.level, left, top, right, bottom, static_cast<int16_t>(e.table[par_popup_back].value),
           static_cast<int16_t>(e.table[par_popup_text].value));
    ++*e.level;
}

void popup_off(EditLevel& e) {
    --*e.level;
    win_off(*e.level);
}

// ---- the frame line ----

// The object window is the one the first listing opened at the caller's
// level; level 0 has no frame and its marks go on its first row.
void frame_setup(EditLevel& e) {
    const WindowStack& w = window_stack;
    int16_t n = e.base_level;
    int16_t edge = n > 0 ? 1 : 0;
    e.inner_left = static_cast<int16_t>(w.left[n] + edge);
    e.inner_top = static_cast<int16_t>(w.top[n] + edge);
    e.inner_right = static_cast<int16_t>(w.right[n] - edge);
    e.inner_bottom = static_cast<int16_t>(w.bottom[n] - edge);
    e.frame_row = e.inner_top > 1 ? static_cast<int16_t>(e.inner_top - 1) : int16_t(1);
    e.step_x = static_cast<int16_t>(e.inner_right - step_cells);
    if (e.step_x < 1) e.step_x = 1;
    if (e.step_x + step_cells - 1 > pc::screen_cols)
        e.step_x = static_cast<int16_t>(pc::screen_cols - step_cells + 1);
    e.more_x = static_cast<int16_t>(e.inner_left + more_from);
    if (e.more_x + more_cells - 1 > pc::screen_cols)
        e.more_x = static_cast<int16_t>(pc::screen_cols - more_cells + 1);
    pc::con_gettext(e.step_x, e.frame_row, e.step_x + step_cells - 1, e.frame_row, e.step_text);
    pc::con_gettext(e.more_x, e.frame_row, e.more_x + more_cells - 1, e.frame_row, e.more_text);
}

// The frame lies outside the inner window: write there through the whole
// screen, then give the inner window and its cursor back.
void frame_write(EditLevel& e, int16_t x, const char* text) {
    int cx = pc::con_wherex(), cy = pc::con_wherey();
    pc::con_window(1, 1, pc::screen_cols, pc::screen_rows);
    writword(frame_mark, text, x, e.frame_row);
    pc::con_window(e.inner_left, e.inner_top, e.inner_right, e.inner_bottom);
    pc::con_gotoxy(cx, cy);
}

void frame_restore(EditLevel& e, int16_t x, const uint8_t* cells, int n) {
    pc::con_puttext(x, e.frame_row, x + n - 1, e.frame_row, cells);
}

void show_step(EditLevel& e) {
    if (e.edit_step == 1) {
        frame_restore(e, e.step_x, e.step_text, step_cells);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "[Step %3d]", e.edit_step);
    frame_write(e, e.step_x, text);
}

void show_more(EditLevel& e) {
    if (e.more)
        frame_write(e, e.more_x, " More ");
    else
        frame_restore(e, e.more_x, e.more_text, more_cells);
}

// ---- change accounting ----

void account(EditLevel& e) {
    list_context* c = e.ctx;
    if (c->value == e.value_shown) return;
    if (e.change_state == change_none) {
        e.change_count++;
        e.change_state = change_pending;
        e.first_value = e.value_shown;
    } else if (e.change_state == change_made && c->value == e.first_value) {
        e.change_count--;
        e.change_state = change_back;
    }
}

void unaccount(EditLevel& e) {
    if (e.change_state == change_pending) {
        e.change_count--;
        e.change_state = change_none;
    } else if (e.change_state == change_back) {
        e.change_count++;
        e.change_state = change_made;
    }
}

// ---- the referenced object ----

// The type letter that the current field names, or 0.
int16_t referenced_type(const field_desc* fd) {
    if (fd == nullptr) return 0;
    if (fd_kind(fd) == fk_object_ref) return fd_ref_type(fd);
    if (fd_kind(fd) == fk_ref_with_table) return static_cast<int16_t>(fd_kind_value(fd));
    return 0;
}

bool may_descend(int16_t type, int16_t value) {
    if (type == 0 || type == type_lfo_shape || type == type_sound || type == type_sound_file)
        return false;
    return value != 0 || type == type_plist;
}

void set_more(EditLevel& e) {
    const list_context* c = e.ctx;
    e.more = c->field_shown && may_descend(referenced_type(c->field), c->value) ? 1 : 0;
    show_more(e);
}

// ---- one pass ----

bool is_type84_pair(const EditLevel& e) {
    return e.type == type_env && (e.h == env_pair_field_1 || e.h == env_pair_field_2);
}

// Paints the partner of a type-84 repeat field, which the first one's value
// changes. False when that failed.
bool paint_pair(EditLevel& e) {
    list_context* c = e.ctx;
    c->value = no_value;
    c->highlight = 0;
    if (list_field(e, static_cast<int16_t>(e.h + 1)) != 0) {
        e.result = result_pair_failed;
        e.failure = "Error Rtn after ob84 next parm prt ";
        return false;
    }
    pc::con_gotoxy(pc::con_wherex(), pc::con_wherey() - 1);
    c->value = e.value_shown;
    c->field = field_row(e, e.h);
    return true;
}

void refuse_layer_change(EditLevel& e) {
    unaccount(e);
    popup_on(e, 34, 11, 68, 15);
    pc::con_puts(" \aChange not allowed!");
    cdelay(1000);
    popup_off(e);
    e.ctx->value = e.value_shown;
}

// Stores and paints the current field. False when the loop ends.
bool store_and_paint(EditLevel& e) {
    list_context* c = e.ctx;
    e.shown_channel = e.new_channel;
    e.shown_entry = e.new_entry;
    c->channel = e.new_channel;
    c->entry = e.new_entry;
    c->highlight = 1;
    c->field_shown = 1;
    if (list_field(e, e.h) != 0) {
        if (e.moved) {
            bell();
        } else {
            c->value = e.value_shown;
            if (list_field(e, e.h) != 0) {
                e.result = result_not_restored;
                e.failure = "Error Repl prev good value ";
                return false;
            }
            unaccount(e);
            bell();
        }
    }
    if (e.change_state == change_back) e.change_state = change_none;
    if (e.change_state == change_pending) {
        e.change_state = change_made;
        c->changed = 1;
    }
    e.previous = e.h;
    e.value_shown = c->value;
    set_more(e);
    e.moved = 0;
    if (is_type84_pair(e) && c->field_shown) return paint_pair(e);
    return true;
}

// One pass of the edit loop: the key counted, the field left listed again, then
// the store and paint; false when the loop ends.
bool pass(EditLevel& e) {
    list_context* c = e.ctx;
    c->field_shown = 1;
    if (e.key.code == key_none) return true;
    c->channel = e.shown_channel;
    c->entry = e.shown_entry;
    account(e);
    if (e.moved) {
        c->value = no_value;
        c->highlight = 0;
        list_field(e, e.previous);
    }
    if (e.key.kind == key_internal && (e.key.code == key_abort || e.key.code == key_end))
        return false;
    if (e.moved) c->value = no_value;
    if (e.type == type_layer && e.h == layer_locked_field && !e.moved) refuse_layer_change(e);
    return store_and_paint(e);
}

// ---- keys ----

EditKey read_key(int16_t* typed) {
    bool extended;
    int k = read_key_code(&extended);
    if (extended) {
        int f = fkey_scan(k);
        if (f == 0) return {static_cast<int16_t>(k), key_extended};
        *typed = static_cast<int16_t>(f);
        return {key_function, key_internal};
    }
    if ((k >= '0' && k <= '9') || k == '+' || k == '-') {
        *typed = static_cast<int16_t>(k);
        return {key_entry, key_internal};
    }
    if (k == key_esc) return {key_abort, key_internal};
    return {static_cast<int16_t>(k), key_plain};
}

void set_moved(EditLevel& e) {
    e.change_state = change_none;
    e.moved = 1;
}

void end_edit(EditLevel& e, int16_t code) {
    e.ctx->edit_mode = 0;
    e.change_state = change_none;
    e.moved = 1;
    e.key = {code, key_internal};
}

bool pending(const EditLevel& e) {
    return e.source == 1 && e.change_count != 0;
}

// The list whose entries the arrows move through: a byte list of a MIDI
// program list, or of a program list of 100 entries.
bool entry_keys(const EditLevel& e) {
    const field_desc* fd = e.ctx->field;
    if (fd == nullptr || fd_layout(fd) != lc_byte_list) return false;
    if (e.type == type_midi_list) return true;
    return e.type == type_plist && e.ctx->last_entry == plist_full_last;
}

bool channel_keys(const EditLevel& e) {
    const field_desc* fd = e.ctx->field;
    return fd != nullptr && fd_layout(fd) == lc_channels;
}

void entry_up_down(EditLevel& e, int16_t dir) {
    int16_t last = e.ctx->last_entry;
    int16_t n = static_cast<int16_t>(e.new_entry + dir * plist_row);
    if (e.type == type_plist) {
        if (dir < 0 && n < 0) n = static_cast<int16_t>(n + plist_wrap);
        if (dir > 0 && n > plist_full_last) n = static_cast<int16_t>(n - plist_wrap);
        if (dir < 0 && n > plist_full_last) n = static_cast<int16_t>(n - plist_row);
        if (dir > 0 && n < 0) n = static_cast<int16_t>(n + plist_row);
    } else {
        if (n < 0) n = static_cast<int16_t>(n + last + 1);
        if (n > last) n = static_cast<int16_t>(n - (last + 1));
    }
    if (n < 0 || n > last) n = 0; // a list shorter than a row
    e.new_entry = n;
}

void entry_left_right(EditLevel& e, int16_t dir) {
    int16_t last = e.type == type_plist ? plist_full_last : e.ctx->last_entry;
    int16_t n = static_cast<int16_t>(e.new_entry + dir);
    if (n < 0) n = last;
    if (n > last) n = 0;
    e.new_entry = n;
}

void move_up_down(EditLevel& e, int16_t dir, bool repeated) {
    set_moved(e);
    if (entry_keys(e)) {
        entry_up_down(e, dir);
        return;
    }
    int16_t count = e.ctx->field_count;
    int16_t row = fd_row(field_row(e, e.h));
    for (;;) {
        e.h = static_cast<int16_t>(e.h + dir);
        if (e.h < 1) {
            e.h = count;
            break;
        }
        if (e.h > count) {
            e.h = 1;
            break;
        }
        if (repeated) break;
        int16_t r = fd_row(field_row(e, e.h));
        if (dir < 0 ? r < row : r > row) break;
    }
}

// Left and Right: the channel of a 16-channel field, the entry of a list,
// else the nearest field on the same row that way.
void move_left_right(EditLevel& e, int16_t dir, bool repeated) {
    if (channel_keys(e)) {
        set_moved(e);
        e.new_channel = static_cast<int8_t>((e.new_channel + dir + channel_count) % channel_count);
        return;
    }
    if (entry_keys(e)) {
        set_moved(e);
        entry_left_right(e, dir);
        return;
    }
    if (repeated && e.reversed) dir = static_cast<int16_t>(-dir);
    const field_desc* here = field_row(e, e.h);
    int16_t count = e.ctx->field_count;
    for (int16_t i = static_cast<int16_t>(e.h + dir); i >= 1 && i <= count;
         i = static_cast<int16_t>(i + dir)) {
        const field_desc* fd = field_row(e, i);
        if (fd_row(fd) != fd_row(here)) continue;
        if (dir < 0 ? fd_col(fd) < fd_col(here) : fd_col(fd) > fd_col(here)) {
            e.h = i;
            if (!repeated) e.reversed = 1;
            set_moved(e);
            return;
        }
    }
    e.key = {key_none, key_internal};
}

void step_value(EditLevel& e, int16_t dir) {
    list_context* c = e.ctx;
    const field_desc* fd = c->field;
    if (fd == nullptr) return;
    int16_t v = static_cast<int16_t>(c->value + dir * e.edit_step);
    if (fd_kind(fd) == fk_number) {
        if (dir > 0 && v > fd_maximum(fd)) v = fd_minimum(fd);
        if (dir < 0 && v < fd_minimum(fd)) v = fd_maximum(fd);
    } else if (fd_kind(fd) == fk_enumerated) {
        uint16_t t = fd_kind_extra(fd);
        if (e.entbl == struct_tables.entbl && t + 1u >= struct_tables.entbl_words) {
            c->value = v;
            return;
        }
        int16_t count = e.entbl[t];
        int16_t base = e.entbl[t + 1];
        if (dir > 0 && v >= base + count) v = base;
        if (dir < 0 && v < base) v = static_cast<int16_t>(base + count - 1);
    }
    c->value = v;
}

void step_keys(EditLevel& e, bool finer) {
    if (finer) {
        e.edit_step = static_cast<int16_t>(e.edit_step - step_change);
        if (e.edit_step < 1) e.edit_step = 1;
    } else {
        e.edit_step =
            e.edit_step == 1 ? step_first : static_cast<int16_t>(e.edit_step + step_change);
        if (e.edit_step > step_max) e.edit_step = step_max;
    }
    show_step(e);
}

// A number typed in a pop-up, its first character the key that started it.
void value_entry(EditLevel& e) {
    list_context* c = e.ctx;
    if (e.typed == 0) {
        bell();
        c->value = e.entry_before;
        return;
    }
    e.entry_before = c->value;
    popup_on(e, 1, 1, 10, 3);
    pc::key_ungetch(e.typed);
    int64_t v = 0;
    int got = pc::con_scan_wide(&v);
    if (wait_key() == key_esc) { // the key that ended the number
        e.key = {key_none, key_internal};
    } else if (got == 1) {
        // beyond 16 bits the value is out of every range, never wrapped into one
        if (v > INT16_MAX) v = INT16_MAX;
        if (v < INT16_MIN) v = INT16_MIN;
        c->value = static_cast<int16_t>(v);
    } else {
        bell();
        e.key = {key_none, key_internal};
    }
    popup_off(e);
}

// ---- write back ----

// One parameter of the top program: the bytes of the field drawn last.
void write_parameter(EditLevel& e) {
    list_context* c = e.ctx;
    const uint8_t* top = c->top_object;
    int32_t offset =
        static_cast<int32_t>(c->current_object - top) + c->byte_offset + c->extra_offset;
    xfer_setup(e.device_id, e.host_id, transfer_size);
    int16_t r = inst_msg(im_write_chunk, top[0], top[1], c->length, offset, top);
    if (r != 0) {
        inst_report(r);
    } else {
        uint8_t reply[reply_buffer];
        r = wait_inst_msg(im_write_done, top[0], top[1], reply, reply_buffer);
        if (r < 0) wait_inst_report(r);
    }
    xfer_close();
}

void write_whole(EditLevel& e, uint8_t* object) {
    // What the image holds goes out, never more than its length word says.
    int16_t size = static_cast<int16_t>(image_room(object));
    int16_t r = put_ob(&e.device_id, e.host_id, object, size, object[0], object[1], e.device_info);
    // Only the top object taken by the instrument is known to be there in RAM
    // (also when a descent read it once more); another object written from a
    // descent says nothing about the top one.
    const uint8_t* top = e.ctx->top_object;
    if (r == 0 && top && object[0] == top[0] && object[1] == top[1]) e.ctx->not_yet_sent = 0;
    if (r != 0) pc::con_printf("putobj slad = %d\r\n", r);
}

void write_back(EditLevel& e) {
    list_context* c = e.ctx;
    int cx = pc::con_wherex(), cy = pc::con_wherey();
    popup_on(e, 30, 20, 80, 25);
    pc::con_printf("%d parameters changed\n\r", e.change_count);
    uint8_t* object = e.holder ? e.holder : e.data;
    bool top_program =
        c->top_object != nullptr && c->top_object[0] == type_program && c->top_object == object;
    int8_t setup = static_cast<int8_t>(e.device_info[setup_version_at]);
    if (top_program && e.change_count == 1 && e.change_state == change_made &&
        setup >= setup_single_write && c->not_yet_sent == 0)
        write_parameter(e);
    else
        write_whole(e, object);
    popup_off(e);
    pc::con_gotoxy(cx, cy);
    e.change_state = change_none;
    e.change_count = 0;
}

void play(EditLevel& e, int16_t key) {
    play_note(e.level, e.table, key, e.ctx, e.device_info, e.host_id, e.device_id, e.data[1],
              e.data[0]);
}

// Writes back and then does what the key that asked for it wanted.
void write_then(EditLevel& e, int16_t after, int16_t key) {
    e.after = after;
    write_back(e);
    e.after = after_none;
    e.key = {key_none, key_internal};
    if (after == after_end) end_edit(e, key_end);
    if (after == after_esc) end_edit(e, key_abort);
    if (after == after_play) play(e, key);
}

void function_key(EditLevel& e) {
    int16_t f = e.typed;
    e.key = {key_none, key_internal};
    if (e.source != 1 || f == 0) return;
    if (f >= pc::scan::f1 && f <= pc::scan::f8) {
        if (pending(e))
            write_then(e, after_play, f);
        else
            play(e, f);
    } else if (f == pc::scan::f9) {
        new_play_par(e.level, e.table, e.ctx);
    }
}

// ---- descent ----

void descend(EditLevel& e) {
    list_context* c = e.ctx;
    int16_t type = referenced_type(c->field);
    int16_t value = c->value;
    if (!may_descend(type, value)) return;
    int cx = pc::con_wherex(), cy = pc::con_wherey();
    uint8_t step_now[step_cells * 2];
    pc::con_gettext(e.step_x, e.frame_row, e.step_x + step_cells - 1, e.frame_row, step_now);
    frame_restore(e, e.step_x, e.step_text, step_cells);
    frame_restore(e, e.more_x, e.more_text, more_cells);
    int16_t id = type == type_plist ? static_cast<int16_t>(value / plist_entries + 1) : value;
    uint8_t* found =
        get_n_oh(e.level, type, id, e.device_id, e.source, e.table, e.root, e.data, e.device_info);
    if (found != nullptr) {
        list_context saved = *c;
        if (type == type_master) common('w', slot_mt_view, 1);
        const char* nested_message = "Going next level down ";
        bool record = type >= first_subrecord_type && type <= last_subrecord_type;
        editor_state.record_holder = record ? (e.holder ? e.holder : e.data) : nullptr;
        int16_t r = edit_lst_loop(e.level, e.device_id, e.table, found, 1, e.source,
                                  &nested_message, e.entbl, e.STN, e.ohsidx, e.OHS, e.extbl, c,
                                  e.root, e.device_info, e.host_id);
        editor_state.record_holder = nullptr;
        if (common('r', slot_mt_view, 0) == 1 && type == type_master) common('w', slot_mt_view, 0);
        if (r != 0 && r != edit_abort_changed && r != edit_abort_unchanged) {
            pc::con_printf("Error From Sub edit\r\n%s", nested_message);
            pc::con_puts("Any key\r\n");
            wait_key();
            get_n_oh(e.level, release_fetch, 0, e.device_id, e.source, e.table, e.root, nullptr,
                     e.device_info);
            e.result = r;
            e.failure = nested_message;
            return;
        }
        get_n_oh(e.level, release_fetch, 0, e.device_id, e.source, e.table, e.root, nullptr,
                 e.device_info);
        // the nested listing moved these; the changed flag stays as it is now
        int16_t changed = c->changed, not_yet_sent = c->not_yet_sent;
        uint8_t play_resolved = c->play_resolved;
        *c = saved;
        c->changed = changed;
        c->not_yet_sent = not_yet_sent;
        c->play_resolved = play_resolved;
    }
    pc::con_window(e.inner_left, e.inner_top, e.inner_right, e.inner_bottom);
    pc::con_gotoxy(cx, cy);
    frame_restore(e, e.step_x, step_now, step_cells);
    if (e.more) show_more(e);
}

// ---- the key table ----

void act_extended(EditLevel& e, bool repeated) {
    switch (e.key.code) {
    case pc::scan::up:
        move_up_down(e, -1, repeated);
        return;
    case pc::scan::down:
        move_up_down(e, 1, repeated);
        return;
    case pc::scan::left:
        move_left_right(e, -1, repeated);
        return;
    case pc::scan::right:
        move_left_right(e, 1, repeated);
        return;
    case pc::scan::pgup:
        if (pending(e))
            write_then(e, after_end, 0);
        else
            end_edit(e, key_end);
        return;
    case pc::scan::pgdn:
        e.key = {key_none, key_internal};
        descend(e);
        return;
    default:
        e.key = {key_none, key_internal};
    }
}

void act_internal(EditLevel& e) {
    switch (e.key.code) {
    case key_entry:
        value_entry(e);
        return;
    case key_function:
        function_key(e);
        return;
    case key_abort:
        if (pending(e))
            write_then(e, after_esc, 0);
        else
            end_edit(e, key_abort);
        return;
    default: // the start of the loop, or nothing
        e.key = {key_none, key_internal};
    }
}

void act_plain(EditLevel& e) {
    int16_t k = e.key.code;
    switch (k) {
    case '.':
    case '>':
        step_value(e, 1);
        return;
    case ',':
    case '<':
        step_value(e, -1);
        return;
    case '(':
    case ')': {
        int8_t s = static_cast<int8_t>(e.ctx->slot + (k == '(' ? -1 : 1));
        if (s < 1) s = slot_count;
        if (s > slot_count) s = 1;
        e.ctx->slot = s;
        set_moved(e);
        return;
    }
    default:
        break;
    }
    e.key = {key_none, key_internal};
    switch (k) {
    case 'f':
    case 'F':
    case 'i':
    case 'I':
        step_keys(e, false);
        return;
    case 's':
    case 'S':
    case 'd':
    case 'D':
        step_keys(e, true);
        return;
    case ' ':
        if (e.source == 1) write_then(e, after_none, 0);
        return;
    case 'p':
    case 'P':
    case 'n':
    case 'N':
        if (e.source == 1) new_play_par(e.level, e.table, e.ctx);
        return;
    default:
        return;
    }
}

void act(EditLevel& e, bool repeated) {
    if (e.key.kind == key_internal)
        act_internal(e);
    else if (e.key.kind == key_extended)
        act_extended(e, repeated);
    else
        act_plain(e);
}

// ---- the loop ----

void close_object_window(EditLevel& e) {
    if (*e.level > e.base_level) popup_off(e);
}

// The whole object once; false when the call ends with e.result.
bool first_listing(EditLevel& e, const char** message) {
    int16_t r = list_field(e, 0);
    if (r == 0) return true;
    if (r == list_abort) {
        *message = "Operator Abort! ";
        e.result = list_abort;
    } else if (r == list_not_supported) {
        e.result = 0;
    } else {
        *message = "List_Obj Error # ";
        close_object_window(e);
        e.result = r;
    }
    return false;
}

void start_edit(EditLevel& e) {
    e.value_shown = e.ctx->value;
    e.change_state = change_none;
    e.change_count = 0;
    e.after = after_none;
    e.edit_step = 1;
    e.moved = 1;
    frame_setup(e);
    e.h = e.type == type_env ? env_first_field : int16_t(1);
    e.previous = e.h;
    e.key = {key_start, key_internal};
}

void edit(EditLevel& e) {
    for (;;) {
        if (!pass(e)) return;
        bool repeated = false;
        if (e.ctx->field_shown || e.repeats >= repeat_limit) {
            e.repeats = 0;
            e.key = read_key(&e.typed);
        } else {
            e.repeats++;
            e.typed = 0;
            repeated = true;
        }
        act(e, repeated);
        if (e.result != 0) return;
    }
}

} // namespace

int16_t edit_lst_loop(int16_t* level, int16_t device_id, param_rec* param_table, uint8_t* data,
                      int16_t edit_mode, int16_t source, const char** message, const int16_t* entbl,
                      const char* STN, const type_desc* ohsidx, field_desc* OHS,
                      const int16_t* extbl, list_context* ctx, chain_link* memory_root,
                      uint8_t* device_info, int16_t host_id) {
    EditLevel e{};
    e.level = level;
    e.device_id = device_id;
    e.table = param_table;
    e.data = data;
    e.source = source;
    e.entbl = entbl;
    e.STN = STN;
    e.ohsidx = ohsidx;
    e.OHS = OHS;
    e.extbl = extbl;
    e.ctx = ctx;
    e.root = memory_root;
    e.device_info = device_info;
    e.host_id = host_id;
    e.holder = editor_state.record_holder;
    editor_state.record_holder = nullptr;
    e.type = data[0];
    e.base_level = *level;

    ctx->channel = 0;
    ctx->slot = 1;
    ctx->entry = 0;
    ctx->edit_mode = edit_mode;
    if (!first_listing(e, message)) return e.result;
    if (edit_mode == 0) return 0;
    start_edit(e);
    edit(e);
    if (e.result != 0) {
        *message = e.failure;
        close_object_window(e);
        return e.result;
    }
    if (e.key.code == key_abort) return ctx->changed ? edit_abort_changed : edit_abort_unchanged;
    return 0;
}
