// The structure tables: what the editor, the lister and the printer know of
// the instrument's objects. They are built from the three text files of one
// definition set (tavroNN.stn strings, .ext number lists, .ohs object types
// and their fields) and kept in the set's cache file tavroNN.raw, which
// ordinary loads read.
//
// In memory: STN the string pool (byte 0 empty, then every string with its
// zero), entbl and extbl word arrays (word 0 is 0), ohsidx rows of 11 bytes
// (row 0 a header holding the row count), OHS rows of 16 bytes (row 0 a
// header). Rows hold little-endian words whose bits the accessors below take
// apart, so the images are the same on every host and in the cache.
#pragma once
#include <cstdint>

struct param_rec;

constexpr int field_desc_size = 16;
constexpr int type_desc_size = 11;

// One OHS row.
struct field_desc {
    uint8_t b[field_desc_size];
};
// One ohsidx row.
struct type_desc {
    uint8_t b[type_desc_size];
};

// storage_type codes.
constexpr int16_t st_signed_byte = 0;
constexpr int16_t st_unsigned_byte = 1;
constexpr int16_t st_be_word = 2;
constexpr int16_t st_bit_field = 3;
// field_kind codes.
constexpr int16_t fk_number = 0;
constexpr int16_t fk_enumerated = 1;
constexpr int16_t fk_object_ref = 2;
constexpr int16_t fk_ref_with_table = 3;
// layout_class codes.
constexpr int16_t lc_single = 0;
constexpr int16_t lc_channels = 1;
constexpr int16_t lc_byte_list = 2;
constexpr int16_t lc_bins = 3;
constexpr int16_t lc_subrecord = 4;
constexpr int16_t lc_type84 = 5;

// Limits of the build: a table below 32768 bytes (the cache keeps its size
// in a signed 16-bit number), a string token of at most 99 characters.
constexpr int32_t table_limit = 32768;
constexpr int stn_token = 99;
// String tables that the .ohs build names: labels and type names, formats.
constexpr int16_t label_table = 1;
constexpr int16_t format_table = 2;

// get_struct modes.
constexpr int16_t gs_hand_ohs = 1;
constexpr int16_t gs_read_cache = 2;
constexpr int16_t gs_build = 3;
constexpr int16_t gs_force_model = 99;

// The loader's state: the five tables with their sizes, and the heap of the
// two that may lie in either. tblidx and entblidx live only during a build.
struct StructTables {
    int16_t tables_loaded;
    char* STN;
    uint16_t stn_bytes;
    bool stn_far;
    field_desc* OHS;
    uint16_t ohs_rows;
    bool ohs_far;
    int16_t* entbl;
    uint16_t entbl_words;
    int16_t* extbl;
    uint16_t extbl_words;
    type_desc* ohsidx;
    uint16_t ohsidx_rows;
    int16_t* tblidx;
    uint16_t tblidx_words;
    int16_t* entblidx;
    uint16_t entblidx_words;
};
extern StructTables struct_tables;

// Loads the tables (modes 2, 3, 99) and gives the STN pool, or null after a
// failure, which leaves no tables; mode 1 gives the OHS table (null when none
// is loaded) and changes nothing. entbl, extbl and ohsidx receive the other
// tables; they stay the loader's and are valid until the next load mode.
// device_info is the 8-byte identity record; modes 3 and 99 set its byte 6.
void* get_struct(int16_t mode, int16_t** entbl, int16_t** extbl, type_desc** ohsidx,
                 uint8_t* device_info);
// The first row 1..N of ohsidx for the type letter and layout variant, or -1
// after a bell in a pop-up at the given window level.
int16_t get_otbl(int16_t level, int16_t type, int16_t variant, const type_desc* ohsidx,
                 const param_rec* table);

// The definition set (1, 3, 4 or 5) of a setup version.
int16_t struct_set(int16_t version);
// "tavroNN.ext" for set NN and an extension.
void struct_file_name(char* out, int16_t set, const char* ext);
constexpr int struct_name_size = 13;

// Releases every table that is held; all references become empty.
void release_tables();
// True when the held tables refer only inside each other (string offsets in
// the pool, field rows in OHS, string tables in entbl).
bool tables_consistent();
// Forgets the tables without releasing them (tests, after the PC's reset).
void tables_reset();

