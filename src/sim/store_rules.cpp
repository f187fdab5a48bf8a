// The store's rules, kept simple for now: RAM has a capacity and a create is
// granted in full or refused with the room left; any RAM object may be
// written in place and deleted; ROM objects are never changed.
#include "sim/store.h"

#include <cstring>

namespace sim {

uint32_t rule_grant(const Store& s, int type, int id, uint32_t size) {
    uint32_t used = store_ram_used(s);
    // a new RAM copy replaces the old one, so the old one's room counts as free
    if (const StoredObject* old = store_answer(s, type, id); old && old->zone == ram_zone)
        used -= static_cast<uint32_t>(old->data.size());
    uint32_t room = used < s.ram_capacity ? s.ram_capacity - used : 0;
    return size <= room ? size : room;
}

bool rule_may_write(const Store&, int, int) {
    return true;
}

bool rule_may_delete(const Store&, const StoredObject& o) {
    return o.zone == ram_zone;
}

// Where each type keeps its name in its data (the host's object-type rows say the same).
static int name_offset(int type) {
    switch (type) {
    case 68:
        return 6;
    case 69:
        return 16;
    case 70:
        return 32;
    case 71:
        return 10;
    case 75:
        return 28;
    case 77:
        return 12;
    case 78:
        return 12;
    case 80:
        return 16;
    case 91:
        return 8;
    case 92:
        return 48;
    case 94:
        return 10;
    case 95:
        return 10;
    default:
        return 0;
    }
}

void rule_name_from_data(int type, const std::vector<uint8_t>& data, char* name) {
    std::memset(name, 0, name_length);
    size_t at = static_cast<size_t>(name_offset(type));
    if (at == 0) {
        std::memcpy(name, "no name", 7);
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(name_length) && at + i < data.size(); i++)
        name[i] = static_cast<char>(data[at + i]);
}

} // namespace sim
