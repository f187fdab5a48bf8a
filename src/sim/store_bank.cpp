// The instrument's default contents: a small bank in the layouts the host
// knows. Every object is big-endian: its type letter, its id, its total
// length, then its body with the name where the type keeps it.
//   Master Table (66/16): byte 6 the SysEx ID, byte 17 RxPMap, bytes 32-47 a
//     program id per channel (engines below 5), words at 160-191 an entry
//     number per channel (engine 5 on). The RAM copy shadows the factory one.
//   Program lists (94): word 6 the last index, word 8 the first entry's
//     offset less 8, then one program id per entry; list L holds entry
//     numbers (L-1)*100 to (L-1)*100+99. The MIDI program list (71) alike.
//   Programs (80): the program's own record ('P', name at 16), then layer,
//     ASR, LFO, ENV, EFX, INV and MXR records, each led by its letter and id.
//   Layer records ('Q'): bytes 5 and 6 the coarse and fine tuning, signed.
//   Performance setups (92): byte 6 the channel (0 to 15).
//   Songs (91): the start tempo at 4, the name at 8, MIDI track events.
//   ENV records ('T'): bytes 4 and 5 the counts of two lists of byte pairs,
//     the pairs from 6 on, the last pair of each list its repeat pair.
//   Bin maps (95): word 8 the bin table's offset less 8, the name at 10, then
//     30 two-byte bins in three banks: a type letter and an id, or a number
//     from 0 to 999.
// RAM: Master Table, list 2, programs 5 (over ROM 5), 10, 11 and 12, the MIDI
// program list, song 1, velocity map 1, setup 1. Channel 3 plays program 10.
#include "sim/store.h"

#include <cstring>

