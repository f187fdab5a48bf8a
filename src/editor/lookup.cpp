// Object and sub-record lookup for the reference fields and the editor's
// descent into the objects they name.
#include "editor/lookup.h"

#include <cstring>

#include "device/objread.h"
#include "device/xfer.h"
#include "editor/image.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/chain.h"
#include "shell/keys.h"
#include "shell/params.h"
#include "shell/window.h"
#include "shell/words.h"

LookupState lookup_state;

namespace {

constexpr int16_t type_layer = 81; // 'Q'
constexpr int16_t type_env = 84;   // 'T'
constexpr int program_name_at = 16;
constexpr int layer_name_at = 32;
constexpr int fixed_record_size = 8;
constexpr int efx_record_size = 16;
constexpr int length_at = 2;

void open_popup(int16_t level, const param_rec* table) {
    win_on(level, 30, 20, 80, 25, static_cast<int16_t>(table[par_popup_back].value),
           static_cast<int16_t>(table[par_popup_text].value));
}

// get_n_oh's window: opened at *level, which then stands one higher.
void open_lookup(int16_t* level, const param_rec* table) {
    open_popup(*level, table);
    ++*level;
}
void close_lookup(int16_t* level) {
    --*level;
    win_off(*level);
}

// The record's name at `at`: its length with the zero, made even.
int16_t named_size(const uint8_t* record, int at, int32_t room) {
    size_t max = room > at ? size_t(room - at) : 0;
    size_t n = strnlen(reinterpret_cast<const char*>(record + at), max);
    return static_cast<int16_t>(at + ((n + 2) & ~size_t(1)));
}

// The record's own length word; a record too short to hold it reaches the
// end of the image.
int16_t word_size(const uint8_t* record, int32_t room) {
    if (room < length_at + 2) return static_cast<int16_t>(room);
    return get_be16(record + length_at);
}

} // namespace

bool record_size(const uint8_t* record, int32_t room, int16_t* size) {
    switch (record[0]) {
    case type_master_table:
    case type_env:
        *size = word_size(record, room);
        return true;
    case 80: // 'P'
        *size = named_size(record, program_name_at, room);
        return true;
    case type_layer:
        *size = named_size(record, layer_name_at, room);
        return true;
    case 82: // 'R' ASR
    case 83: // 'S' LFO
    case 86: // 'V' INV/NEG
    case 87: // 'W' MXR
        *size = fixed_record_size;
        return true;
    case 85: // 'U' EFX
        *size = efx_record_size;
        return true;
    default:
        *size = 0;
        return false;
    }
}

