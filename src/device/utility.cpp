// The utility screen. Each pass clears the window, prints the screen file and
// the menu, the instrument's display while one is open here, the free memory
// and the object_buffer's object, and runs one item. The device ID is a copy:
// the main loop learns of another instrument or changed contents through
// *changed and opens the instrument again itself.
#include "device/utility.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "device/connect.h"
#include "device/dir.h"
#include "device/miditools.h"
#include "device/objread.h"
#include "device/objwrite.h"
#include "device/xfer.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/process.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "device/device_edition.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"

// Column 4, rows 6 to 19; up and down wrap between the first and last item.
const menu_item utility_menu[utility_last + 2] = {
    {4, 6, " Upd Dis ", 13, 1, 0, 0, 0},      {4, 7, " Req Dir ", 0, 2, 1, 1, 1},
    {4, 8, " Load Ob ", 1, 3, 2, 2, 2},       {4, 9, " Save Ob ", 2, 4, 3, 3, 3},
    {4, 10, " Del Obj ", 3, 5, 4, 4, 4},      {4, 11, " MID-DPF ", 4, 6, 5, 5, 5},
    {4, 12, " FIL-DPM ", 5, 7, 6, 6, 6},      {4, 13, " Chg Prg ", 6, 8, 7, 7, 7},
    {4, 14, " Put Fil ", 7, 9, 8, 8, 8},      {4, 15, " Get Fil ", 8, 10, 9, 9, 9},
    {4, 16, " Int Trc ", 9, 11, 10, 10, 10},  {4, 17, " Exp Con ", 10, 12, 11, 11, 11},
    {4, 18, " Bld Sng ", 11, 13, 12, 12, 12}, {4, 19, " Quit    ", 12, 0, 13, 13, 13},
    {14, 0, " 1st chr ", 0, 0, 0, 0, 0},
};

namespace {

constexpr int16_t pause_units = 1000;
constexpr int16_t no_item = -1;
constexpr int16_t highest_new_id = 126;
constexpr const char* default_screen = "tavrou.scr";

// What one call of the utility screen holds.
struct UtilityCall {
    int16_t level;
    int16_t id; // the device ID copy, -1 none
    int16_t host_id;
    mem_obj* buffer;
    int16_t obj_size; // of the object in the buffer, 0 none
    int16_t bufsize;
    uint8_t* device_info;
    int16_t* changed;
    param_rec* table;
    int32_t Ramzone;
    int16_t cursor;
    int16_t pending; // an item that waits for Exp Con to open an instrument
    menu_item menu[utility_last + 2];
    chain_link* screen;
    char display[display_size];
    uint8_t reply[dir_reply_size];
    char file_name[file_name_size];
};

int16_t row(const UtilityCall& u, int16_t r) {
    return static_cast<int16_t>(u.table[r].value);
}

const char* screen_name() {
    const device_edition* ed = running_device_edition;
    return ed && ed->utility_screen ? ed->utility_screen : default_screen;
}

uint8_t* object_data(UtilityCall& u) {
    return mem_obj_data(u.buffer);
}

void not_valid() {
    pc::con_puts("\aMem Object not valid");
    cdelay(pause_units);
}

void close_transfer() {
    if (xfer_close() == 0) return;
    pc::con_puts("\aError in Xfer close\r\n");
    cdelay(pause_units);
}

// 0 a number, -2 Esc; asked again while the routine says so.
int16_t read_number(int16_t* v, const uint8_t* device_info, bool as_type) {
    for (;;) {
        int16_t r = as_type ? ty_int_in(v, device_info) : int_in(v);
        if (r != -1) return r;
    }
}

// Items whose screens are not to be disturbed by a display read.
bool reads_display(int16_t cursor) {
    return cursor != item_mid_dpf && cursor != item_fil_dpm && cursor != item_put_fil &&
           cursor != item_get_fil;
}

void show_pass(UtilityCall& u) {
    pc::con_clrscr();
    exchange_input(0);
    dispchain(u.screen);
    movescrn(u.menu, -1, utility_last);
    pc::con_gotoxy(1, 2);
    if (reads_display(u.cursor) && u.id >= 0) {
        get_display(u.id, "", u.display);
        pc::con_gotoxy(22, 2);
        pc::con_printf("  EXPD/KBD ID %d", u.id);
    }
    pc::con_gotoxy(50, 2);
    pc::con_printf("Memory Left = %lu", static_cast<unsigned long>(memleft()));
    pc::con_gotoxy(50, 3);
    uint8_t* d = object_data(u);
    if (u.obj_size > 0) {
        pc::con_printf("Mem Object %s[%2d] %d", namof_ty(d[0]), d[0], d[1]);
    } else {
        d[0] = 0;
        d[1] = 0;
        pc::con_puts("Mem Object not valid");
    }
}

void req_dir(UtilityCall& u) {
    pc::con_puts("LIST AN OBJECT DIRECTORY FOR A GIVEN TYPE OBJECT\r\n\r\n");
    pc::con_puts("\r\nOBJECT TYPE (66-95,Pr,PL etc.) ==> ");
    int16_t type = 0;
    if (read_number(&type, u.device_info, true) != 0) return;
    pc::con_printf("\r\n Type = %d \r\n", type);
    pc::con_puts("\r\n\r\n");
    if (type < first_object_type || type > last_object_type) {
        pc::con_puts("Obj out of range!");
        cdelay(pause_units);
        return;
    }
    int16_t rc = xfer_setup(u.id, u.host_id, transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_printf("\a In Req Dir Xfersetup error! %d\r\n", rc);
            wait_key();
        }
        return;
    }
    pc::con_clrscr();
    u.reply[0] = 'y';
    int16_t status = dir_reply_size;
    req_dr(type, 0, u.reply, &status, nullptr);
    close_transfer();
}

