// Copying objects into a list with the duplicate questions: COPY [D] (device
// to memory), COPY [M] (memory to device) and GET (an object file into
// memory); and the lookup and removal of one list entry that they and MORE
// share. A device id below 0 names the memory list, 0 or more the device list,
// whose changes go to the instrument first.
#pragma once
#include <cstdint>

struct chain_link;
struct mem_obj;
struct obj_dir;
struct param_rec;

// The status that makes del_main_obj only take the entry off the list.
constexpr int16_t list_only = 12345;
// The reply buffer of the directory request after a delete.
constexpr int16_t dir_entry_reply_size = 39;

// Rewrites a device entry from a directory reply: the object that now answers
// to its type and id, mark '>' with the selection kept.
void entry_from_dir_reply(obj_dir* e, const uint8_t* reply);

// After a delete that left another zone's object answering to the entry's
// type and id (1234), the directory request for it: 1 the entry now lists
// that object, 0 nothing answers after all (the entry is to go), or the
// failure: dir_req's code, or -4 for a reply about another object.
int16_t relist_answering(int16_t device_id, obj_dir* e);

// The first link whose entry has that type and id, or null.
chain_link* if_exists(chain_link* root, int16_t type, int16_t id);
// The link that holds this entry, or null.
chain_link* link_of(chain_link* root, const obj_dir* entry);

// Removes the first entry of that type and id (on the device list it deletes
// the object in the instrument first, unless status holds list_only). status
// out: 0 or the failure code, the entry then kept. Returns the root to store.
chain_link* del_main_obj(chain_link* root, int16_t type, int16_t id, int16_t* device_id,
                         int16_t host_id, int16_t* status, const uint8_t* device_info,
                         int32_t Ramzone);
// The same for one given link. kept (may be null) tells whether the entry
// stayed in the list as the entry of the object that now answers to its type
// and id (another zone's object after the RAM one was deleted).
chain_link* del_main_link(chain_link* root, chain_link* link, int16_t* device_id, int16_t host_id,
                          int16_t* status, const uint8_t* device_info, int32_t Ramzone,
                          bool* kept = nullptr);

// COPY [D]: the size of the last object read, 1 none read, -1 a read
// abandoned, -3 an error. The memory root is stored through the pointer.
int16_t copy_dev_obj(chain_link* dev_dir, chain_link** memory_root, mem_obj* buffer,
                     int16_t bufsize, int16_t* device_id, int16_t host_id,
                     const uint8_t* device_info, int32_t Ramzone);
// COPY [M]: the size of the last object written, 1 none, -1 a write abandoned,
// -3 an error. The device root is stored through the pointer.
int16_t copy_mem_obj(chain_link** dev_dir, chain_link* memory_root, mem_obj* buffer,
                     int16_t bufsize, int16_t* device_id, int16_t host_id,
                     const uint8_t* device_info, int32_t Ramzone);
// GET: 0 the file was read to its end (file_name then names it), -1 or -2
// abandoned, -3 an object could not be added, or get_fi's code.
int16_t load_file_obj(int16_t level, chain_link** memory_root, mem_obj* buffer, int16_t bufsize,
                      char* file_name, const uint8_t* device_info, int32_t Ramzone,
                      param_rec* table);

// The question before the first object: 'Y' replace every duplicate, 27 Esc,
// another key ask each time.
int ask_replace_all();
// "Type=..[..]  Id=..  (name)" of a duplicate.
void show_duplicate(const obj_dir* e);
