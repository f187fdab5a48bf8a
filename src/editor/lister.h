// The object lister: an object image turned into its screen form and, while
// a print run is open, its print form, field by field through the structure
// tables. The editor lists an object whole once and then one field at a
// time, which is also where a new value is stored; All Objects listings
// nest the objects that fields refer to.
#pragma once
#include <cstdint>

#include "objects/objstore.h"

struct field_desc;
struct list_context;
struct param_rec;
struct type_desc;

// list_obj's results besides 0 and the codes it passes on.
constexpr int16_t list_not_supported = -1234; // the type is not in the tables
constexpr int16_t list_abort = -27;           // Esc
constexpr int16_t list_out_of_range = -1;     // a byte-list entry, or a refused value
constexpr int16_t list_print_range = -289;    // a byte-list entry while printing
constexpr int16_t list_walk_error = 5500;     // the walk over a program's records
constexpr int16_t list_walk_empty = 5520;     // a record of size 0 in that walk
constexpr int16_t list_nothing_drawn = -919;  // the last field drew nothing
constexpr int16_t list_nested_failed = 2000;  // added to a nested listing's failure

// Objects read for an All Objects listing go through one buffer of this size.
constexpr int16_t hold_buffer_size = 2000;
constexpr int16_t print_indent_max = 20;

struct ListerState {
    // The hold_buffer, in mem_obj layout.
    alignas(mem_obj) uint8_t hold[sizeof(mem_obj) + hold_buffer_size - mem_obj_head];
    int16_t hold_count; // reads into the hold_buffer under way
    // The top object's image as its owner knows it, so that no field is read
    // past it when its length word says more.
    const uint8_t* top_image;
    int32_t top_size;
    // The image of the listing under way, for the records listed inside it.
    const uint8_t* image_base;
    const uint8_t* image_end;
};
extern ListerState lister;
void lister_reset(); // nothing held (tests)

mem_obj* hold_buffer();
// The front end names the bytes that the top object's image holds.
void list_top_image(const uint8_t* data, int32_t size);

// level: the caller's window level variable, raised while the object window
// is open. h: the field number, 0 for the whole object. source 1 an
// instrument object, 0 a memory object.
int16_t list_obj(int16_t* level, int16_t device_id, uint8_t* data, const int16_t* entbl,
                 const char* STN, const int16_t* extbl, const type_desc* ohsidx, field_desc* OHS,
                 const param_rec* table, int16_t source, int16_t h, list_context* ctx,
                 const uint8_t* device_info, chain_link* memory_root);

// The layout variant the tables know the object by.
int16_t layout_variant(const uint8_t* data);