// A read that did not fill the buffer leaves the object it held standing,
// unless the read marked the buffer invalid (data byte 0, the type letter,
// cleared): a transfer that never opened touched nothing.
void load_ob(UtilityCall& u) {
    int16_t r = get_ob(u.id, u.host_id, u.buffer, u.bufsize, -1, 0, u.device_info);
    if (r > 0)
        u.obj_size = r;
    else if (object_data(u)[0] == 0)
        u.obj_size = 0;
}

void save_ob(UtilityCall& u) {
    if (u.obj_size <= 0) {
        not_valid();
        return;
    }
    put_ob(&u.id, u.host_id, object_data(u), u.obj_size, -1, 0, u.device_info);
    *u.changed = 1;
}

void del_obj(UtilityCall& u) {
    del_ob(u.id, u.host_id, -1, 0, u.device_info);
    *u.changed = 1;
}

void put_fil(UtilityCall& u) {
    if (u.obj_size <= 0) {
        not_valid();
        return;
    }
    put_fi(static_cast<int16_t>(u.level + 1), &u.buffer->link, u.obj_size, u.file_name, u.table);
}

// Esc in the dialog, a refused or unopened file and a wrong format leave the
// buffer as it was; only a read that reached the buffer (type letter cleared)
// invalidates the object held.
void get_fil(UtilityCall& u) {
    const int16_t dialog = static_cast<int16_t>(u.level + 1);
    int16_t r = get_fi(dialog, u.buffer, u.bufsize, u.file_name, u.table);
    if (r >= 0) {
        u.obj_size = r;
        return;
    }
    get_fi(dialog, u.buffer, close_request, u.file_name, u.table);
    if (object_data(u)[0] == 0) {
        pc::con_puts("\a\r\nMemory Object Invalid\r\n");
        u.obj_size = 0;
    }
    cdelay(pause_units);
}

// Another instrument: only the program-present flags of its programs are
// collected, quietly; the main loop reloads its directory. The cached Master
// Table and program-list directory were the other instrument's.
void collect_programs(UtilityCall& u) {
    *u.changed = 1;
    common('w', slot_master_cache, 0);
    common('w', slot_plist_cache, 0);
    for (int16_t i = slot_program_first; i <= slot_program_last; ++i)
        common('w', i, 0);
    int16_t rc = xfer_setup(u.id, u.host_id, transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts(" In con px  - any key\r\n");
            wait_key();
        }
        return;
    }
    u.reply[0] = 'y';
    int16_t status = dir_reply_size;
    req_dr(static_cast<int16_t>(-type_program), 0, u.reply, &status, nullptr);
    close_transfer();
}

// A failed connection leaves no instrument open here, but MIDI stays usable
// for the MIDI tools for the rest of the call (slot 3 stays 1).
void exp_con(UtilityCall& u, bool needed) {
    if (needed) pc::con_puts("\n\r\aMUST FIRST OPEN DEVICE\n\r");
    const int16_t old_id = u.id;
    pc::con_puts("\r\n\r\nOPEN New Ormeland Device.");
    pc::con_puts("\r\nDevice  Id  Number ? (0 to 126) ==> ");
    int16_t id = 0;
    if (read_number(&id, u.device_info, false) != 0) {
        cdelay(pause_units);
        return;
    }
    if (id < 0 || id > highest_new_id) {
        pc::con_puts("\r\nOUT OF RANGE!\a");
        cdelay(pause_units);
        return;
    }
    pc::con_clrscr();
    pc::con_printf("\r\nNew Device ID  = %d\r\n", id);
    pc::con_puts("\r\n\r\n");
    if (u.Ramzone == 0) {
        pc::con_puts("No MIDI \n\rAny key\a");
        wait_key();
        return;
    }
    u.id = id;
    int16_t rc = con_px(u.id, u.host_id, u.device_info);
    common('w', slot_open, 1);
    if (rc != 0) {
        u.id = -1;
        *u.changed = 1;
        return;
    }
    if (u.id != old_id) collect_programs(u);
}

