// The object lister: the screen form of an object in its window, its print
// form into the open print stream, the store of one field's new value for
// the editor, and the nested listings of All Objects.
#include "editor/lister.h"

#include <cstdio>
#include <cstring>

#include "device/list_context.h"
#include "device/objread.h"
#include "device/xfer.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/image.h"
#include "editor/list_context.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"
#include "shell/words.h"

// Lists one object image on the screen and, if asked, into the print stream. list_obj fills a
// Listing from its arguments, run_listing finds the rows of the object's type, and list_field
// gives each row to the handler of its layout class, which reads, formats and draws it. With h
// other than 0 one field is handled, and stored first when the context carries a value. References
// and records are listed by a nested list_obj call on the same context, so own_context has to
// follow each of them. The hold_buffer and the image bounds in lister are shared by the nested
// calls and put back afterwards.
ListerState lister;

namespace {

constexpr int16_t not_valid = -111;      // an enumerated value the tables mark as not valid
constexpr int16_t type_lfo_shape = 68;   // 'D'
constexpr int16_t type_sound_block = 69; // 'E'
constexpr int16_t type_env = 84;         // 'T'
constexpr int16_t type_setup = 92;       // '\\', performance setups
constexpr int16_t mt_channels_param = 38;
// What layout_variant answers for a Master Table while slot_mt_view holds 1.
constexpr int16_t mt_channel_variant = 7;
constexpr int16_t object_name_chars = 17;
constexpr int16_t type_name_chars = 20;
constexpr int16_t channel_label_width = 12;
constexpr int16_t channel_cell = 4;
constexpr int16_t group_entries = 16;
constexpr int number_cell = 4;      // "%03d-" over each printed entry
constexpr int16_t name_column = 35; // the left column of the program-name print
constexpr int16_t plist_ids = 100;
constexpr int16_t name_reply_size = 39;
constexpr int name_reply_size_at = 4;

// What a field handler tells the row loop.
constexpr int16_t go_on = 1;
constexpr int16_t stop_now = 0;     // the listing returns its result at once
constexpr int16_t end_listing = -1; // the listing ends with its error

// One call of list_obj.
struct Listing {
    // The caller's own counter: header raises it after opening the window, close_top lowers it,
    // and nested listings and messages use its present value.
    int16_t* level;
    int16_t device_id;
    uint8_t* data;
    const int16_t* entbl;
    const char* STN;
    const int16_t* extbl;
    const type_desc* ohsidx;
    field_desc* OHS;
    const param_rec* table;
    int16_t source;
    // 0 lists the whole object; from 1 up it picks one field, counted from the type's first row.
    int16_t h;
    list_context* ctx;
    const uint8_t* device_info;
    chain_link* memory_root;

