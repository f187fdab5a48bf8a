/*
 * Keeps the objects in one unsorted vector and finds them by linear search on type, id and zone.
 * An upload runs through store_create, which opens a zeroed buffer, then store_write chunks, and
 * an empty chunk that puts the buffer into RAM; until then the old object goes on answering.
 * Lookups hand out pointers into the vector, to be used only until an object is added or removed.
 */
#include "sim/store.h"

#include <algorithm>
#include <cstring>

namespace sim {

void store_clear(Store& s) {
    s.objects.clear();
    s.ram_capacity = default_ram_capacity;
    s.engine_major = 5;
    s.pending = PendingWrite{false, 0, 0, {}};
}

StoredObject* store_find(Store& s, int type, int id, uint32_t zone) {
    for (auto& o : s.objects)
        if (o.type == type && o.id == id && o.zone == zone) return &o;
    return nullptr;
}

StoredObject& store_put(Store& s, uint8_t type, uint8_t id, uint32_t zone, const char* name,
                        const std::vector<uint8_t>& data) {
    StoredObject* o = store_find(s, type, id, zone);
    if (!o) {
        s.objects.push_back(StoredObject{type, id, zone, {}, {}});
        o = &s.objects.back();
    }
    std::memset(o->name, 0, sizeof o->name);
    // Copies at most 16 characters without a terminator; the zero fill above pads shorter names,
    // and a null name leaves zeros only.
    for (int i = 0; name && i < name_length && name[i]; i++)
        o->name[i] = name[i];
    o->data = data;
    return *o;
}

const StoredObject* store_answer(const Store& s, int type, int id) {
    const StoredObject* rom = nullptr;
    for (const auto& o : s.objects) {
        if (o.type != type || o.id != id) continue;
        if (o.zone == ram_zone) return &o;
        // A ROM match is only remembered, as the RAM object that shadows it may come later in the
        // vector.
        if (!rom) rom = &o;
    }
    return rom;
}

std::vector<const StoredObject*> store_directory(const Store& s, int type) {
    std::vector<const StoredObject*> list;
    for (int id = 1; id <= 255; id++)
        if (const StoredObject* o = store_answer(s, type, id)) list.push_back(o);
    return list;
}

uint32_t store_ram_used(const Store& s) {
    uint32_t used = 0;
    for (const auto& o : s.objects)
        if (o.zone == ram_zone) used += static_cast<uint32_t>(o.data.size());
    return used;
}

uint32_t store_create(Store& s, int type, int id, uint32_t size) {
    uint32_t granted = rule_grant(s, type, id, size);
    s.pending = PendingWrite{false, 0, 0, {}}; // a new create abandons the write before it
    // With any other grant no write is pending, so chunks that follow take the in-place path of
    // store_write.
    if (granted == size) {
        s.pending.active = true;
        s.pending.type = static_cast<uint8_t>(type);
        s.pending.id = static_cast<uint8_t>(id);
        s.pending.data.assign(size, 0);
    }
    return granted;
}

// A chunk for the write in progress goes into it, and the empty chunk takes
// it into RAM. A chunk without a create before it changes the RAM object in
// place (the editor's write of one parameter) and is answered at once.
bool store_write(Store& s, int type, int id, uint32_t offset, const uint8_t* data, uint32_t len) {
    PendingWrite& p = s.pending;
    if (p.active && p.type == type && p.id == id) {
        if (len == 0) {
            char name[name_length];
            rule_name_from_data(type, p.data, name);
            store_put(s, p.type, p.id, ram_zone, name, p.data);
            p = PendingWrite{false, 0, 0, {}};
            return true;
        }
        // The offset test comes first because the unsigned subtraction would wrap for an offset
        // past the end. A chunk that overruns is cut: 20 bytes at offset 90 of a 100-byte buffer
        // copy 10.
        if (offset < p.data.size()) {
            uint32_t n = std::min<uint32_t>(len, static_cast<uint32_t>(p.data.size()) - offset);
            std::memcpy(p.data.data() + offset, data, n);
        }
        return false;
    }
    StoredObject* o = store_find(s, type, id, ram_zone);
    if (o && rule_may_write(s, type, id) && offset < o->data.size()) {
        uint32_t n = std::min<uint32_t>(len, static_cast<uint32_t>(o->data.size()) - offset);
        std::memcpy(o->data.data() + offset, data, n);
    }
    return true;
}

const StoredObject* store_remove(Store& s, int type, int id) {
    auto it = std::find_if(s.objects.begin(), s.objects.end(), [&](const StoredObject& o) {
        return o.type == type && o.id == id && o.zone == ram_zone;
    });
    // Erasing the RAM object uncovers a ROM object of the same type and id, which the lookup below
    // then returns; after a refused delete it returns the RAM object itself.
    if (it != s.objects.end() && rule_may_delete(s, *it)) s.objects.erase(it);
    return store_answer(s, type, id);
}

} // namespace sim
