// What the device screens take from the edition that runs: the utility's and
// the front panel's screen files and, where the editor is linked, the panel's
// play keys with the audition's entries.
#pragma once
#include <cstdint>

struct param_rec;
struct list_context;

// The front panel's F1 to F8 and F9.
using play_note_entry = void (*)(int16_t* level, param_rec* table, int16_t key, list_context* ctx,
                                 uint8_t* device_info, int16_t host_id, int16_t device_id,
                                 int16_t program, int16_t channel);
using new_play_par_entry = void (*)(int16_t* level, param_rec* table, list_context* ctx);

struct device_edition {
    const char* utility_screen;      // tavrou.scr
    const char* panel_screen;        // tavrop.scr
    bool panel_play_keys;            // F1 to F9 on the front panel
    play_note_entry play_note;       // null in the librarian
    new_play_par_entry new_play_par; // null in the librarian
};

// The running edition's part; the program sets it at start. Null: the
// utility's and the panel's own screen files, and no play keys.
extern const device_edition* running_device_edition;