    int16_t type, id, variant;
    const type_desc* td;
    int16_t first_row, field_count;
    int32_t room; // bytes of the image from data on
    // whole means h is 0. storing needs a single field and a context value other than no_value.
    // printing needs a whole listing, an open print file and a print_depth above 0, so storing and
    // printing exclude each other.
    bool whole, storing, printing;
    // error goes back through finish, which closes the window; result is returned directly when a
    // handler answers stop_now, past finish.
    int16_t error, result;
    int16_t shown;            // the field processed last drew something
    // nest_reference follows these after the field is drawn, so they must still belong to that
    // field.
    int16_t ref_type, ref_id; // of the last reference formatted
    int16_t channel_param;    // the first 16-channel field, -1 before it
    char label[field_text_size];
    char format[field_text_size];
    char text[field_text_size];
    char indent[print_indent_max + 1];
};

uint8_t* hold_data() {
    return mem_obj_data(hold_buffer());
}

bool within(const uint8_t* p, const uint8_t* base, const uint8_t* end) {
    return base && p >= base && p < end;
}

int16_t popup_back(const param_rec* table) {
    return static_cast<int16_t>(table[par_popup_back].value);
}
int16_t popup_text(const param_rec* table) {
    return static_cast<int16_t>(table[par_popup_text].value);
}

// Opens at the given level without raising it; the caller closes it with win_off on the same
// level.
void message_window(int16_t level, const param_rec* table) {
    win_on(level, 30, 20, 80, 25, popup_back(table), popup_text(table));
}

// The level goes down first, because header raised it after win_on; win_off then gets the level
// the window was opened at.
void close_top(Listing& L) {
    --*L.level;
    win_off(*L.level);
}

// Returns the listing's own array, so the text holds until the next call. The depth is held
// between 0 and print_indent_max, for which the array has room with its end mark.
const char* indent_of(Listing& L) {
    int16_t n = L.ctx->print_indent;
    if (n > print_indent_max) n = print_indent_max;
    if (n < 0) n = 0;
    std::memset(L.indent, ' ', size_t(n));
    L.indent[n] = '\0';
    return L.indent;
}

pc::DosFile* out(const Listing& L) {
    return L.ctx->print_file;
}

// The standard library's date text without its newline, from the PC's clock.
void date_text(char* s, size_t n) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int shift[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    pc::DosDateTime t = pc::dos_now();
    // A month outside 1 to 12 counts as January, which keeps both table lookups in range.
    int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    // January and February count to the year before, so that a leap day falls at the end of the
    // counted year. For 1 March 1992 the sum is 1992 + 498 - 19 + 4 + 2 + 1 = 2478, which leaves 0
    // when divided by 7: Sunday.
    int y = month < 3 ? t.year - 1 : t.year;
    int wd = (y + y / 4 - y / 100 + y / 400 + shift[month - 1] + t.day) % 7;
    std::snprintf(s, n, "%s %s %2d %02d:%02d:%02d %d", days[wd], months[month - 1], t.day, t.hour,
                  t.minute, t.second, t.year);
}

// A field whose bytes lie outside the image is not there: nothing is read,
// stored or drawn. In field mode it counts as processed, so that the editor
// passes over it as over a field that is not shown.
int16_t absent(Listing& L) {
    L.ctx->field_shown = 0;
    if (!L.whole) L.shown = 1;
    return go_on;
}

// extra is the distance added for a channel, a slot or a second byte. The last byte has to be
// inside too: with a room of 40, a word at offset 39 would end at 41 and is refused.
bool fits(const Listing& L, const field_desc* fd, int32_t extra, int32_t bytes) {
    int32_t at = fd_offset(fd) + extra;
    return at >= 0 && at + bytes <= L.room;
}

// A word takes two bytes; any other storage counts as one, bit fields included.
int16_t field_bytes(const field_desc* fd) {
    return fd_storage(fd) == st_be_word ? 2 : 1;
}

// A kind without a formatter of its own shows its number.
int16_t plain_number(Listing& L, int16_t value) {
    std::memset(L.text, 0, field_string_size);
    std::snprintf(L.text, sizeof L.text, "%3d", value);
    size_t l = std::strlen(L.label);
    // Blanks fill the label until it and the text make up value_line_width together, which puts
    // the number at the right edge. The second condition keeps a byte for the end mark.
    while (l + std::strlen(L.text) < size_t(value_line_width) && l + 1 < sizeof L.label)
        L.label[l++] = ' ';
    L.label[l] = '\0';
    return 0;
}

// Puts the value's text into L.text and returns the formatter's code, 0 when it is fine. reference
// is false for channel cells: an object reference there shows as its number and leaves ref_type
// and ref_id alone.
int16_t format_value(Listing& L, const field_desc* fd, int16_t value, bool reference) {
    switch (fd_kind(fd)) {
    case fk_number:
        return psub_00_00(fd, L.label, L.text, L.format, value);
    case fk_enumerated:
        return psub_01_00(fd, L.label, L.text, L.format, value, L.entbl, L.STN, L.extbl);
    case fk_object_ref:
        if (reference)
            return psub_02_00(fd, L.label, L.text, L.format, value, *L.level, L.device_id, L.entbl,
                              L.STN, L.extbl, L.table, &L.ref_type, &L.ref_id, L.ctx,
                              L.memory_root);
        return plain_number(L, value);
    default:
        return plain_number(L, value);
    }
}

// The listing's own fields set again after a nested listing shared the context.
void own_context(Listing& L) {
    L.ctx->first_field_row = L.first_row;
    L.ctx->field_count = L.field_count;
    L.ctx->current_object = L.data;
}

// A nested listing runs at the next window level; a descent that would need
// a level beyond the stack's is not made (a cycle of references ends here).
bool level_left(const Listing& L) {
    // The nested window takes *L.level and its messages the level above, so both must exist.
    return *L.level + 1 < win_levels;
}

// Lists another image, or the same one in its other view, inside the current listing. A raised
// print_depth marks the output as nested, which keeps the date out of its heading.
int16_t list_nested(Listing& L, uint8_t* data, int16_t type, int16_t id) {
    list_context* ctx = L.ctx;
    if (L.printing) ctx->print_depth++;
    bool mt = type == type_master_table && id == master_table_id;
    // The slot changes what layout_variant answers for the Master Table and stops nest_reference
    // from descending into that view again. It must be back at 0 before the outer listing goes on.
    if (mt) common('w', slot_mt_view, 1);
    int16_t r = list_obj(L.level, L.device_id, data, L.entbl, L.STN, L.extbl, L.ohsidx, L.OHS,
                         L.table, L.source, 0, ctx, L.device_info, L.memory_root);
    if (mt) common('w', slot_mt_view, 0);
    own_context(L);
    if (L.printing) ctx->print_depth--;
    // An object without a layout has already been reported to the operator, so the outer listing
    // carries on as after a good one.
    if (r == 0 || r == list_not_supported) {
        if (L.printing) pc::dos_fputs("\n", out(L));
        return go_on;
    }
    // An abort passes through unchanged, since finish shows no error number for it. Other codes
    // are shifted by list_nested_failed, once more at each level they pass.
    L.error = r == list_abort ? list_abort : static_cast<int16_t>(r + list_nested_failed);
    return end_listing;
}

void hold_done() {
    if (lister.hold_count > 0) lister.hold_count--;
}

// The referenced object read from the instrument into the hold_buffer, whose
// content the outer levels find again afterwards.
int16_t fetch_and_list(Listing& L) {
    message_window(*L.level, L.table);
    // The L.data of an outer listing can point into lister.hold, so its bytes have to come back to
    // the same addresses. Each level keeps its copy on the heap, as the descent can repeat.
    void* saved = log_malloc(uint16_t(sizeof lister.hold));
    if (!saved) {
        pc::con_puts("Out of memory-nbuf any key\n\r");
        cdelay(1500);
        wait_key();
        win_off(*L.level);
        return go_on;
    }
    std::memcpy(saved, lister.hold, sizeof lister.hold);
    // A count above 1 means that this object is fetched while another fetched one is still being
    // listed; the operator is shown the count.
    if (++lister.hold_count > 1) {
        pc::con_printf("\aHoldbuffill-unload = %d  ", lister.hold_count);
        wait_key();
    }
    int16_t r = get_ob(L.device_id, host_id_default, hold_buffer(), hold_buffer_size - 1,
                       L.ref_type, L.ref_id, L.device_info);
    int16_t result = go_on;
    // A failed read costs just this reference: result stays go_on, and the outer listing continues
    // with its next field once the buffer is restored.
    if (r <= 0) {
        pc::con_puts(r == -1 ? "Operator Aborted\r\n" : "ERROR Loading Object\a\r\n");
        cdelay(1000);
        win_off(*L.level);
    } else {
        // The message window has to go first, because the nested listing opens its own at the same
        // level.
        win_off(*L.level);
        result = list_nested(L, hold_data(), L.ref_type, L.ref_id);
    }
    hold_done();
    std::memcpy(lister.hold, saved, sizeof lister.hold);
    log_free(saved);
    return result;
}

int16_t nest_reference(Listing& L, const field_desc* fd) {
    if (!level_left(L)) return go_on;
    // The channel view of a Master Table lies in the image already held, so L.data is listed a
    // second time and nothing is fetched. The slot must read 0, or the view would descend into
    // itself.
    if (fd_param(fd) == mt_channels_param && L.ref_type == type_master_table &&
        common('r', slot_mt_view, 0) == 0) {
        int16_t r = list_nested(L, L.data, L.ref_type, L.ref_id);
        hold_done();
        return r;
    }
    // References with ID 0, LFO shapes and sound blocks are not followed, and without an
    // identified instrument there is nothing to read from.
    if (fd_kind(fd) == fk_object_ref && L.ref_id != 0 && L.ref_type != type_lfo_shape &&
        L.ref_type != type_sound_block && L.device_id != -1)
        return fetch_and_list(L);
    return go_on;
}

// Layout class 0.

void store_single(Listing& L, const field_desc* fd, int8_t extra, bool spread) {
    int16_t v = L.ctx->value;
    int16_t kind = fd_kind(fd);
    int16_t ref = fd_ref_type(fd);
    // A setup's bit field keeps a two-bit value in two neighbouring bytes, the low bit first. The
    // value 2 stores 0 at extra and 1 at extra + 1; single_value puts it together again as 0 + 2 *
    // 1.
    if (spread) {
        put_value(static_cast<int16_t>(v & 1), fd, L.data, extra);
        put_value(static_cast<int16_t>((v / 2) & 1), fd, L.data, static_cast<int8_t>(extra + 1));
    } else if (kind == fk_object_ref && (ref == type_plist || ref == type_master_table)) {
        pc::con_puts("\a\b\b\b\b\b\b\b\b\b\b\b\b\bNot Allowed");
        cdelay(500);
    } else {
        put_value(v, fd, L.data, extra);
    }
}

// Stores first if asked, then reads the field back from the image, so the screen, the print and
// ctx->value show what the image really holds.
int16_t single_value(Listing& L, const field_desc* fd, int16_t row) {
    list_context* ctx = L.ctx;
    bool spread = L.type == type_setup && fd_storage(fd) == st_bit_field;
    if (L.type == type_setup && L.whole && row == L.first_row) ptsub01();
    int8_t extra = 0;
    // A program list reference has one word for each slot, and slots count from 1: slot 1 adds 0
    // bytes, slot 3 adds 4.
    if (fd_kind(fd) == fk_object_ref && fd_ref_type(fd) == type_plist)
        extra = static_cast<int8_t>(2 * (ctx->slot - 1));
    // This test has to come before the store, so that neither the write nor the read can leave the
    // image.
    if (!fits(L, fd, extra, spread ? 2 : field_bytes(fd))) return absent(L);
    if (spread) ctx->length = 2;
    if (L.storing) store_single(L, fd, extra, spread);
    ctx->extra_offset = extra;
    int16_t v = 0;
    get_value(&v, fd, L.label, L.format, L.STN, L.data, extra);
    if (spread) {
        int16_t high = 0;
        get_value(&high, fd, nullptr, nullptr, L.STN, L.data, static_cast<int8_t>(extra + 1));
        v = static_cast<int16_t>(v + 2 * high);
    }
    pc::con_gotoxy(fd_col(fd), fd_row(fd));
    L.error = format_value(L, fd, v, true);
    if (L.storing && L.error == -1) return end_listing;
    // The formatter calls the new value not valid: the caller gets 0 with field_shown cleared, and
    // the window stays open because finish is passed by.
    if (L.storing && L.error == not_valid) {
        ctx->field_shown = 0;
        L.result = 0;
        return stop_now;
    }
    ctx->value = v;
    if (L.printing) {
        pc::dos_fprintf(out(L), "%s%04d", indent_of(L), fd_param(fd));
        if (L.type == type_setup) ptsub03(fd, ctx);
        pc::dos_fputs(" ", out(L));
        print_text(out(L), L.label);
        pc::dos_fputs(" ", out(L));
        print_text(out(L), L.text);
        pc::dos_fputs("\n", out(L));
    }
    pc::con_printf("%04d %s ", fd_param(fd), L.label);
    disp_sub(L.h, ctx, L.text, L.table);
    L.shown = 1;
    // A whole listing shows a bad value and goes on to the next field; a single field reports it
    // as its error.
    if (L.whole && (L.error == not_valid || L.error == -1)) L.error = 0;
    if (L.error != 0) return end_listing;
    // References are followed when all objects are asked for, and after the field's own line is
    // out, so the nested listing follows the line that names it.
    if (L.whole && ctx->all_objects == 1) return nest_reference(L, fd);
    return go_on;
}

// Layout class 1.

void channel_row_start(Listing& L, const field_desc* fd) {
    // The first 16-channel field draws the heading for those after it. Its parameter number is
    // kept, so that channel_cell_of adds the column numbers for this field alone.
    if (L.channel_param < 0) {
        if (L.printing)
            pc::dos_fprintf(out(L),
                            "\n%sChannel       01  02  03  04  05  06  07  08  09  10  11  12  "
                            "13  14  15  16\n",
                            indent_of(L));
        pc::con_gotoxy(fd_col(fd), fd_header_row(fd));
        pc::con_puts("CHANNEL-->");
        L.channel_param = fd_param(fd);
    }
    if (L.printing) {
        pc::dos_fputs(indent_of(L), out(L));
        print_text(out(L), L.label);
        pc::dos_fputs(" ", out(L));
        // The label is filled up to channel_label_width, so that the cells stand under the printed
        // channel numbers.
        for (size_t n = std::strlen(L.label); n < size_t(channel_label_width); n++)
            pc::dos_fputs(" ", out(L));
    }
    pc::con_gotoxy(fd_col(fd), fd_row(fd));
    pc::con_printf("%s ", L.label);
}

int16_t channel_cell_of(Listing& L, const field_desc* fd, int16_t j, int8_t extra) {
    list_context* ctx = L.ctx;
    if (L.storing) put_value(ctx->value, fd, L.data, extra);
    ctx->extra_offset = extra;
    int16_t v = 0;
    get_value(&v, fd, L.label, L.format, L.STN, L.data, extra);
    // The row starts after the first cell has been read, because get_value is what fills L.label.
    if (L.whole && j == 0) channel_row_start(L, fd);
    // Cells begin 12 columns after the field's own and are 4 wide: with the field at column 1, the
    // third channel, j = 2, stands at column 21.
    int16_t x = static_cast<int16_t>(fd_col(fd) + channel_label_width + channel_cell * j);
    if (L.whole && fd_param(fd) == L.channel_param) {
        pc::con_gotoxy(x, fd_header_row(fd));
        pc::con_printf("  %02d", j + 1);
    }
    pc::con_gotoxy(x, fd_row(fd));
    L.error = format_value(L, fd, v, false);
    if (L.storing && L.error == -1) return end_listing;
    if (L.storing && L.error == not_valid) {
        ctx->field_shown = 0;
        L.result = 0;
        return stop_now;
    }
    // The blanks go out before the text, which sets short values flush right in their cell on the
    // screen and on paper.
    for (size_t n = std::strlen(L.text); n < size_t(channel_cell); n++) {
        pc::con_putch(' ');
        if (L.printing) pc::dos_fputs(" ", out(L));
    }
    if (L.printing && !(!L.whole && ctx->highlight == 1)) print_text(out(L), L.text);
    if (L.printing && j == 15) pc::dos_fputs("\n", out(L));
    disp_sub(L.h, ctx, L.text, L.table);
    ctx->value = v;
    L.shown = 1;
    if (L.whole && (L.error == not_valid || L.error == -1)) L.error = 0;
    return L.error != 0 ? end_listing : go_on;
}

// A whole listing runs through channels 0 to 15, a single field takes the context's channel. A
// channel outside that range is treated as a field that is not there.
int16_t channels(Listing& L, const field_desc* fd) {
    int16_t first = L.whole ? 0 : L.ctx->channel;
    int16_t last = L.whole ? 15 : L.ctx->channel;
    if (first < 0 || last > 15) return absent(L);
    for (int16_t j = first; j <= last; j++) {
        // The same field of the next channel lies fd_stride bytes further on, so each channel
        // needs its own test against the image's end.
        int8_t extra = static_cast<int8_t>(fd_stride(fd) * j);
        if (!fits(L, fd, extra, field_bytes(fd))) return absent(L);
        int16_t r = channel_cell_of(L, fd, j, extra);
        if (r != go_on) return r;
    }
    return go_on;
}

// Layout class 2.

struct ByteList {
    int32_t start;       // of entry 0 from the object's start
    int16_t last;        // the last entry's index
    // Program lists count on from one another: list 1 starts at 0 and list 3 at 200. Other byte
    // lists start at 1.
    int16_t number_base; // the number of entry 0
};

int16_t entry_value(Listing& L, const field_desc* fd, const ByteList& b, int16_t i,
                    int16_t* value) {
    char scratch[field_text_size];
    // The formatter works on a copy of the label, so that L.label stays the same for all entries.
    std::strcpy(scratch, L.label);
    *value = L.data[b.start + i];
    return psub_00_00(fd, scratch, L.text, L.format, *value);
}

// The window's cells: w columns each, two rows down at the window's edge.
void next_cell(const Listing& L, const field_desc* fd, int16_t* x, int16_t* y) {
    // In this layout class the header row of the field descriptor holds the cell width.
    int16_t w = fd_header_row(fd);
    int16_t width = static_cast<int16_t>(td_right(L.td) - td_left(L.td));
    *x = static_cast<int16_t>(*x + w);
    // With cells of 8 in a window from column 1 to 79, the width is 78 and a cell may start up to
    // column 72. Starting at 1, nine cells fit, the last at 65; the next would be at 73 and wraps.
    if (width - (w - 2) < *x) {
        *x = fd_col(fd);
        *y = static_cast<int16_t>(*y + 2);
    }
}

// Prints the name with its number and returns the count of characters written, from which
// print_names works out the padding of the second column. -1 means that the directory request
// failed.
int16_t program_name(Listing& L, int16_t id) {
    pc::DosFile* f = out(L);
    if (L.device_id < 0) {
        pc::dos_fprintf(f, "***  n/a *** [%03d]", id);
        return 18;
    }
    if (id == 0) {
        pc::dos_fprintf(f, "Non Assigned[%03d]", id);
        return 17;
    }
    uint8_t reply[name_reply_size] = {};
    if (dir_req(L.device_id, type_program, id, reply, name_reply_size) != 0) return -1;
    // Bytes 4 to 7 hold the object's size, high byte first. A size of 0, or an answer for another
    // ID, prints as no program.
    uint32_t size = uint32_t(reply[name_reply_size_at]) << 24 |
                    uint32_t(reply[name_reply_size_at + 1]) << 16 |
                    uint32_t(reply[name_reply_size_at + 2]) << 8 | reply[name_reply_size_at + 3];
    if (reply[3] == id && size > 0) {
        // One byte more than the name field, all zero at first, ends a name that uses its full
        // length.
        char name[obj_name_size + 1] = {};
        std::memcpy(name, reply + name_at, obj_name_size);
        pc::dos_fprintf(f, "%s[%03d]", name, id);
        return static_cast<int16_t>(std::strlen(name) + 5);
    }
    pc::dos_fprintf(f, "No Program[%03d]", id);
    return 15;
}

// Prints groups of up to 16 entries, a line of numbers over a line of values. With a last index of
// 20 the groups are 0 to 15 and 16 to 20.
int16_t print_entries(Listing& L, const field_desc* fd, const ByteList& b) {
    pc::DosFile* f = out(L);
    for (int16_t g = 0; g <= b.last; g = static_cast<int16_t>(g + group_entries)) {
        int16_t end = g + group_entries - 1 < b.last ? int16_t(g + group_entries - 1) : b.last;
        pc::dos_fprintf(f, "\n%s", indent_of(L));
        for (int16_t i = g; i <= end; i++)
            pc::dos_fprintf(f, "%03d-", i + b.number_base);
        pc::dos_fprintf(f, "\n%s", indent_of(L));
        for (int16_t i = g; i <= end; i++) {
            int16_t v;
            if (entry_value(L, fd, b, i, &v) != 0) {
                L.error = list_print_range;
                return end_listing;
            }
            // Each value stands under its number, a blank apart at least.
            print_text(f, L.text);
            int n = static_cast<int>(std::strlen(L.text));
            if (i < end) pc::dos_fprintf(f, "%*s", n < number_cell ? number_cell - n : 1, "");
        }
    }
    pc::dos_fputs("\n", f);
    return go_on;
}

int16_t print_names(Listing& L, const field_desc* fd, const ByteList& b) {
    pc::DosFile* f = out(L);
    pc::dos_fprintf(f, "\n%sPL#  NAME[ID#]", indent_of(L));
    // The first heading has 14 characters, so 26 blanks bring the second to column 40. That
    // matches the rows: 5 characters of number and name_column of 35.
    pc::dos_fprintf(f, "%26s", "");
    pc::dos_fputs("PL#  NAME[ID#]", f);
    // The entries run down the left column and then down the right. A last index of 99 gives 50
    // rows with entry 50 beside entry 0; a last index of 4 gives 3 rows, the third without a right
    // half.
    int16_t rows = static_cast<int16_t>(b.last / 2 + 1);
    for (int16_t k = 0; k < rows; k++) {
        pc::dos_fprintf(f, "\n%s", indent_of(L));
        int16_t w = 0;
        for (int16_t c = 0; c < 2; c++) {
            int16_t i = static_cast<int16_t>(k + c * rows);
            if (i > b.last) break;
            // Esc is looked for at each entry, because a name can cost a request to the instrument
            // and a long list takes time.
            if (esc_waiting()) {
                L.error = list_abort;
                return end_listing;
            }
            int16_t v;
            if (entry_value(L, fd, b, i, &v) != 0) {
                L.error = list_print_range;
                return end_listing;
            }
            if (c == 1 && w < name_column) pc::dos_fprintf(f, "%*s", name_column - w, "");
            pc::dos_fprintf(f, "%03d  ", i + b.number_base);
            w = program_name(L, v);
            // A failed request ends the print as an abort, so no error number is shown for it.
            if (w < 0) {
                pc::dos_fprintf(f, "\n%s", indent_of(L));
                L.error = list_abort;
                return end_listing;
            }
        }
    }
    pc::dos_fputs("\n", f);
    return go_on;
}

// Asks for names or plain values and keeps the answer in the context. The question window is
// closed before printing starts.
int16_t print_byte_list(Listing& L, const field_desc* fd, const ByteList& b) {
    win_on(*L.level, 33, 2, 66, 5, popup_back(L.table), popup_text(L.table));
    pc::con_printf("%c", 7);
    pc::con_puts(" Print Program Names [N/Y] ? ");
    L.ctx->program_names = yes_key() ? 1 : 0;
    win_off(*L.level);
    return L.ctx->program_names ? print_names(L, fd, b) : print_entries(L, fd, b);
}

// The entries that the object holds: its last index, or fewer when the image
// ends before them.
ByteList byte_list_of(const Listing& L, const field_desc* fd) {
    // A last index of -1 stands for an empty list: the loops over the entries then do not run. It
    // is also the answer when the image is too short for the two words read below.
    ByteList b{0, -1, 1};
    if (L.room < 10) return b;
    b.start = int32_t(uint16_t(get_be16(L.data + 8))) + fd_offset(fd);
    int32_t held = L.room - b.start;
    int32_t last = get_be16(L.data + 6);
    // The object's own last index is cut to what is held. With a room of 60, a start of 12 and an
    // index of 99, 48 entries are there and the last is 47.
    if (last >= held) last = held - 1;
    b.last = static_cast<int16_t>(last < 0 ? -1 : last);
    if (L.type == type_plist) b.number_base = static_cast<int16_t>((L.id - 1) * plist_ids);
    return b;
}

int16_t byte_list(Listing& L, const field_desc* fd) {
    list_context* ctx = L.ctx;
    if (!fits(L, fd, 0, 1)) return absent(L);
    int16_t v = 0;
    get_value(&v, fd, L.label, L.format, L.STN, L.data, 0);
    ByteList b = byte_list_of(L, fd);
    ctx->last_entry = b.last;
    int16_t x = fd_col(fd), y = fd_row(fd);
    int16_t first = 0, last = b.last;
    if (!L.whole) {
        if (ctx->entry < 0 || ctx->entry > b.last) return absent(L);
        // The cell of a single entry is found by the same steps the whole listing takes, so the
        // editor's redraw lands on the place first drawn.
        for (int16_t k = 0; k < ctx->entry; k++)
            next_cell(L, fd, &x, &y);
        first = last = ctx->entry;
    }
    for (int16_t i = first; i <= last; i++) {
        if (L.storing) L.data[b.start + i] = static_cast<uint8_t>(ctx->value);
        // Entries are reached through the list's start, not the field's offset, so the offset set
        // by list_field is replaced here.
        ctx->byte_offset = static_cast<int16_t>(b.start + i);
        ctx->extra_offset = 0;
        if (L.whole) {
            pc::con_gotoxy(x, y);
            pc::con_printf("%03d-", i + b.number_base);
        }
        // The value stands one row below its number, which is why next_cell moves down by two
        // rows.
        pc::con_gotoxy(x, y + 1);
        if (entry_value(L, fd, b, i, &v) != 0) {
            if (L.whole) pc::con_puts("BAD!\a");
            // Printing, the print form reports it with its own code.
            if (!L.whole || !L.printing) {
                L.result = list_out_of_range;
                return stop_now;
            }
        } else {
            disp_sub(L.h, ctx, L.text, L.table);
        }
        ctx->value = v;
        L.shown = 1;
        next_cell(L, fd, &x, &y);
    }
    // The print form comes after the screen form is complete, as its question opens a window on
    // top.
    if (L.whole && L.printing) return print_byte_list(L, fd, b);
    return go_on;
}

// Layout class 4.

int16_t list_record(Listing& L, uint8_t* record) {
    // The record lies inside the image being listed, so the nested list_obj keeps the outer image
    // bounds.
    if (!level_left(L)) return go_on;
    list_context* ctx = L.ctx;
    if (L.printing) ctx->print_depth++;
    int16_t r = list_obj(L.level, L.device_id, record, L.entbl, L.STN, L.extbl, L.ohsidx, L.OHS,
                         L.table, L.source, 0, ctx, L.device_info, L.memory_root);
    own_context(L);
    if (L.printing) ctx->print_depth--;
    // Unlike in list_nested, a record without a layout ends the listing too.
    if (r != 0) {
        L.error = r == list_abort ? list_abort : static_cast<int16_t>(r + list_nested_failed);
        return end_listing;
    }
    if (L.printing) pc::dos_fputs("\n", out(L));
    return go_on;
}

// Walks the program's records from the start of the image until one has the type and ID the field
// names, then shows its label and, for all objects, lists the record itself.
int16_t subrecord(Listing& L, const field_desc* fd) {
    list_context* ctx = L.ctx;
    int16_t type = fd_ref_type(fd), id = fd_ref_id(fd);
    ctx->field_shown = 0;
    // The walk ends at the object's length word or at the bytes held, whichever is less; an image
    // too short for its head gives no records.
    int32_t len = L.room >= obj_data_head ? uint16_t(get_be16(L.data + 2)) : 0;
    if (len > L.room) len = L.room;
    for (int32_t at = 0; at + 2 <= len;) {
        int16_t size = 0;
        if (search80(*L.level, L.data + at, L.table, &size, len - at) != 0) {
            wait_key();
            L.error = list_walk_error;
            return end_listing;
        }
        // A size of 0 would leave the walk at the same record for ever.
        if (size <= 0) {
            wait_key();
            L.error = list_walk_empty;
            return end_listing;
        }
        if (L.data[at] == type && L.data[at + 1] == id) {
            int16_t v;
            // The call is made for the label, which is drawn as the field's text; the context's
            // value becomes the record's ID instead of v.
            get_value(&v, fd, L.label, L.format, L.STN, L.data, 0);
            ctx->value = id;
            pc::con_gotoxy(fd_col(fd), fd_row(fd));
            disp_sub(L.h, ctx, L.label, L.table);
            L.shown = 1;
            if (L.whole && ctx->all_objects == 1 && list_record(L, L.data + at) != go_on)
                return end_listing;
            ctx->field_shown = 1;
            return go_on;
        }
        at += size;
    }
    if (!L.whole) L.shown = 1; // a record the program does not hold is passed over
    return go_on;
}

// One row of the type's fields.
int16_t list_field(Listing& L, int16_t row) {
    // Rows count through the whole field table, not from the start of the type.
    field_desc* fd = &L.OHS[row];
    list_context* ctx = L.ctx;
    ctx->field = fd;
    if (L.type != type_env) {
        ctx->byte_offset = fd_offset(fd);
        ctx->length = field_bytes(fd);
    }
    switch (fd_layout(fd)) {
    case lc_single:
        return single_value(L, fd, row);
    case lc_channels:
        return channels(L, fd);
    case lc_byte_list:
        return byte_list(L, fd);
    case lc_subrecord:
        return subrecord(L, fd);
    case lc_bins: {
        int16_t r = bin_bank(L.level, L.device_id, L.entbl, L.STN, L.extbl, L.table, L.h, ctx, row,
                             L.first_row, L.data, fd, L.text, L.label, L.format, &L.error, &L.shown,
                             indent_of(L), bins_state.bin_saved_number, bins_state.bin_print_cells,
                             L.memory_root);
        // bin_bank's answers are turned into the row loop's: -87 ends the listing with L.error, 0
        // returns 0 at once, and other values go on.
        if (r == 0) L.result = 0;
        return r == -87 ? end_listing : r == 0 ? stop_now : go_on;
    }
    case lc_type84: {
        int16_t r = obj_84(L.entbl, L.STN, L.extbl, L.table, L.h, ctx, row, L.data, fd, L.text,
                           L.label, L.format, &L.error, &L.shown, indent_of(L), L.variant);
        if (r == 0) L.result = 0;
        return r == -1 ? end_listing : r == 0 ? stop_now : go_on;
    }
    default:
        return go_on;
    }
}

void object_name(const Listing& L, char* name) {
    // A name offset of 0 marks a type without a name, which is shown as a number sign.
    int16_t at = td_name_offset(L.td);
    if (at == 0) {
        std::strcpy(name, "# ");
        return;
    }
    int16_t n = 0;
    // The name ends at 17 characters, at a zero byte or at the image's end; the caller's array has
    // one more place for the end mark.
    while (n < object_name_chars && at + n < L.room && L.data[at + n] != 0) {
        name[n] = static_cast<char>(L.data[at + n]);
        n++;
    }
    name[n] = '\0';
}

void header(Listing& L, const char* type_name) {
    list_context* ctx = L.ctx;
    win_on(*L.level, td_left(L.td), td_top(L.td), td_right(L.td), td_bottom(L.td),
           static_cast<int16_t>(L.table[par_list_back].value),
           static_cast<int16_t>(L.table[par_list_text].value));
    // From here on, messages and nested listings open above this window.
    ++*L.level;
    char name[object_name_chars + 1];
    object_name(L, name);
    if (L.printing) {
        pc::dos_fputs("\n\n", out(L));
        // The heading is set in by 2 and the fields by 2 more; finish takes the 4 back.
        ctx->print_indent = static_cast<int16_t>(ctx->print_indent + 2);
        pc::dos_fprintf(out(L), "%s###### %s = %s[%03d]    ", indent_of(L), type_name, name, L.id);
        // The outermost object alone carries the date.
        if (ctx->print_depth == 1) {
            char when[32];
            date_text(when, sizeof when);
            pc::dos_fprintf(out(L), "%s  ######", when);
        }
        pc::dos_fputs("\n", out(L));
        ctx->print_indent = static_cast<int16_t>(ctx->print_indent + 2);
    }
    pc::con_gotoxy(1, 1);
    pc::con_printf("%s = %s[%03d] ", type_name, name, L.id);
}

// A Master Table older than the loaded tables cannot be shown by them.
void master_table_check(Listing& L) {
    const uint8_t* d = L.data;
    // The bytes read below go up to 31, so at least 32 must be held.
    if (L.type != type_master_table || L.id != master_table_id || L.room < 32 || !L.device_info)
        return;
    // The warning comes when byte 30 of the image is below 5 and the loaded tables are at 5 or
    // above: 4 against 5 warns, 5 against 5 does not. The listing goes on after the key.
    if (int8_t(d[30]) >= 5 || int8_t(L.device_info[6]) < 5) return;
    message_window(*L.level, L.table);
    pc::con_printf("MT version= %d.%d %d.%d  Loaded Tables= %d.%d\r\n", d[28], d[29], d[30], d[31],
                   L.device_info[6], L.device_info[7]);
    pc::con_puts("Edit/List Will Not Function, Do `K' `F' `R' `1,3or4'\r\nPress [Esc]\r\n");
    wait_key();
    win_off(*L.level);
}

// Runs before header has opened a window, so there is no level to lower and no indent to take
// back.
int16_t not_supported(Listing& L) {
    message_window(*L.level, L.table);
    pc::con_printf("Object %d  ID %d not supported!\a\r\nPress Any Key", L.type, L.id);
    // The print indent stays as it was, so that later objects keep their margin.
    if (L.printing) pc::dos_fputs("\n\n###### Object Not supported  ######\n", out(L));
    wait_key();
    win_off(*L.level);
    return list_not_supported;
}

bool image_cut(const Listing& L) {
    return L.room < obj_data_head || L.room < uint16_t(get_be16(L.data + 2));
}

// Settles the window, the print indent and the result once the rows are done. The order matters:
// an error comes first, then a field that drew nothing, then the wait for a key.
int16_t finish(Listing& L) {
    list_context* ctx = L.ctx;
    if (L.printing && L.whole) ctx->print_indent = static_cast<int16_t>(ctx->print_indent - 4);
    if (L.error != 0) {
        if (L.whole) {
            if (L.error != list_abort) {
                pc::con_printf("\a Err %d Any Key", L.error);
                wait_key();
            }
            // A field call opened no window itself, so the one closed below belongs to an earlier
            // call; it stays open when edit_mode is set.
            close_top(L);
        } else if (ctx->edit_mode == 0) {
            close_top(L);
        }
        return L.error;
    }
    // Fields past the end of an image cut short are not there; the last of
    // them drawing nothing is no fault of the tables.
    if (!L.shown && !image_cut(L)) {
        message_window(*L.level, L.table);
        pc::con_puts("list_obj error - did not find object entry\r\n(didone=0)\r\n");
        wait_key();
        win_off(*L.level);
        return list_nothing_drawn;
    }
    // A plain screen listing stays up until a key is pressed, and Esc is passed on as an abort.
    // Printing and editing do not wait.
    if (L.whole && ctx->edit_mode == 0 && ctx->print_depth == 0 && wait_key() == key_esc) {
        close_top(L);
        return list_abort;
    }
    // The editor goes on working in this window, so it and its level are left as they are.
    if (ctx->edit_mode == 1) return 0;
    close_top(L);
    return 0;
}

// The listing of one call, its fields from the type's rows.
int16_t run_listing(Listing& L) {
    list_context* ctx = L.ctx;
    ctx->current_object = L.data;
    // Rows below 1 mean that the tables have no layout for this type and variant.
    int16_t row = get_otbl(*L.level, L.type, L.variant, L.ohsidx, L.table);
    if (row < 1) return not_supported(L);
    L.td = &L.ohsidx[row];
    L.first_row = static_cast<int16_t>(td_first_row(L.td));
    L.field_count = td_field_count(L.td);
    ctx->first_field_row = L.first_row;
    ctx->field_count = L.field_count;
    char type_name[type_name_chars + 1];
    std::snprintf(type_name, sizeof type_name, "%s", L.STN + td_name(L.td));

    int16_t from = L.first_row, to = static_cast<int16_t>(L.first_row + L.field_count - 1);
    if (L.whole) {
        header(L, type_name);
    } else if (L.h <= L.field_count) {
        // Fields count from 1: with a first row of 40, h = 3 picks row 42.
        from = to = static_cast<int16_t>(L.first_row + L.h - 1);
    } else {
        to = static_cast<int16_t>(from - 1); // no such field: nothing is drawn
    }
    master_table_check(L);
    for (int16_t r = from; r <= to; r++) {
        // Esc is looked for between fields while printing; the break leads to finish, which closes
        // the window and sets the indent back.
        if (L.printing && esc_waiting()) {
            L.error = list_abort;
            break;
        }
        // Cleared for each row, so finish judges by the last field processed.
        L.shown = 0;
        int16_t how = list_field(L, r);
        if (how == stop_now) return L.result;
        if (how == end_listing) break;
    }
    return finish(L);
}

} // namespace

