// The utility screen: operations on one object at a time (read, write and
// delete in the instrument, save to and load from an object file, all through
// the object_buffer), the raw MIDI tools, another instrument, and the song
// converter MADRIGO started as a child program.
#pragma once
#include <cstdint>

#include "shell/menu.h"

struct mem_obj;
struct param_rec;

enum utility_item : int16_t {
    item_upd_dis = 0,
    item_req_dir = 1,
    item_load_ob = 2,
    item_save_ob = 3,
    item_del_obj = 4,
    item_mid_dpf = 5,
    item_fil_dpm = 6,
    item_chg_prg = 7,
    item_put_fil = 8,
    item_get_fil = 9,
    item_int_trc = 10,
    item_exp_con = 11,
    item_bld_sng = 12,
    item_quit = 13,
};
constexpr int16_t utility_last = item_quit;

// The 14 items and the colour row; utility works on a copy made at each call.
extern const menu_item utility_menu[utility_last + 2];

// The size of the valid object in the object_buffer on leaving (0 none).
// device_id is read on entry only; *changed becomes 1 when the instrument's
// contents or the instrument itself changed. thru is not used.
int16_t utility(int16_t level, const int16_t* device_id, int16_t host_id, mem_obj* object_buffer,
                int16_t obj_size, int16_t bufsize, int16_t thru, uint8_t* device_info,
                int16_t* changed, param_rec* table, int32_t Ramzone);

// Starts MADRIGO from the current directory and waits for it; mode 0.
void song_file(int16_t mode);

constexpr int song_path_room = 50; // the current directory's characters at most
