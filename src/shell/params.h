// Parameter tables and their text files: the main table (tavro.par) and the
// audition's play table (tavrop.par).
#pragma once
#include <cstdint>

constexpr int param_text_size = 46;

// In an object-type row value is the enable flag, min the object type and max
// the offset of the object's name (0 none).
struct param_rec {
    int32_t value;
    int32_t min;
    int32_t max;
    char text[param_text_size];
};

constexpr int32_t ram_marker = 0x5052414D;

// Main table rows.
constexpr int16_t param_rows = 50;
constexpr int16_t par_mode = 0;
constexpr int16_t par_main_back = 1;
constexpr int16_t par_main_text = 2;
constexpr int16_t par_main_hot = 3;
constexpr int16_t par_list_back = 4;
constexpr int16_t par_list_text = 5;
constexpr int16_t par_list_select = 6;
constexpr int16_t par_popup_back = 7;
constexpr int16_t par_popup_text = 8;
constexpr int16_t par_text_mode = 9;
constexpr int16_t par_msg_timing = 10;
constexpr int16_t par_midi_thru = 11;
constexpr int16_t par_interface = 12;
constexpr int16_t par_midi_loc = 13; // hexadecimal in the file
constexpr int16_t par_mpu_irq = 14;
constexpr int16_t par_midiator = 15;
constexpr int16_t par_video = 16;
constexpr int16_t par_obj_info = 17;
constexpr int16_t par_sysex_info = 18;
constexpr int16_t par_ram_size = 19;
constexpr int16_t par_sb_loc = 20; // hexadecimal in the file
constexpr int16_t par_sb_irq = 21;
constexpr int16_t par_midi_timeout = 22;
constexpr int16_t par_terminator = 23; // last numeric row of the main file
constexpr int16_t type_row = 24;       // first object-type row
constexpr int16_t par_end_row = 49;    // object-type list end (type 0)

// Play table rows.
constexpr int16_t play_rows = 19;
constexpr int16_t play_velocity = 0;
constexpr int16_t play_length = 1;
constexpr int16_t play_ctrl_number = 2;
constexpr int16_t play_ctrl_on = 3;
constexpr int16_t play_ctrl_off = 4;
constexpr int16_t play_alt_number = 5;
constexpr int16_t play_alt_on = 6;
constexpr int16_t play_alt_off = 7;
constexpr int16_t play_rshift_mode = 8;
constexpr int16_t play_rshift_on = 9;
constexpr int16_t play_rshift_off = 10;
constexpr int16_t play_channel = 11;
constexpr int16_t play_program = 12;
constexpr int16_t play_f1_note = 13;
constexpr int16_t play_chord_1 = 14; // to play_chord_1 + 3
constexpr int16_t play_end_row = 18;

extern param_rec param_table[param_rows];
extern param_rec play_table[play_rows];

// last: the last numeric row (23 main, 18 play). Object-type rows are read
// only into param_table, and never beyond its 50 rows.
void get_parm(const char* name, int16_t last, param_rec* table);
// 0 written or declined, -2 failure (the old file is left as it was).
int16_t file_update(param_rec* table, int16_t last_row, int16_t first_type_row, const char* name);
int error_defaults(const char* msg, const char* name);

// Both tables back to their built-in values (tests).
void params_reset();
