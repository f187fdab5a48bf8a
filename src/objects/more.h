// MORE: the operations on a list that are not copies. Rename and renumber the
// first selected object, delete it or every selected one, print the list,
// and, for the memory list, delete everything, or, for the device list, make
// a RAM copy of a ROM object.
#pragma once
#include <cstdint>

struct chain_link;
struct mem_obj;
struct param_rec;

// The buffer of a rename, a renumber or a RAM copy; instrument reads into it
// are given the smaller size.
constexpr int16_t more_buffer_size = 32016;
constexpr int16_t more_read_size = 32000;
// A changed object must still pass through the object_buffer.
constexpr int32_t changed_size_limit = 32000;
// The object-type rows of the main table, the first of them included.
constexpr int16_t type_row_count = 26;

struct MoreState {
    mem_obj* more_buffer; // only while MORE runs
};
extern MoreState more_state;

// device_id < 0: the memory list. Returns -1 when an operation failed after
// it had started, else 0; the root is stored through the pointer. rescue_root
// is where a renumbered instrument object goes when its new id could not be
// written: the memory list's root, which main lends MORE (null: nowhere).
int16_t mod_menu(chain_link** root, int16_t* device_id, int16_t host_id, param_rec* table,
                 const uint8_t* device_info, int32_t Ramzone, chain_link** rescue_root);

// Gives the object in the buffer the new id and name (the name only where the
// type's row has a name offset inside the object) and its new length. The
// new size; minus it when the type has no usable name offset; -1 a Master
// Table of the device list; -2 the type rows have no end; -3 the renamed
// object would be too large.
int16_t change_id_name(mem_obj* buffer, int16_t id, const char* name, int16_t size,
                       const param_rec* type_rows, int16_t device_id);

// "Www Mmm dd hh:mm:ss yyyy" of the PC's clock (24 characters and a 0).
void list_date(char* out);

void more_reset(); // tests
