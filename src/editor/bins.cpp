// Bins and banks, and the pair lists of type-84 objects: the two layouts
// whose fields move with what the object holds.
#include "editor/bins.h"

#include <cstdio>
#include <cstring>

#include "editor/codec.h"
#include "editor/image.h"
#include "editor/list_context.h"
#include "editor/tables.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/words.h"

BinsState bins_state;

namespace {

constexpr int16_t out_of_range = -1;
constexpr int16_t not_valid = -111;

// The bin table starts at the word at byte 8, plus 8.
constexpr int bin_table_at = 8;
constexpr int16_t bin_table_base = 8;
constexpr int bin_value_width = 22; // a value field's text on the screen
constexpr int16_t offset_max = 1023;
constexpr uint16_t kind_extra_high = 0xE000; // the bits above the 13 of a maximum

// Selector values 1 to 6 name these type letters; 0 is a number.
constexpr uint8_t bin_types[] = {0, 95, 77, 78, 75, 91, 92};
constexpr int16_t bin_selectors = 7;

// Type-84 fields (numbered from 1): the counts, the first pair field, the
// repeat pairs, the largest extra offset a field can take.
constexpr int16_t first_pair_field = 3;
constexpr int16_t list1_repeat = 17;
constexpr int16_t list1_repeat_level = 18;
constexpr int16_t list2_repeat = 33;
constexpr int16_t no_repeat = 8; // field 17 shows a repeat of 0 with no flag as 8
constexpr int16_t repeat_label_size = 9;
constexpr int16_t extra_max = 127;

// The n bytes from at lie inside the image: before its length word's end
// and within the bytes held for it.
bool inside(const uint8_t* data, int32_t at, int32_t n) {
    return at >= 0 && at + n <= image_room(data);
}

bool printing(const list_context* ctx) {
    return ctx->print_depth > 0 && ctx->print_file;
}

// ---- bins ----

bool is_selector(const field_desc* f) {
    return fd_kind(f) == fk_enumerated;
}
bool reference_form(const field_desc* f) {
    return !is_selector(f) && fd_kind(f) == fk_object_ref;
}

// The bin's first byte, relative to the bin table.
int16_t bin_first(const field_desc* f) {
    return static_cast<int16_t>(reference_form(f) ? fd_offset(f) - 1 : fd_offset(f));
}

int16_t bin_digit(const field_desc* f) {
    return static_cast<int16_t>(bin_first(f) / 2 % bin_digits);
}

// The row follows a bin holding a reference: its id at the bin's second byte.
void to_reference_form(field_desc* f, int16_t first) {
    fd_set_storage(f, st_unsigned_byte);
    fd_set_kind(f, fk_object_ref);
    fd_set_kind_value(f, 0);
    fd_set_kind_extra(f, fd_kind_extra(f) & kind_extra_high);
    fd_set_offset(f, static_cast<int16_t>(first + 1));
}

void set_reference_type(field_desc* f, uint8_t type) {
    fd_set_kind_extra(f, static_cast<uint16_t>((fd_kind_extra(f) & 0xFF00) | type));
}

// The row follows a bin holding a number: a word from 0 to 999.
void to_number_form(field_desc* f, int16_t first) {
    fd_set_storage(f, st_be_word);
    fd_set_kind(f, fk_number);
    fd_set_kind_value(f, 0);
    fd_set_kind_extra(f,
                      static_cast<uint16_t>((fd_kind_extra(f) & kind_extra_high) | bin_number_max));
    fd_set_offset(f, first);
}

// A value that the selector cannot store (neither 0 to 6 nor a type letter)
// would turn the bin into a number of its own making; it is refused.
int16_t store_selector(int16_t value, const field_desc* f, uint8_t* data, int8_t e,
                       const uint8_t* saved) {
    if (value == 0) {
        uint8_t* bin = data + e + fd_offset(f);
        bin[0] = saved[0];
        bin[1] = saved[1];
        value = static_cast<int8_t>(saved[0]);
    } else if (value > 0 && value < bin_selectors) {
        value = bin_types[value];
    } else if (value < bin_ref_from || value > 0xFF) {
        return out_of_range;
    }
    put_value(value, f, data, e);
    return 0;
}

// A number outside 0 to 999 is refused before it is stored: a word from
// 16384 on, or below 0, would make the bin a reference.
int16_t store_bin_value(int16_t value, const field_desc* f, uint8_t* data, int8_t e) {
    if (!reference_form(f) && (value < 0 || value > bin_number_max)) return out_of_range;
    put_value(value, f, data, e);
    return 0;
}

// The selector's value from the bin's first byte: 0 for a number (whose two
// bytes are kept), the table's index for its type letters, else the letter.
int16_t selector_value(int16_t value, const uint8_t* bin, uint8_t* saved) {
    if (value < bin_ref_from) {
        saved[0] = bin[0];
        saved[1] = bin[1];
        return 0;
    }
    for (int16_t s = 1; s < bin_selectors; s++)
        if (bin_types[s] == value) return s;
    return value;
}

// The label and value text of one bin field; a negative formatter result.
int16_t format_bin(int16_t value, const field_desc* field, char* label, char* text,
                   const char* format, int16_t level, int16_t device_id, const int16_t* entbl,
                   const char* STN, const int16_t* extbl, const param_rec* table,
                   const list_context* ctx, chain_link* memory_root) {
    if (is_selector(field)) return psub_01_00(field, label, text, format, value, entbl, STN, extbl);
    if (reference_form(field)) {
        int16_t ref_type = 0, ref_id = 0;
        return psub_02_00(field, label, text, format, value, level, device_id, entbl, STN, extbl,
                          table, &ref_type, &ref_id, ctx, memory_root);
    }
    label[0] = '\0';
    std::snprintf(text, field_text_size, "%3d", value);
    return value < fd_minimum(field) || value > fd_maximum(field) ? out_of_range : 0;
}

// The print line of a bin: the selector fills its digit's cell, the value
// field writes the line, and the tenth bin of a bank an empty line after it.
void print_bin(const field_desc* field, const char* label, const char* text, int16_t d,
               const char* indent, char (*cells)[bin_cell_size], const list_context* ctx) {
    if (is_selector(field)) {
        std::snprintf(cells[d], bin_cell_size, "%s%s", label, text);
        return;
    }
    pc::dos_fprintf(ctx->print_file, "%s", indent);
    print_text(ctx->print_file, cells[d]);
    pc::dos_fputs("  ", ctx->print_file);
    print_text(ctx->print_file, text);
    pc::dos_fputs("\n", ctx->print_file);
    if (d == bin_digits - 1) pc::dos_fputs("\n", ctx->print_file);
}

void pad_text(char* text, size_t width) {
    size_t n = std::strlen(text);
    while (n < width && n + 1 < field_text_size)
        text[n++] = ' ';
    text[n] = '\0';
}

// ---- type-84 objects ----

// The pair index of field i + 1 for the counts c1 and c2, and whether the
// field is shown and is a repeat field.
struct PairField {
    int16_t p;
    bool shown;
    bool repeat;
};

PairField pair_field(int16_t i, int16_t c1, int16_t c2) {
    if (i >= 2 && i <= 15) {
        int16_t p = static_cast<int16_t>(i / 2 - 1);
        return {p, p + 2 <= c1, false};
    }
    if (i == 16 || i == 17) return {static_cast<int16_t>(c1 - 1), true, true};
    if (i >= 18 && i <= 31) {
        int16_t p = static_cast<int16_t>(i / 2 + c1 - 9);
        return {p, p + 2 <= c1 + c2, false};
    }
    if (i == 32 || i == 33) return {static_cast<int16_t>(c1 + c2 - 1), true, true};
    return {0, false, false};
}

// A pair must lie in the lists and inside the record: a repeat pair of an
// empty list (p below 0) would lie on the counts, and counts that the record
// cannot hold would reach past it. A repeat field also reads the byte before
// its own, the first byte of a pair the byte after.
bool pair_inside(const uint8_t* data, const field_desc* field, int16_t i, const PairField& pf) {
    int32_t x = 2 * pf.p;
    if (pf.p < 0 || x > extra_max) return false;
    int32_t lo = fd_offset(field) + x - (pf.repeat ? 1 : 0);
    int32_t hi = fd_offset(field) + x + (i % 2 == 0 ? 1 : 0);
    return inside(data, lo, hi - lo + 1);
}

// The values a store refuses: 0 but in the repeat fields and field 3, 8 in field 33,
// and a level of list 1's repeat pair whose zero-ness would change while the
// repeat byte before it is 0.
bool refused_84(int16_t field_no, bool repeat, int16_t value, const uint8_t* at) {
    if (value == 0 && !repeat && field_no != first_pair_field) return true;
    if (value == no_repeat && field_no == list2_repeat) return true;
    return field_no == list1_repeat_level && at[-1] == 0 && (at[0] != 0) != (value != 0);
}

void store_84(int16_t field_no, int16_t value, const field_desc* field, uint8_t* data, int16_t x,
              list_context* ctx) {
    uint8_t* at = data + x + fd_offset(field);
    if (field_no == list1_repeat || field_no == list2_repeat) {
        at[1] = value == 0 ? 1 : 0;
        if (value == no_repeat) value = 0;
        ctx->length = 2;
    }
    if (field_no > 2) put_value(value, field, data, static_cast<int8_t>(x));
}

} // namespace

