// The records that hold instrument objects on the PC side, and the store
// operations on them. Two lists live for the whole run, both rooted in main:
// the memory object list (oms), whose entries carry their data, and the device
// directory (dev_dir), whose entries only describe objects in the instrument.
// Single objects travel through the object_buffer, laid out like one memory
// object.
#pragma once
#include <cstdint>
#include "shell/chain.h"

// obj_data, the instrument's image, big-endian: byte 0 the type letter (65 to
// 95), byte 1 the id, bytes 2-3 the total length (these four bytes included),
// then the body, with the name at the offset of the type's row.
constexpr int obj_data_head = 4;
constexpr uint8_t type_master_table = 66; // 'B'

constexpr int obj_name_size = 16;

// The mark byte: bits 0-5 the mark character, bit 6 cleared whenever bit 7
// changes, bit 7 the entry is selected.
constexpr uint8_t mark_selected = 0x80;
constexpr uint8_t mark_changed = 0x40;
constexpr uint8_t mark_char_mask = 63;
constexpr uint8_t mark_read = ' ';  // read from the instrument
constexpr uint8_t mark_ram = '*';   // in the instrument's RAM
constexpr uint8_t mark_other = '>'; // in another zone of the instrument
constexpr uint8_t mark_tav = '-';   // written to or read from a .TAV file
constexpr uint8_t mark_mom = '#';   // read from a .MOM or .KOF file

// The directory entry of one object. Its numbers are host numbers; on disk
// (the object_header of .TAV files) they are written field by field.
struct obj_dir {
    int16_t type;
    int16_t id;
    int32_t size; // the store uses its low 16 bits
    uint32_t zone;
    char name[obj_name_size];
    char term; // always 0
    uint8_t mark;
    uint8_t* data; // the obj_data; null in dev_dir entries
};

// A memory object: link, entry and data in one block, so that freeing the
// block frees all three. The data follows the record.
struct mem_obj {
    chain_link link; // data: &dir
    obj_dir dir;     // data: mem_obj_data(this)
};

// The fit rule counts the 46 bytes that link and entry take in the
// instrument's own layout: an object fits a buffer of n bytes when its size
// plus 46 is less than n.
constexpr int32_t mem_obj_head = 46;
constexpr int16_t object_buffer_size = 32000;

inline uint8_t* mem_obj_data(mem_obj* m) {
    return reinterpret_cast<uint8_t*>(m + 1);
}
inline const uint8_t* mem_obj_data(const mem_obj* m) {
    return reinterpret_cast<const uint8_t*>(m + 1);
}
inline mem_obj* mem_obj_of(chain_link* link) {
    return reinterpret_cast<mem_obj*>(link);
}
inline obj_dir* entry_of(chain_link* link) {
    return static_cast<obj_dir*>(link->data);
}
// The store reads only the low 16 bits of an entry's size.
inline int32_t obj_len(const obj_dir* e) {
    return uint16_t(e->size);
}
inline bool obj_fits(int32_t size, int32_t bufsize) {
    return size + mem_obj_head < bufsize;
}

// Buffers of mem_obj layout: bufsize counts as the instrument's layout does,
// so the data area holds bufsize - 46 bytes.
uint32_t obj_buffer_bytes(int32_t bufsize);
void init_obj_buffer(mem_obj* b);
mem_obj* alloc_obj_buffer(int32_t bufsize); // log_malloc; null when memory is short
void free_obj_buffer(mem_obj* b);

// The object_buffer that main holds for the whole run: 32000 bytes from the
// plain far heap, all '*', with the header of the empty object "no name".
extern mem_obj* object_buffer;
mem_obj* open_object_buffer();
void close_object_buffer();

// A device entry whose object the instrument now holds in RAM, where every
// write goes: it shows '*' and the RAM zone, and keeps its selection.
void mark_in_ram(obj_dir* e);

// Store operations. Roots are the first link of a list (null when empty); the
// caller stores the returned root after every call, failed calls included,
// and passes append 1 exactly when the root is not null.
chain_link* add_mem_obj(chain_link* root, const mem_obj* source, int16_t append, int16_t* err);
void dechain_oms(chain_link* root);
chain_link* add_dev_obj(chain_link* root, const mem_obj* source, int16_t append, int16_t* device_id,
                        int16_t host_id, int16_t* err, const uint8_t* device_info);
int16_t get_dev_obj(const obj_dir* entry, mem_obj* buffer, int16_t device_id, int16_t host_id,
                    int16_t bufsize, const uint8_t* device_info);
int16_t get_mem_obj(const obj_dir* entry, mem_obj* buffer, int16_t bufsize);

void objstore_reset(); // forgets the object_buffer (tests; the PC's reset frees it)
