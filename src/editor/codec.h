// The field codec and the field formatters: the only way the editor, the
// lister and the bins and type-84 handlers read and change an object's
// fields. A field is one field_desc row of OHS; its storage_type says how the
// value is stored, its field_kind how it is shown, its layout_class how it is
// laid out (the codes are in editor/tables.h).
#pragma once
#include <cstdint>

#include "editor/tables.h"

struct chain_link;
struct list_context;
struct param_rec;

// What get_value copies of a label or a display format: at most 19
// characters and the zero (a longer string is cut there).
constexpr int field_string_size = 20;
// The caller's label and value text buffers hold this much. The value text
// is cleared to field_string_size zero bytes before it is formatted; the
// label gains blanks, and for a program-list reference its ",chNN".
constexpr int field_text_size = 40;

// The label and value text of a reference together (24 with a bell in the name).
constexpr int ref_line_width = 23;
// The label and value text of a number or an enumerated value together.
constexpr int value_line_width = 17;

// The last name psub_02_00 found, kept for the whole run.
constexpr int ref_name_size = 25;
struct RefNameCache {
    int16_t type; // 0 at start
    int16_t id;   // -1 at start
    char name[ref_name_size];
};
extern RefNameCache ref_name_cache;
void codec_reset(); // the cache as at start (tests)

// The field's address: data + extra + the field's byte offset.
// get_value: out receives the value by the storage type (not written for
// types 4 to 7); label and format receive the field's label and display format
// from STN (either may be null). Returns 0.
int16_t get_value(int16_t* out, const field_desc* fd, char* label, char* format, const char* STN,
                  const uint8_t* data, int8_t extra);
// Stores value by the storage type; types 4 to 7 change nothing. Returns 0.
int16_t put_value(int16_t value, const field_desc* fd, uint8_t* data, int8_t extra);
// The width bits ending at bit top (width 0 to 7; a width above top + 1
// stops at bit 0).
int16_t get_bits(uint8_t byte, int16_t top, int16_t width);
// Replaces those bits by the low width bits of value. Returns 0.
int16_t put_bits(uint8_t* p, int16_t top, int16_t width, int16_t value);

// Kind 0, a number: 0, or -1 out of range ("Out of Range\a").
int16_t psub_00_00(const field_desc* fd, char* label, char* text, const char* format,
                   int16_t value);
// Kind 1, an enumerated value: 0, -1 out of range, -111 a string beginning
// with '?' ("Not Valid-->"). extbl is not used.
int16_t psub_01_00(const field_desc* fd, char* label, char* text, const char* format, int16_t value,
                   const int16_t* entbl, const char* STN, const int16_t* extbl);
// Kind 2, a reference to another object, named from the instrument's
// directory (device_id -1: from the memory list at memory_root). ref_type and
// ref_id receive the referenced type letter and id. level is the caller's
// next free window level. Presses N and Y on the instrument's front panel.
// 0, or -1 when the directory request failed ("Abort/Error?\a").
int16_t psub_02_00(const field_desc* fd, char* label, char* text, const char* format, int16_t value,
                   int16_t level, int16_t device_id, const int16_t* entbl, const char* STN,
                   const int16_t* extbl, const param_rec* table, int16_t* ref_type, int16_t* ref_id,
                   const list_context* ctx, chain_link* memory_root);

// The zone captions of a type 92 object.
void ptsub01();
// The bank and bin captions of the bins and banks.
void ptsub02();
// The zone word of a type 92 field into the print stream of ctx.
void ptsub03(const field_desc* fd, const list_context* ctx);
// Shows text at the cursor and leaves the cursor there: in the selected
// colour while ctx highlights and h (the field number) is not 0. Returns 0.
int16_t disp_sub(int16_t h, const list_context* ctx, const char* text, const param_rec* table);
