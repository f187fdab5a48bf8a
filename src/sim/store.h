// The instrument's object store: objects by type and id, each in a zone (RAM
// or a ROM zone), with a 16-character name and its data. A RAM object shadows
// a ROM object of the same type and id: it is the one that answers. What may
// be created, written and deleted is decided by the rules in store_rules.cpp,
// kept apart so that they can grow without touching the store itself.
#pragma once
#include <cstdint>
#include <vector>

namespace sim {

constexpr uint32_t ram_zone = 0x5052414D; // "PRAM"
constexpr uint32_t rom_zone = 0x50524F4D; // "PROM"
constexpr int name_length = 16;

struct StoredObject {
    uint8_t type;
    uint8_t id;
    uint32_t zone;
    char name[name_length]; // not terminated
    std::vector<uint8_t> data;
};

// A write in progress: created by a create request, filled by write chunks,
// taken into the store by the empty chunk that ends it.
struct PendingWrite {
    bool active;
    uint8_t type;
    uint8_t id;
    std::vector<uint8_t> data;
};

struct Store {
    std::vector<StoredObject> objects;
    uint32_t ram_capacity;
    PendingWrite pending;
    int engine_major; // the Master Table's channel entries are entry numbers from 5 on
};

constexpr uint32_t default_ram_capacity = 23500;

void store_clear(Store& s);
// Puts an object into the store as it is (replacing one of the same type, id
// and zone); for the default contents and for tests.
StoredObject& store_put(Store& s, uint8_t type, uint8_t id, uint32_t zone, const char* name,
                        const std::vector<uint8_t>& data);
StoredObject* store_find(Store& s, int type, int id, uint32_t zone);
// The object that answers to type and id (RAM before ROM), or null.
const StoredObject* store_answer(const Store& s, int type, int id);
// Every object that answers for the type, by id.
std::vector<const StoredObject*> store_directory(const Store& s, int type);
uint32_t store_ram_used(const Store& s);

// Object messages. create returns the size granted; write returns true when
// the chunk completes a write (a write completion is due); remove returns the
// object that answers to type and id afterwards.
uint32_t store_create(Store& s, int type, int id, uint32_t size);
bool store_write(Store& s, int type, int id, uint32_t offset, const uint8_t* data, uint32_t len);
const StoredObject* store_remove(Store& s, int type, int id);

// The rules (store_rules.cpp).
uint32_t rule_grant(const Store& s, int type, int id, uint32_t size);
bool rule_may_write(const Store& s, int type, int id);
bool rule_may_delete(const Store& s, const StoredObject& o);
void rule_name_from_data(int type, const std::vector<uint8_t>& data, char* name);
int rule_name_offset(int type); // 0: the type has no name
// The program id that MIDI channel 1 to 16 selects through the Master Table
// (and, from engine 5 on, the program lists), or 0.
int rule_channel_program(const Store& s, int channel);
// The Master Table's byte 6 shows the instrument's SysEx ID.
void store_follow_sysex_id(Store& s, uint8_t id);

// The default bank (store_bank.cpp): a Master Table, program lists, programs,
// songs and a few other types, in RAM and ROM, with RAM copies shadowing ROM.
void store_default_bank(Store& s, uint8_t sysex_id);

} // namespace sim