void bins_reset() {
    std::memset(&bins_state, 0, sizeof bins_state);
}

int16_t bin_bank(int16_t* level, int16_t device_id, const int16_t* entbl, const char* STN,
                 const int16_t* extbl, const param_rec* table, int16_t h, list_context* ctx,
                 int16_t row, int16_t first_row, uint8_t* data, field_desc* field, char* text,
                 char* label, char* format, int16_t* error, int16_t* shown, const char* indent,
                 uint8_t* bin_saved_number, char (*bin_print_cells)[bin_cell_size],
                 chain_link* memory_root) {
    if (h == 0 && row == first_row) ptsub02();
    int16_t first = bin_first(field);
    // A bin map whose table lies outside the object shows nothing of it.
    if (!inside(data, bin_table_at, 2) || first < 0 || first + 1 > offset_max) {
        ctx->field_shown = 0;
        if (h > 0) *shown = 1;
        return bins_go_on;
    }
    int8_t e = static_cast<int8_t>(get_be16(data + bin_table_at) + bin_table_base);
    if (!inside(data, e + first, bin_size)) {
        ctx->field_shown = 0;
        if (h > 0) *shown = 1;
        return bins_go_on;
    }
    const uint8_t* bin = data + e + first;
    bool storing = h > 0 && ctx->value != no_value;
    int16_t err = 0;
    if (storing) {
        err = is_selector(field) ? store_selector(ctx->value, field, data, e, bin_saved_number)
                                 : store_bin_value(ctx->value, field, data, e);
        ctx->extra_offset = e;
    }
    if (!is_selector(field) && !reference_form(field)) to_reference_form(field, first);
    int16_t value = 0;
    get_value(&value, field, label, format, STN, data, e);
    if (is_selector(field)) {
        value = selector_value(value, bin, bin_saved_number);
    } else if (bin[0] >= bin_ref_from) {
        set_reference_type(field, bin[0]);
    } else {
        to_number_form(field, first);
        value = get_be16(bin);
    }
    pc::con_gotoxy(fd_col(field), fd_row(field));
    int16_t r = format_bin(value, field, label, text, format, *level, device_id, entbl, STN, extbl,
                           table, ctx, memory_root);
    if (r < 0 && err == 0) err = r;
    *shown = 1;
    if (storing && err == out_of_range) {
        *error = err;
        return bins_failed;
    }
    if (storing && err == not_valid) {
        ctx->field_shown = 0;
        return bins_return;
    }
    ctx->value = value;
    int16_t d = bin_digit(field);
    if (is_selector(field)) {
        label[1] = static_cast<char>('0' + d);
        label[2] = ' ';
        label[3] = '\0';
    }
    if (printing(ctx)) print_bin(field, label, text, d, indent, bin_print_cells, ctx);
    if (is_selector(field))
        pc::con_printf("%c", '0' + d);
    else
        pad_text(text, bin_value_width);
    disp_sub(h, ctx, text, table);
    if (h == 0 && (err == out_of_range || err == not_valid)) err = 0;
    if (err == 0) return bins_go_on;
    *error = err;
    return bins_failed;
}