namespace {

const uint8_t* object_end(const uint8_t* data, int32_t held) {
    return data + image_size(data, held);
}

uint8_t* keep_fetch(mem_obj* buffer, uint8_t* data, const uint8_t* end) {
    LookupState& s = lookup_state;
    s.fetches[s.fetch_count++] = RefFetch{buffer, int16_t(buffer ? 1 : 0), data, end};
    return data;
}

void release_latest() {
    LookupState& s = lookup_state;
    if (s.fetch_count == 0) return;
    RefFetch& f = s.fetches[--s.fetch_count];
    if (f.ref_object_buffer && f.held) free_obj_buffer(f.ref_object_buffer);
    f = RefFetch{};
}

uint8_t* stop(int16_t* level, const char* what, int16_t type, int16_t id) {
    pc::con_printf(what, type, id);
    pc::con_puts("Any key!\r\n");
    wait_key();
    close_lookup(level);
    return nullptr;
}

uint8_t* find_subrecord(int16_t* level, int16_t type, int16_t id, const param_rec* table,
                        uint8_t* data) {
    open_lookup(level, table);
    int32_t room = image_room(data);
    const uint8_t* end = data + room;
    if (room > subrecord_walk_limit) room = subrecord_walk_limit;
    int32_t offset = 0;
    while (offset < room) {
        int16_t size;
        search80(*level, data + offset, table, &size, room - offset);
        // A length word of 0 or past 32767 would walk on the spot or back.
        if (size <= 0) {
            wait_key();
            break;
        }
        offset += size;
        if (offset + 2 > room) break;
        if (data[offset] == type && data[offset + 1] == id) {
            close_lookup(level);
            return keep_fetch(nullptr, data + offset, end);
        }
    }
    close_lookup(level);
    return nullptr;
}

uint8_t* from_instrument(int16_t* level, int16_t type, int16_t id, int16_t device_id,
                         const param_rec* table, const uint8_t* device_info) {
    const char* stopped = "Get Object Stopped\r\ntype %d,  id %d  - ";
    open_lookup(level, table);
    mem_obj* b = alloc_obj_buffer(ref_object_buffer_size);
    if (!b) {
        pc::con_puts("Out of memory\n\r");
        return stop(level, stopped, type, id);
    }
    if (get_ob(device_id, host_id_default, b, ref_object_buffer_size, type, id, device_info) <= 0) {
        free_obj_buffer(b);
        return stop(level, stopped, type, id);
    }
    close_lookup(level);
    uint8_t* data = mem_obj_data(b);
    return keep_fetch(b, data, object_end(data, obj_len(&b->dir)));
}

uint8_t* from_memory(int16_t* level, int16_t type, int16_t id, const param_rec* table,
                     chain_link* memory_root) {
    const char* stopped = "Get Mem Object Error\r\ntype %d,  id %d  - ";
    open_lookup(level, table);
    mem_obj* b = alloc_obj_buffer(ref_object_buffer_size);
    if (!b) {
        pc::con_puts("Out of memory\n\r");
        return stop(level, stopped, type, id);
    }
    get_one(nullptr, 0);
    // Only the object sought goes through the buffer: one too large for it
    // elsewhere in the list stops no fetch.
    for (void* d = find_next(memory_root); d; d = find_next(memory_root)) {
        obj_dir* e = static_cast<obj_dir*>(d);
        if (obj_len(e) < 2 || e->data[0] != type || e->data[1] != id) continue;
        if (get_mem_obj(e, b, ref_object_buffer_size) <= 0) {
            free_obj_buffer(b);
            return stop(level, stopped, type, id);
        }
        close_lookup(level);
        get_one(nullptr, 0);
        return keep_fetch(b, e->data, object_end(e->data, obj_len(e)));
    }
    pc::con_printf("Object %d ID %d Not in Memory\r\n", type, id);
    pc::con_puts("Any key!\r\n");
    wait_key();
    free_obj_buffer(b);
    close_lookup(level);
    return nullptr;
}

} // namespace

void lookup_reset() {
    std::memset(&lookup_state, 0, sizeof lookup_state);
}

obj_dir* find_type_id(chain_link* root, int16_t type, int16_t id) {
    for (chain_link* l = root; l; l = l->next) {
        obj_dir* e = static_cast<obj_dir*>(l->data);
        if (!e) return nullptr;
        if (e->type == type && e->id == id) return e;
    }
    return nullptr;
}

int16_t search80(int16_t level, const uint8_t* record, const param_rec* table, int16_t* size,
                 int32_t room) {
    *size = 0;
    if (record_size(record, room, size)) return 0;
    open_popup(level, table);
    pc::con_printf("Program Object error %d - Object ty %d\r\n", 1, record[0]);
    wait_key();
    win_off(level);
    return 0;
}

int16_t search80(int16_t level, const uint8_t* record, const param_rec* table, int16_t* size) {
    return search80(level, record, table, size, INT32_MAX);
}

uint8_t* get_n_oh(int16_t* level, int16_t type, int16_t id, int16_t device_id, int16_t source,
                  const param_rec* table, chain_link* memory_root, uint8_t* data,
                  const uint8_t* device_info) {
    if (type == release_fetch) {
        release_latest();
        return nullptr;
    }
    // A descent is never deeper than the window stack; this only guards the record.
    if (lookup_state.fetch_count >= max_fetches) return nullptr;
    if (type >= first_subrecord_type && type <= last_subrecord_type)
        return data ? find_subrecord(level, type, id, table, data) : nullptr;
    // A reference to the object being edited itself (the Master Table's
    // channel view) descends into this very copy, so that what the descent
    // stores is there when the outer level writes it.
    if (data && data[0] == type && data[1] == id)
        return keep_fetch(nullptr, data, data + image_room(data));
    if (source == 1) return from_instrument(level, type, id, device_id, table, device_info);
    return from_memory(level, type, id, table, memory_root);
}

void* get_one(chain_link* root, int16_t step) {
    return chain_step(&lookup_state.lookup_cursor, root, step);
}

void* find_next(chain_link* root) {
    return get_one(root, 1);
}
