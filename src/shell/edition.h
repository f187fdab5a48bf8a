// The edition record: what tells TAVRO and BRISTAN apart. Each program's main
// fills one in and hands it to tavro_main; the librarian leaves the editor and
// audition entries null, so it links no editor code.
#pragma once
#include <cstdint>

struct param_rec;
struct chain_link;
struct list_context;
struct mem_obj;

// Main-menu action 0: the Edit, List and Print front end.
using editor_entry = int16_t (*)(int16_t level, chain_link** memory_root, mem_obj* object_buffer,
                                 int16_t bufsize, chain_link** dev_dir_root, int16_t device_id,
                                 int16_t host_id, param_rec* table, uint8_t* device_info,
                                 int32_t Ramzone);
// The front panel's F1 to F8 and F9.
using play_note_entry = void (*)(int16_t* level, param_rec* table, int16_t key, list_context* ctx,
                                 uint8_t* device_info, int16_t host_id, int16_t device_id,
                                 int16_t program, int16_t channel);
using new_play_par_entry = void (*)(int16_t* level, param_rec* table, list_context* ctx);
// Ends what the audition left sounding, before an end of the program.
using silence_entry = void (*)();

constexpr int banner_letter_lines = 7;

struct edition {
    const char* program_name;                       // "TAVRO", "BRISTAN"
    const char* block_letters[banner_letter_lines]; // the name drawn for the banner
    const char* product_line;                       // with its "\r\n"
    const char* maker_indent;                       // blanks before the maker's name
    const char* main_screen;                        // tavrom.scr
    const char* utility_screen;                     // tavrou.scr
    const char* panel_screen;                       // tavrop.scr
    const char* first_label;                        // label of main-menu row 0
    const char* first_caption;                      // written under it at (2,2)
    bool panel_play_keys;                           // F1 to F9 on the front panel
    editor_entry editor;                            // null: action 0 only repaints
    play_note_entry play_note;                      // null in the librarian
    new_play_par_entry new_play_par;
    silence_entry silence;
};

// The edition that is running, for the screens that differ between editions
// (the utility and the front panel read their screen files and play keys here).
extern const edition* the_edition;

// The ends of the program (Ctrl-Break, error_abort) call this before they
// close the MIDI interface: the audition's notes get their offs and its
// controllers their rest values.
void silence_edition();