void lister_reset() {
    std::memset(&lister, 0, sizeof lister);
    // The hold_buffer lies inside the record just zeroed and must be set up again as an empty
    // object buffer.
    init_obj_buffer(hold_buffer());
}

mem_obj* hold_buffer() {
    return reinterpret_cast<mem_obj*>(lister.hold);
}

// Just the pointer and the size are kept, so the image must stay in place until another is given
// or null clears it. image_room takes its end from here.
void list_top_image(const uint8_t* data, int32_t size) {
    lister.top_image = data;
    lister.top_size = data ? size : 0;
}

int16_t layout_variant(const uint8_t* data) {
    int16_t type = data[0], id = data[1];
    // For these types the ID itself selects the layout.
    if (type >= 82 && type <= 85) return id;
    // A Master Table has a second layout for its channel view, chosen by the slot and not by the
    // image; otherwise an ID of 12 gives variant 2.
    if (type == type_master_table)
        return common('r', slot_mt_view, 0) == 1 ? mt_channel_variant : int16_t(id - 10);
    return 0;
}

int16_t list_obj(int16_t* level, int16_t device_id, uint8_t* data, const int16_t* entbl,
                 const char* STN, const int16_t* extbl, const type_desc* ohsidx, field_desc* OHS,
                 const param_rec* table, int16_t source, int16_t h, list_context* ctx,
                 const uint8_t* device_info, chain_link* memory_root) {
    // All fields start at zero, so no error, no reference and nothing shown is the state before
    // the first row.
    Listing L{};
    L.level = level;
    L.device_id = device_id;
    L.data = data;
    L.entbl = entbl;
    L.STN = STN;
    L.extbl = extbl;
    L.ohsidx = ohsidx;
    L.OHS = OHS;
    L.table = table;
    L.source = source;
    L.h = h;
    L.ctx = ctx;
    L.device_info = device_info;
    L.memory_root = memory_root;
    L.type = data[0];
    L.id = data[1];
    L.variant = layout_variant(data);
    L.whole = h == 0;
    L.storing = !L.whole && ctx->value != no_value;
    L.printing = L.whole && ctx->print_depth > 0 && ctx->print_file != nullptr;
    // Taken before the bounds below change, so that a nested record is measured against the image
    // around it.
    L.room = image_room(data);
    L.channel_param = -1;
    // A record listed nested finds the image of the listing around it.
    const uint8_t* outer_base = lister.image_base;
    const uint8_t* outer_end = lister.image_end;
    if (!within(data, outer_base, outer_end)) {
        lister.image_base = data;
        lister.image_end = data + L.room;
    }
    // run_listing returns from several places; setting the bounds back here covers all of them.
    int16_t r = run_listing(L);
    lister.image_base = outer_base;
    lister.image_end = outer_end;
    return r;
}
