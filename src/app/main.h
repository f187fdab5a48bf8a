// The whole life of TAVRO and BRISTAN: start-up, the outer passes that apply
// the settings and keep the MIDI interface in step with them, the inner passes
// of the main menu, and the ends of the program.
#pragma once
#include <cstdint>

#include "shell/chain.h"
#include "device/connect.h"
#include "device/dir.h"

struct edition;

// Parameter 0 set to this starts the allocation-log dialogue (see README).
constexpr int32_t diagnostic_mode = 99;

constexpr int16_t open_file_name_size = 45;
constexpr int reopen_rows = 8;

// What main keeps for the whole run.
struct ShellMain {
    const edition* ed;
    int16_t device_id;
    int16_t expander_state; // 0 closed, 1 open; mirrored in common slot 3
    int16_t interface_open;
    int32_t Ramzone;
    chain_link* memory_root;
    int16_t memory_filled;
    chain_link* dev_dir;
    int16_t device_list_top;
    int16_t memory_list_top;
    int16_t menu_cursor;
    int16_t keep_screen;
    int16_t par_reenter;
    const char* open_label;
    char open_file_name[open_file_name_size];
    int16_t buffer_object_size;
    uint8_t device_info[device_info_bytes];
    dir_request dir_req;
    int32_t reopen_snapshot[reopen_rows];
    int16_t reopen_due;
    int32_t ram_used;
    // interface settings
    int16_t address, irq, kind, sb_address, sb_irq;
    chain_link* screen_chain;
    int saved_mode, saved_attr;
    bool quit;
};
extern ShellMain shell;

// Returns 0 after QUIT; the other ends leave through the PC's exit.
int tavro_main(const edition& ed);

// The zone filter of the directory load from parameter 0 (Mode).
int32_t ramzone_of(int32_t mode);

void shell_main_reset(); // the run's state back to its start (tests)
