// The store's rules. RAM has a capacity: a create is granted in full or
// refused with the room left. A write without a create before it changes an
// existing RAM program in place (the editor's single parameter). Only RAM
// objects are deleted, and never a program that a MIDI channel selects: the
// host takes it off the channels first. ROM objects are never changed.
#include "sim/store.h"

#include <cstring>

namespace sim {

namespace {

constexpr int type_master = 66, master_id = 16, type_program = 80, type_plist = 94;
constexpr size_t sysex_id_at = 6;
constexpr size_t channel_ids_at = 32;      // engines below 5: a program id per channel
constexpr size_t channel_entries_at = 160; // from engine 5: a big-endian entry number per channel
constexpr size_t list_last_at = 6;         // program list: index of its last entry
constexpr size_t list_first_at = 8;        // program list: offset of the first entry, less 8
constexpr int entries_per_list = 100;

unsigned be16(const std::vector<uint8_t>& d, size_t at) {
    return at + 1 < d.size() ? unsigned(d[at]) << 8 | d[at + 1] : 0;
}

// The program id at entry number n of the type 94 lists, or 0.
int list_entry(const Store& s, unsigned n) {
    int list = int(n / entries_per_list) + 1;
    const StoredObject* pl = store_answer(s, type_plist, list);
    if (!pl) return 0;
    unsigned index = n - unsigned(list - 1) * entries_per_list;
    size_t at = be16(pl->data, list_first_at) + 8 + index;
    if (index > be16(pl->data, list_last_at) || at >= pl->data.size()) return 0;
    return pl->data[at];
}

} // namespace

uint32_t rule_grant(const Store& s, int type, int id, uint32_t size) {
    uint32_t used = store_ram_used(s);
    // a new RAM copy replaces the old one, so the old one's room counts as free
    if (const StoredObject* old = store_answer(s, type, id); old && old->zone == ram_zone)
        used -= static_cast<uint32_t>(old->data.size());
    uint32_t room = used < s.ram_capacity ? s.ram_capacity - used : 0;
    return size <= room ? size : room;
}

bool rule_may_write(const Store&, int type, int) {
    return type == type_program;
}

int rule_channel_program(const Store& s, int channel) {
    const StoredObject* mt = store_answer(s, type_master, master_id);
    if (!mt || channel < 1 || channel > 16) return 0;
    const std::vector<uint8_t>& d = mt->data;
    size_t c = size_t(channel - 1);
    if (s.engine_major < 5) return channel_ids_at + c < d.size() ? d[channel_ids_at + c] : 0;
    if (channel_entries_at + 2 * c + 1 >= d.size()) return 0;
    return list_entry(s, be16(d, channel_entries_at + 2 * c));
}

bool rule_may_delete(const Store& s, const StoredObject& o) {
    if (o.zone != ram_zone) return false;
    if (o.type != type_program) return true;
    for (int c = 1; c <= 16; c++)
        if (rule_channel_program(s, c) == o.id) return false;
    return true;
}

void store_follow_sysex_id(Store& s, uint8_t id) {
    for (StoredObject& o : s.objects)
        if (o.type == type_master && o.id == master_id && o.data.size() > sysex_id_at)
            o.data[sysex_id_at] = id;
}

// Where each type keeps its name in its data (the host's object-type rows say the same).
int rule_name_offset(int type) {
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
    if (type == type_master) {
        std::memcpy(name, "Master Table", 12);
        return;
    }
    size_t at = static_cast<size_t>(rule_name_offset(type));
    if (at == 0) {
        std::memcpy(name, "no name", 7);
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(name_length) && at + i < data.size(); i++) {
        if (data[at + i] == 0) break;
        name[i] = static_cast<char>(data[at + i]);
    }
}

} // namespace sim