namespace sim {

namespace {

using Data = std::vector<uint8_t>;

constexpr size_t master_size = 192;
constexpr size_t list_entries_at = 26;

Data object(uint8_t type, uint8_t id, size_t size) {
    Data d(size, 0);
    d[0] = type;
    d[1] = id;
    d[2] = static_cast<uint8_t>(size >> 8);
    d[3] = static_cast<uint8_t>(size);
    return d;
}

void put_be16(Data& d, size_t at, unsigned v) {
    d[at] = static_cast<uint8_t>(v >> 8);
    d[at + 1] = static_cast<uint8_t>(v);
}

void put_text(Data& d, size_t at, const char* text) {
    for (size_t i = 0; text[i] && at + i < d.size(); i++)
        d[at + i] = static_cast<uint8_t>(text[i]);
}

// A body of plausible parameter values, so that dumps show more than zeros.
void fill_body(Data& d, size_t from, size_t to, uint8_t seed) {
    for (size_t i = from; i < to && i < d.size(); i++)
        d[i] = static_cast<uint8_t>((seed * 31 + i * 7) & 0x7F);
}

void add(Store& s, uint32_t zone, const Data& d) {
    char name[name_length];
    rule_name_from_data(d[0], d, name);
    store_put(s, d[0], d[1], zone, name, d);
}

// A plain named object of a type whose body the host does not interpret.
Data named(uint8_t type, uint8_t id, size_t size, const char* name) {
    Data d = object(type, id, size);
    size_t at = static_cast<size_t>(rule_name_offset(type));
    fill_body(d, 4, at, id);
    put_text(d, at, name);
    fill_body(d, at + name_length, size, static_cast<uint8_t>(type + id));
    return d;
}

// entries[c] is channel c+1's entry number; ids[c] its program id for old engines.
Data master_table(uint8_t sysex_id, const unsigned (&entries)[16], const uint8_t (&ids)[16]) {
    Data d = object('B', 16, master_size);
    fill_body(d, 4, master_size, 16);
    d[6] = sysex_id;
    d[17] = 1; // RxPMap: the MIDI program list 1
    for (size_t c = 0; c < 16; c++) {
        d[32 + c] = ids[c];
        put_be16(d, 160 + 2 * c, entries[c]);
    }
    return d;
}

Data program_list(uint8_t type, uint8_t id, const char* name, size_t count, const Data& programs) {
    Data d = object(type, id, list_entries_at + count);
    put_be16(d, 4, 0);
    put_be16(d, 6, static_cast<unsigned>(count - 1));
    put_be16(d, 8, list_entries_at - 8);
    put_text(d, 10, name);
    for (size_t i = 0; i < programs.size() && i < count; i++)
        d[list_entries_at + i] = programs[i];
    return d;
}

// A record with a zero-terminated name, its length made even.
void named_record(Data& d, uint8_t letter, uint8_t id, size_t name_at, const char* name) {
    size_t at = d.size();
    size_t n = std::strlen(name) + 1;
    d.resize(at + name_at + n + (n & 1), 0);
    d[at] = letter;
    d[at + 1] = id;
    fill_body(d, at + 2, at + name_at, static_cast<uint8_t>(letter + id));
    put_text(d, at + name_at, name);
}

void fixed_record(Data& d, uint8_t letter, uint8_t id, size_t size) {
    size_t at = d.size();
    d.resize(at + size, 0);
    d[at] = letter;
    d[at + 1] = id;
    fill_body(d, at + 2, at + size, static_cast<uint8_t>(letter * id));
}

// Two pairs in list 1 (the second its repeat pair, repeating lid times),
// list 2 only its repeat pair, repeating for ever (0, flag 1).
void env_pairs(Data& d, size_t env, uint8_t lid) {
    const uint8_t pairs[8] = {2, 1, uint8_t(10 * lid), 100, lid, 64, 0, 1};
    for (size_t i = 0; i < sizeof pairs; i++)
        d[env + 4 + i] = pairs[i];
}

// Coarse and fine tuning are signed (-64 to 63): the layers of a program
// spread over octaves, a few cents apart.
void layer_tuning(Data& d, size_t layer, uint8_t lid) {
    const int8_t coarse[3] = {0, 12, -12}, fine[3] = {0, 3, -3};
    d[layer + 5] = static_cast<uint8_t>(coarse[(lid - 1) % 3]);
    d[layer + 6] = static_cast<uint8_t>(fine[(lid - 1) % 3]);
}

// The program record, then layers with their blocks; the ENV block carries its
// own length at bytes 2-3.
Data program(uint8_t id, const char* name, const char* const* layers, size_t layer_count) {
    Data d;
    named_record(d, 'P', id, 16, name);
    for (size_t l = 0; l < layer_count; l++) {
        uint8_t lid = static_cast<uint8_t>(l + 1);
        size_t layer = d.size();
        named_record(d, 'Q', lid, 32, layers[l]);
        layer_tuning(d, layer, lid);
        fixed_record(d, 'R', lid, 8);
        fixed_record(d, 'S', lid, 8);
        size_t env = d.size();
        fixed_record(d, 'T', lid, 12);
        put_be16(d, env + 2, 12);
        env_pairs(d, env, lid);
        fixed_record(d, 'U', lid, 16);
        fixed_record(d, 'V', lid, 8);
        fixed_record(d, 'W', lid, 8);
    }
    put_be16(d, 2, static_cast<unsigned>(d.size()));
    return d;
}

// A demo song: start tempo, name, and notes ending with the end of track.
Data song(uint8_t id, const char* name, int notes) {
    Data d = object('[', id, 8);
    uint32_t tempo = 120 * 480 * 1048 / 480;
    for (int i = 0; i < 4; i++)
        d[4 + i] = static_cast<uint8_t>(tempo >> (24 - 8 * i));
    size_t n = std::strlen(name) + 1;
    d.resize(8 + n + (n & 1), 0);
    put_text(d, 8, name);
    for (int i = 0; i < notes; i++) {
        uint8_t key = static_cast<uint8_t>(48 + (i * 5) % 24);
        Data ev = {0x00, 0x90, key, 0x60, 0x83, 0x60, 0x80, key, 0x40};
        d.insert(d.end(), ev.begin(), ev.end());
    }
    Data end = {0x00, 0xFF, 0x2F, 0x00};
    d.insert(d.end(), end.begin(), end.end());
    put_be16(d, 2, static_cast<unsigned>(d.size()));
    return d;
}

// A performance setup on channel 10 (byte 6, 0 for channel 1).
Data perf_setup(uint8_t id, const char* name) {
    Data d = named(92, id, 128, name);
    d[6] = 9;
    return d;
}

// Bank A refers to one object of each kind the bins name and holds a few
// numbers; banks B and C hold numbers and two references more.
Data bin_map(uint8_t id, const char* name) {
    constexpr size_t table_at = 26;
    Data d = object(95, id, 90);
    put_be16(d, 8, table_at - 8);
    put_text(d, 10, name);
    const uint8_t bank_a[20] = {'M', 1, 0x01, 0x2C, '_', 1, 'N',  1,    'K', 1,
                                '[', 1, '\\', 1,    0,   0, 0x03, 0xE7, 'M', 5};
    for (size_t i = 0; i < sizeof bank_a; i++)
        d[table_at + i] = bank_a[i];
    for (unsigned b = 10; b < 30; b++)
        put_be16(d, table_at + 2 * b, 100 + 7 * b);
    d[table_at + 2 * 15] = '[';
    d[table_at + 2 * 15 + 1] = 2;
    d[table_at + 2 * 29] = 'M';
    d[table_at + 2 * 29 + 1] = 1;
    return d;
}

} // namespace

void store_default_bank(Store& s, uint8_t sysex_id) {
    const unsigned factory_entries[16] = {};
    const uint8_t factory_ids[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const unsigned user_entries[16] = {0, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t user_ids[16] = {1, 2, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    add(s, rom_zone, master_table(sysex_id, factory_entries, factory_ids));
    add(s, ram_zone, master_table(sysex_id, user_entries, user_ids));

    add(s, rom_zone, program_list('^', 1, "Factory List", 100, {1, 2, 3, 4, 5}));
    add(s, ram_zone, program_list('^', 2, "User List", 100, {10, 11, 12, 5}));
    add(s, ram_zone, program_list('G', 1, "MIDI Prog Map", 128, {1, 2, 3, 4, 5, 10, 11, 12}));

    const char* const one[] = {"Main"};
    const char* const two[] = {"Upper", "Lower"};
    const char* const three[] = {"Attack", "Body", "Air"};
    add(s, rom_zone, program(1, "Grand Piano", two, 2));
    add(s, rom_zone, program(2, "Strings", three, 3));
    add(s, rom_zone, program(3, "Brass", one, 1));
    add(s, rom_zone, program(4, "Organ", two, 2));
    add(s, rom_zone, program(5, "Choir", one, 1));
    add(s, ram_zone, program(5, "My Choir", two, 2));
    add(s, ram_zone, program(10, "Bright Piano", three, 3));
    add(s, ram_zone, program(11, "Warm Pad", two, 2));
    add(s, ram_zone, program(12, "Bass", one, 1));

    add(s, ram_zone, song(1, "Demo Song", 24));
    add(s, rom_zone, song(2, "Factory Demo", 160));
    add(s, rom_zone, named(75, 1, 300, "Equal Temper"));
    add(s, ram_zone, named(77, 1, 156, "Soft Touch"));
    add(s, rom_zone, named(78, 1, 156, "Linear Press"));
    add(s, ram_zone, perf_setup(1, "Split Setup"));
    add(s, rom_zone, bin_map(1, "Drum Bins"));
}

} // namespace sim
