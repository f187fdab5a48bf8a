// The edition record: what tells TAVRO and BRISTAN apart. Each program's main
// fills one in and hands it to tavro_main; the librarian leaves the editor and
// audition entries null, so it links no editor code.
#pragma once
#include <cstdint>

#include "device/device_edition.h"

struct param_rec;
struct chain_link;
struct mem_obj;

// Main-menu action 0: the Edit, List and Print front end.
using editor_entry = int16_t (*)(int16_t level, chain_link** memory_root, mem_obj* object_buffer,
                                 int16_t bufsize, chain_link** dev_dir_root, int16_t device_id,
                                 int16_t host_id, param_rec* table, uint8_t* device_info,
                                 int32_t Ramzone);
// Ends what the audition left sounding, before an end of the program.
using silence_entry = void (*)();

constexpr int banner_letter_lines = 7;

struct edition {
    const char* program_name;                       // "TAVRO", "BRISTAN"
    const char* block_letters[banner_letter_lines]; // the name drawn for the banner
    const char* product_line;                       // with its "\r\n"
    const char* maker_indent;                       // blanks before the maker's name
    const char* main_screen;                        // tavrom.scr
    const char* first_label;                        // label of main-menu row 0
    const char* first_caption;                      // written under it at (2,2)
    editor_entry editor;                            // null: action 0 only repaints
    silence_entry silence;
    device_edition device; // the utility's and the panel's part
};

// The edition that is running; tavro_main sets it and running_device_edition
// (its device part) before anything else runs.
extern const edition* the_edition;

// The ends of the program (Ctrl-Break, error_abort): the audition's notes get
// their offs and its controllers their rest values, then the MIDI interface
// is closed.
void close_for_end();