void run_item(UtilityCall& u, int16_t item) {
    if (item != item_bld_sng) pc::con_clrscr();
    const int16_t dialog = static_cast<int16_t>(u.level + 1);
    switch (item) {
    case item_req_dir:
        req_dir(u);
        break;
    case item_load_ob:
        load_ob(u);
        break;
    case item_save_ob:
        save_ob(u);
        break;
    case item_del_obj:
        del_obj(u);
        break;
    case item_mid_dpf:
        midi_utility(dialog, mu_capture, mu_larger_memory, u.table);
        break;
    case item_fil_dpm:
        midi_utility(dialog, mu_load_file, mu_larger_memory, u.table);
        break;
    case item_chg_prg:
        prog_change(u.device_info);
        common('w', slot_master_cache, 0); // the instrument may play another program now
        break;
    case item_put_fil:
        put_fil(u);
        break;
    case item_get_fil:
        get_fil(u);
        break;
    case item_int_trc:
        tk_itrace();
        break;
    case item_exp_con:
        exp_con(u, u.pending != no_item);
        break;
    case item_bld_sng:
        song_file(0);
        break;
    default: // Upd Dis: the next pass reads the display again
        break;
    }
}

bool needs_instrument(int16_t item) {
    return item >= item_req_dir && item <= item_del_obj;
}

void run_passes(UtilityCall& u) {
    for (;;) {
        show_pass(u);
        int16_t r = movescrn(u.menu, u.cursor, utility_last);
        if (r < 0) continue; // Esc, '?' and other keys leave nothing
        u.cursor = r;
        if (r == item_quit) return;
        if (u.id < 0 && needs_instrument(r)) {
            u.pending = r;
            run_item(u, item_exp_con);
        } else {
            run_item(u, r);
        }
        if (u.pending != no_item && u.id >= 0) run_item(u, u.pending);
        u.pending = no_item;
    }
}

} // namespace

// A missing screen file changes nothing: the object held is returned as it
// came, so that the main loop does not lose track of it.
int16_t utility(int16_t level, const int16_t* device_id, int16_t host_id, mem_obj* object_buffer,
                int16_t obj_size, int16_t bufsize, int16_t, uint8_t* device_info, int16_t* changed,
                param_rec* table, int32_t Ramzone) {
    UtilityCall u{};
    u.level = level;
    u.id = *device_id;
    u.host_id = host_id;
    u.buffer = object_buffer;
    u.obj_size = obj_size;
    u.bufsize = bufsize;
    u.device_info = device_info;
    u.changed = changed;
    u.table = table;
    u.Ramzone = Ramzone;
    u.cursor = item_req_dir;
    u.pending = no_item;
    std::memcpy(u.menu, utility_menu, sizeof u.menu);
    init_obj_buffer(object_buffer);
    win_on(level, 1, 1, pc::screen_cols, pc::screen_rows, row(u, par_main_back),
           row(u, par_main_text));
    u.menu[utility_last + 1].x = row(u, par_main_hot);
    u.screen = inpchain(chain_screen_file, screen_name(), screen_line_size);
    if (!u.screen) {
        pc::con_printf("\r\n\r\nScreen file %s missing, Check active dir.\r\n", screen_name());
        wait_key();
        win_off(level);
        return u.obj_size;
    }
    if (Ramzone != 0) common('w', slot_open, 1);
    run_passes(u);
    win_off(level);
    dechain(u.screen);
    u.screen = nullptr;
    if (u.id < 0) common('w', slot_open, 0);
    return u.obj_size;
}

void song_file(int16_t) {
    std::string dir = pc::dos_getcwd();
    if (dir.size() >= size_t(song_path_room)) {
        pc::con_puts("\n\r\n\r\n\rError. Path name too long\n\rAny Key to Continue.");
        wait_key();
        return;
    }
    std::string path = dir;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += "MADRIGO";
    pc::con_printf("\n\r\n\r\n\rRunning %s ", path.c_str());
    int status = pc::dos_spawn(path.c_str(), {"tavro.exe", "/q"});
    if (status == 0) return;
    if (status == -1) {
        int err = errno;
        pc::con_printf("\n\rError %d trying to run %s\n\r", err, path.c_str());
        pc::con_printf("\a%s - Any Key to Continue.", std::strerror(err));
    } else {
        // It ran: its own messages said what went wrong, and its status is
        // what there is to show, not a system error number.
        pc::con_printf("\n\r%s ended with status %d\n\r", path.c_str(), status);
        pc::con_puts("\aAny Key to Continue.");
    }
    wait_key();
}
