// Field rows, string pools and object images built by hand for the codec and
// lookup tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <cstring>

#include "editor/tables.h"
#include "objects/objstore.h"
#include "shell/params.h"

namespace edtest {

// The parts of one field_desc row, as the build sets them.
struct Field {
    int storage = st_unsigned_byte;
    int top = 0, width = 0;
    int offset = 0;
    int layout = lc_single;
    int stride = 0;
    uint16_t format = 0, label = 0; // STN offsets
    int kind = fk_number;
    uint16_t kind_value = 0; // 13 bits
    uint16_t kind_extra = 0;
};

inline field_desc make_field(const Field& f) {
    field_desc d{};
    set_row_bits(d.b, 2, 13, 3, uint16_t(f.storage));
    set_row_bits(d.b, 4, 0, 3, uint16_t(f.top));
    set_row_bits(d.b, 4, 3, 3, uint16_t(f.width));
    set_row_bits(d.b, 4, 6, 10, uint16_t(f.offset));
    d.b[6] = uint8_t((f.layout & 0x0F) | (f.stride << 4));
    set_row_word(d.b, 8, f.format);
    set_row_word(d.b, 10, f.label);
    set_row_bits(d.b, 12, 0, 3, uint16_t(f.kind));
    set_row_bits(d.b, 12, 3, 13, f.kind_value);
    set_row_word(d.b, 14, f.kind_extra);
    return d;
}

// A kind-0 field between min and max.
inline field_desc number_field(int min, int max, uint16_t label, uint16_t format,
                               int layout = lc_single) {
    Field f;
    f.kind_value = uint16_t(min & 0x1FFF);
    f.kind_extra = uint16_t(max & 0x1FFF);
    f.label = label;
    f.format = format;
    f.layout = layout;
    return make_field(f);
}

// A kind-2 field referring to type letter t.
inline field_desc reference_field(int t, uint16_t label, uint16_t format) {
    Field f;
    f.kind = fk_object_ref;
    f.kind_extra = uint16_t(t);
    f.label = label;
    f.format = format;
    return make_field(f);
}

// A string pool: byte 0 empty, then each string added with its zero.
struct Pool {
    std::string bytes = std::string(1, '\0');
    uint16_t add(const std::string& s) {
        uint16_t at = uint16_t(bytes.size());
        bytes += s;
        bytes += '\0';
        return at;
    }
    const char* STN() const { return bytes.data(); }
};

// Object images: type, id, big-endian length, then the body.
using Bytes = std::vector<uint8_t>;

inline void put_word(Bytes& d, size_t at, unsigned v) {
    d[at] = uint8_t(v >> 8);
    d[at + 1] = uint8_t(v);
}

// A record with its zero-terminated name at name_at, its length made even.
inline void add_named(Bytes& d, uint8_t letter, uint8_t id, size_t name_at,
                      const std::string& name) {
    size_t at = d.size();
    size_t n = name.size() + 1;
    d.resize(at + name_at + n + (n & 1), 0);
    d[at] = letter;
    d[at + 1] = id;
    for (size_t i = 0; i < name.size(); i++)
        d[at + name_at + i] = uint8_t(name[i]);
}

inline void add_fixed(Bytes& d, uint8_t letter, uint8_t id, size_t size) {
    size_t at = d.size();
    d.resize(at + size, 0);
    d[at] = letter;
    d[at + 1] = id;
}

// The program's length word set from its records.
inline void seal(Bytes& d) {
    put_word(d, 2, unsigned(d.size()));
}

// Appends to the memory list at *root an object of size bytes, its image led
// by type, id and length and zero after; passes through the object_buffer.
// 0, or the store's error.
inline int16_t add_memory_object(chain_link** root, int type, int id, int size, const char* name) {
    mem_obj* b = object_buffer;
    init_obj_buffer(b);
    uint8_t* d = mem_obj_data(b);
    std::memset(d, 0, size_t(size));
    d[0] = uint8_t(type);
    d[1] = uint8_t(id);
    d[2] = uint8_t(size >> 8);
    d[3] = uint8_t(size);
    b->dir.type = int16_t(type);
    b->dir.id = int16_t(id);
    b->dir.size = size;
    b->dir.zone = uint32_t(ram_marker);
    std::memset(b->dir.name, 0, sizeof b->dir.name);
    std::memcpy(b->dir.name, name, std::min(std::strlen(name), sizeof b->dir.name));
    b->dir.term = 0;
    b->dir.mark = '-';
    int16_t err = 0;
    *root = add_mem_obj(*root, b, *root ? 1 : 0, &err);
    return err;
}

} // namespace edtest
