// The two layouts that a fixed field_desc row cannot describe, each with a
// handler of its own that the lister calls for one field at a time:
// bin_bank for bins grouped in banks (layout class 3), where each two-byte
// bin holds a reference to an object or a plain number, and obj_84 for the
// objects of type 84, whose pair fields lie in two lists of variable length
// (layout class 5).
#pragma once
#include <cstdint>

struct chain_link;
struct field_desc;
struct list_context;
struct param_rec;

// bin_bank's results: go on, the listing returns 0 at once, the listing ends
// with the error stored.
constexpr int16_t bins_go_on = 1;
constexpr int16_t bins_return = 0;
constexpr int16_t bins_failed = -87;
// obj_84's: go on, the listing returns 0 at once, the listing ends.
constexpr int16_t ob84_go_on = 1;
constexpr int16_t ob84_return = 0;
constexpr int16_t ob84_failed = -1;

// A bin: its first byte from '@' on is the type letter of a reference (the
// second byte the id), below it the two bytes are a big-endian number.
constexpr int16_t bin_ref_from = 64;
constexpr int16_t bin_number_max = 999;
constexpr int bin_size = 2;
// Ten bins to a bank; the print line of a bin is gathered in a cell of its
// digit, at most 11 characters and the zero.
constexpr int bin_digits = 10;
constexpr int bin_cell_size = 12;
// Layout variants of a type_desc (4 bits).
constexpr int layout_variants = 16;

// What survives a call: the last number seen in a bin, the bins' print
// cells, and the pair counts c1 and c2 of each layout variant of type 84.
struct BinsState {
    uint8_t bin_saved_number[bin_size];
    char bin_print_cells[bin_digits][bin_cell_size];
    int16_t pair_counts[layout_variants][2];
};
extern BinsState bins_state;
void bins_reset(); // as at program start (tests)

// One bin field. level is the caller's level variable (the next free window
// level, for the reference formatter's pop-up); h the field number in field
// mode, 0 in whole mode; row the field's OHS row and first_row the listing's
// first; field the row itself, which the value field of a bin rewrites to the
// bin's form; error and shown the caller's. bin_saved_number and
// bin_print_cells are normally bins_state's. Returns bins_go_on, bins_return
// or bins_failed.
int16_t bin_bank(int16_t* level, int16_t device_id, const int16_t* entbl, const char* STN,
                 const int16_t* extbl, const param_rec* table, int16_t h, list_context* ctx,
                 int16_t row, int16_t first_row, uint8_t* data, field_desc* field, char* text,
                 char* label, char* format, int16_t* error, int16_t* shown, const char* indent,
                 uint8_t* bin_saved_number, char (*bin_print_cells)[bin_cell_size],
                 chain_link* memory_root);

// One field of a type-84 object of the given layout variant (its id).
// Returns ob84_go_on, ob84_return or ob84_failed.
int16_t obj_84(const int16_t* entbl, const char* STN, const int16_t* extbl, const param_rec* table,
               int16_t h, list_context* ctx, int16_t row, uint8_t* data, const field_desc* field,
               char* text, char* label, char* format, int16_t* error, int16_t* shown,
               const char* indent, int16_t variant);