// Little-endian words of a row.
inline uint16_t row_word(const uint8_t* b, int at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline void set_row_word(uint8_t* b, int at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Bits lo..lo+width-1 of the word at byte at, and their replacement.
inline uint16_t row_bits(const uint8_t* b, int at, int lo, int width) {
    return static_cast<uint16_t>((row_word(b, at) >> lo) & ((1u << width) - 1));
}
inline void set_row_bits(uint8_t* b, int at, int lo, int width, uint16_t v) {
    uint16_t mask = static_cast<uint16_t>(((1u << width) - 1) << lo);
    uint16_t w = row_word(b, at);
    set_row_word(b, at, static_cast<uint16_t>((w & ~mask) | ((v << lo) & mask)));
}
// A 13-bit two's-complement number.
inline int16_t sign13(uint16_t v) {
    return static_cast<int16_t>((v & 0x1000) ? static_cast<int>(v & 0x1FFF) - 0x2000 : v & 0x1FFF);
}

// field_desc fields.
inline int16_t fd_param(const field_desc* f) {
    return row_bits(f->b, 0, 0, 11);
}
inline int16_t fd_row(const field_desc* f) {
    return row_bits(f->b, 0, 11, 5);
}
inline int16_t fd_col(const field_desc* f) {
    return row_bits(f->b, 2, 0, 7);
}
inline int16_t fd_header_row(const field_desc* f) {
    return row_bits(f->b, 2, 7, 6);
}
inline int16_t fd_storage(const field_desc* f) {
    return row_bits(f->b, 2, 13, 3);
}
inline int16_t fd_top_bit(const field_desc* f) {
    return row_bits(f->b, 4, 0, 3);
}
inline int16_t fd_width(const field_desc* f) {
    return row_bits(f->b, 4, 3, 3);
}
inline int16_t fd_offset(const field_desc* f) {
    return row_bits(f->b, 4, 6, 10);
}
inline int16_t fd_layout(const field_desc* f) {
    return f->b[6] & 0x0F;
}
inline int16_t fd_stride(const field_desc* f) {
    return f->b[6] >> 4;
}
inline uint16_t fd_format(const field_desc* f) {
    return row_word(f->b, 8);
}
inline uint16_t fd_label(const field_desc* f) {
    return row_word(f->b, 10);
}
inline int16_t fd_kind(const field_desc* f) {
    return row_bits(f->b, 12, 0, 3);
}
inline uint16_t fd_kind_value(const field_desc* f) {
    return row_bits(f->b, 12, 3, 13);
}
inline uint16_t fd_kind_extra(const field_desc* f) {
    return row_word(f->b, 14);
}
// Kind 0's limits, kind 2's referenced type and sub-record id.
inline int16_t fd_minimum(const field_desc* f) {
    return sign13(fd_kind_value(f));
}
inline int16_t fd_maximum(const field_desc* f) {
    return sign13(fd_kind_extra(f));
}
inline int16_t fd_ref_type(const field_desc* f) {
    return f->b[14];
}
inline int16_t fd_ref_id(const field_desc* f) {
    return f->b[15];
}

// What the bins handler rewrites in place.
inline void fd_set_storage(field_desc* f, int16_t v) {
    set_row_bits(f->b, 2, 13, 3, v);
}
inline void fd_set_offset(field_desc* f, int16_t v) {
    set_row_bits(f->b, 4, 6, 10, v);
}
inline void fd_set_kind(field_desc* f, int16_t v) {
    set_row_bits(f->b, 12, 0, 3, v);
}
inline void fd_set_kind_value(field_desc* f, uint16_t v) {
    set_row_bits(f->b, 12, 3, 13, v);
}
inline void fd_set_kind_extra(field_desc* f, uint16_t v) {
    set_row_word(f->b, 14, v);
}

// type_desc fields.
inline int16_t td_type(const type_desc* t) {
    return t->b[0];
}
inline uint16_t td_first_row(const type_desc* t) {
    return row_word(t->b, 1);
}
inline int16_t td_field_count(const type_desc* t) {
    return t->b[3];
}
inline int16_t td_left(const type_desc* t) {
    return row_bits(t->b, 4, 0, 7);
}
inline int16_t td_top(const type_desc* t) {
    return row_bits(t->b, 4, 7, 5);
}
inline int16_t td_variant(const type_desc* t) {
    return row_bits(t->b, 4, 12, 4);
}
inline int16_t td_right(const type_desc* t) {
    return row_bits(t->b, 6, 0, 7);
}
inline int16_t td_bottom(const type_desc* t) {
    return row_bits(t->b, 6, 7, 5);
}
inline uint16_t td_name(const type_desc* t) {
    return row_word(t->b, 8);
}
inline int16_t td_name_offset(const type_desc* t) {
    return t->b[10];
}
// Row 0: the number of type rows that follow.
inline uint16_t td_count(const type_desc* ohsidx) {
    return row_word(ohsidx[0].b, 1);
}
