// Finding the objects that a reference field names: by type and id in a
// chain of directory entries, as a record embedded in a program object, or
// as an object of the instrument or of the memory list that the editor
// descends into.
#pragma once
#include <cstdint>

#include "shell/chain.h"

struct mem_obj;
struct obj_dir;
struct param_rec;

// A program object (type 80) is a row of records, each led by its letter and
// its id (program_subrecord); the program's own record 'P' comes first.
constexpr int16_t first_subrecord_type = 81; // 'Q', a layer
constexpr int16_t last_subrecord_type = 87;  // 'W'

// Fetches from the instrument and the memory list hold a buffer of this size
// in mem_obj layout until their release.
constexpr int16_t ref_object_buffer_size = 2000;
// The walk over a program's records ends here.
constexpr int32_t subrecord_walk_limit = 2000;
// get_n_oh's type that releases the latest fetch.
constexpr int16_t release_fetch = -1;

// The cursor of get_one, apart from the program's shared list cursor.
using LookupCursor = ChainCursor;

// One fetch of a descent not yet released. The buffer is null for an
// embedded record and for a fetch whose buffer was let go; end is the end of
// the image the fetched object lies in (the walk of records inside it stops
// there).
struct RefFetch {
    mem_obj* ref_object_buffer;
    int16_t held;
    const uint8_t* data;
    const uint8_t* end;
};
constexpr int max_fetches = 16;

struct LookupState {
    LookupCursor lookup_cursor;
    RefFetch fetches[max_fetches];
    int16_t fetch_count;
};
extern LookupState lookup_state;
void lookup_reset(); // forgets cursor and fetches (tests; the PC's reset frees the buffers)

// The first obj_dir of the chain at root with the type and the id, or null.
obj_dir* find_type_id(chain_link* root, int16_t type, int16_t id);
// A record's size by its letter, read no further than room; false for a
// letter that leads no record.
bool record_size(const uint8_t* record, int32_t room, int16_t* size);
// *size receives the size of the record by its letter, 0 after "Program
// Object error" in a pop-up at level for a letter that leads no record.
// room, when given, is what the image holds from the record on: a name that
// runs to its end without its zero makes the record reach past it. Returns 0.
int16_t search80(int16_t level, const uint8_t* record, const param_rec* table, int16_t* size);
int16_t search80(int16_t level, const uint8_t* record, const param_rec* table, int16_t* size,
                 int32_t room);

// The object a reference names, to descend into: a record inside data (types
// 81 to 87), data itself when it is that object (the Master Table's channel
// view), an object of the instrument (source 1) or of the memory list at
// memory_root. Null after the failure was shown; type -1 releases the latest
// fetch not yet released and gives null. *level is the caller's next free
// window level, one higher while the lookup's window is open.
uint8_t* get_n_oh(int16_t* level, int16_t type, int16_t id, int16_t device_id, int16_t source,
                  const param_rec* table, chain_link* memory_root, uint8_t* data,
                  const uint8_t* device_info);

// The chain cursor of get_n_oh, by the rules of get_one_data: a new or null
// root resets it (null gives null, else the root's data); the same root steps
// by 0, 1 or -1.
void* get_one(chain_link* root, int16_t step);
void* find_next(chain_link* root);
