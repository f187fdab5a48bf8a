// The MIDI channel assignments held in the Master Table and the program lists
// they point into: what the object write and delete call to keep the
// instrument's channels consistent when programs and program lists change,
// and what the audition asks to find the MIDI program number of a program.
#pragma once
#include <cstdint>

#include "objects/objstore.h"
#include "shell/chain.h"

// unassign modes.
constexpr int16_t ua_take_off = 1;       // prog: take it off every channel; -prog: put them back
constexpr int16_t ua_list_in_use = -1;   // prog = (list id - 1) * 100: does a channel use the list
constexpr int16_t ua_which_channel = -2; // which channel selects prog (*out)
constexpr int16_t ua_rx_map = -3;        // the Master Table's RxPMap

constexpr int16_t channel_count = 16;
constexpr int16_t master_read_size = 240; // the Master Table's read buffer
constexpr int16_t plist_read_size = 270;  // the program list's
constexpr int16_t plist_kind_lists = 0;   // searchpl: the type 94 lists

// The caches, valid while common slots 0 and 1 say so. The lists point into
// the PC's heaps: a test that resets the PC resets this too.
struct ChannelsState {
    chain_link* master_cache;    // one memory object: the Master Table read last
    chain_link* plist_dir_cache; // obj_dir entries of the program lists, then a link without data
    int16_t plist_dir_type;      // the type the directory cache holds (94 or 71)
    int16_t plist_id;            // the list in plist_buffer, 0 none
    alignas(mem_obj) uint8_t plist_buffer[sizeof(mem_obj) + plist_read_size - mem_obj_head];
    alignas(mem_obj) uint8_t master_buffer[sizeof(mem_obj) + master_read_size - mem_obj_head];
    int16_t channel_save[channel_count]; // channel entries as the last mode 1 or -2 scan found them
    ChainCursor plist_cursor;            // get_one_datapl's own cursor
};
extern ChannelsState channels;
void channels_reset(); // forgets the caches without freeing (with the PC's reset)

// Mode 1: 1 done, -1 refused by the operator, -2 no channel selects it; with
// -prog 0 put back. Mode -1: 1 yes, 0 no. Mode -2: the channel entry when one
// selects it, -1 none. Mode -3: RxPMap. Below these, failures.
int16_t unassign(int16_t device_id, int16_t host_id, int16_t mode, int16_t prog,
                 const uint8_t* device_info, int16_t* out);
// Has the 16 channels selected again (0) or asks for a manual soft reset (1).
int16_t dochprg_up_down(int16_t device_id, const uint8_t* device_info);

// The program id at entry number n: kind 0 the type 94 lists (the list follows
// from n), else the type 71 list with id kind. A negative host_id only looks
// up; otherwise *alt receives another entry of the same list to move a
// channel to. drop_list fetches the program list afresh. -1 no such list,
// below that failures (reported).
int16_t searchpl(int16_t kind, int16_t n, int16_t* alt, int16_t device_id, int16_t host_id,
                 const uint8_t* device_info, bool drop_list = false);
// get_one_data over the program-list directory's own cursor.
void* get_one_datapl(chain_link* root, int16_t step);