int16_t obj_84(const int16_t* entbl, const char* STN, const int16_t* extbl, const param_rec* table,
               int16_t h, list_context* ctx, int16_t row, uint8_t* data, const field_desc* field,
               char* text, char* label, char* format, int16_t* error, int16_t* shown,
               const char* indent, int16_t variant) {
    ctx->field_shown = 0;
    int16_t i = static_cast<int16_t>(row - ctx->first_field_row);
    int16_t none[2] = {0, 0};
    int16_t* counts =
        variant >= 0 && variant < layout_variants ? bins_state.pair_counts[variant] : none;
    PairField pf{0, false, false};
    if (i == 0 || i == 1) {
        if (h == 0) {
            pf.shown = inside(data, fd_offset(field), 1);
            counts[i] = pf.shown ? static_cast<int8_t>(data[fd_offset(field)]) : 0;
        }
    } else {
        pf = pair_field(i, counts[0], counts[1]);
        pf.shown = pf.shown && pair_inside(data, field, i, pf);
    }
    if (!pf.shown) {
        if (h > 0) *shown = 1;
        return ob84_go_on;
    }
    ctx->field_shown = 1;
    int16_t field_no = static_cast<int16_t>(i + 1);
    int16_t x = static_cast<int16_t>(2 * pf.p);
    const uint8_t* at = data + x + fd_offset(field);
    bool storing = h > 0 && ctx->value != no_value;
    if (storing) {
        ctx->byte_offset = fd_offset(field);
        ctx->length = 1;
        ctx->extra_offset = x;
        if (refused_84(field_no, pf.repeat, ctx->value, at)) {
            ctx->field_shown = 0;
            return ob84_return;
        }
        store_84(field_no, ctx->value, field, data, x, ctx);
    }
    int16_t value = 0;
    get_value(&value, field, label, format, STN, data, static_cast<int8_t>(x));
    int16_t kind = fd_kind(field);
    if (kind == fk_number) {
        int16_t r = psub_00_00(field, label, text, format, value);
        if (r < 0 && !(h == 0 && r == out_of_range)) {
            *error = r;
            return ob84_failed;
        }
    } else if (kind == fk_enumerated) {
        if (field_no == list1_repeat && value == 0 && at[1] == 0) value = no_repeat;
        int16_t r = psub_01_00(field, label, text, format, value, entbl, STN, extbl);
        if (r == not_valid && storing) {
            ctx->field_shown = 0;
            return ob84_return;
        }
        if (r < 0 && !(h == 0 && (r == not_valid || r == out_of_range))) {
            *error = r;
            return ob84_failed;
        }
    } else {
        std::snprintf(text, field_text_size, "%3d", value);
    }
    int16_t param = fd_param(field);
    if ((field_no == list1_repeat || field_no == list2_repeat) && at[-1] != 0) {
        param = static_cast<int16_t>(param + 2);
        if (std::strlen(label) > size_t(repeat_label_size)) label[repeat_label_size] = '\0';
        if (value == 0)
            std::strcpy(text, " Rep Inf");
        else
            std::snprintf(text, field_text_size, "%s%3d", " Rep ", value);
    }
    *shown = 1;
    ctx->value = value;
    if (printing(ctx)) {
        pc::dos_fprintf(ctx->print_file, "%s%04d ", indent, param);
        print_text(ctx->print_file, label);
        pc::dos_fputs(" ", ctx->print_file);
        print_text(ctx->print_file, text);
        pc::dos_fputs("\n", ctx->print_file);
    }
    pc::con_gotoxy(fd_col(field), fd_row(field));
    pc::con_printf("%04d %s ", param, label);
    disp_sub(h, ctx, text, table);
    return ob84_go_on;
}
