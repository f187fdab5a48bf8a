// The parameter tables with their built-in values, and their text files.
// The files are read as a stream of words: each numeric row a number and its
// text, each object-type row three numbers and its text; the texts are not
// read back.
#include "shell/params.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/console.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/keys.h"
#include "shell/msgtime.h"

param_rec param_table[param_rows] = {
    {ram_marker, 0, 2147483647, "0__Mode_0=MIDI_OFF,_1=Get_RAM,_2=Get_ROM+RAM "},
    {1, 0, 7, "1__Main_screen_background_color              "},
    {14, 0, 15, "2__Main_screen_text_color                    "},
    {15, 0, 15, "3__Main_screen_First_Character_color         "},
    {7, 0, 7, "4__Device_Memory_windows_backgnd_color       "},
    {0, 0, 15, "5__Device_Memory_windows_text_color          "},
    {15, 0, 15, "6__Device_Memory_windows_selected_color      "},
    {3, 0, 7, "7__Pop_up_windows_background_color           "},
    {0, 0, 15, "8__Pop_up_windows_text_color                 "},
    {3, 2, 7, "9__Text_mode_2=mono___3=color___7=MDA        "},
    {10, -2000, 100, "10_Message_timing_value_(norm=10_=>_1.0_sec  "},
    {0, 0, 1, "11_Midi_THRU_0=off_1=on_(Full_MPU,PCMF_only) "},
    {0, 0, 9, "12_MIDI_0=MPU_1=C1_2=KEY_3=PCMF_4=MPU/UART   "},
    {816, 512, 12287, "13_MIDI_Loc(HEX)_(normMPU=$330,SndBlstr=$330)"},
    {2, 2, 15, "14_MPU_IRQ(02-15)_(normMPU=2,_SndBlstr=5)    "},
    {1101, 1101, 2255, "15_MIDIator__(1000_*_COM#)_+_MODEL__i.e._1101"},
    {1, 0, 1, "16_Video_(0_=_bios___1_=_direct)       "},
    {1, 0, 1, "17_Write_Obj_file:_0=noinfo,_1=info    "},
    {1, 0, 1, "18_Write_SysExcl_File:_0=noinfo,_1=info"},
    {23500, 0, 64000, "19_Ormeland_Ram_Size_(Rev_5.12_=_23500)"},
    {544, 528, 640, "20_Snd_Blstr_Loc__(HEX)_ie_$220,$240..."},
    {2, 2, 15, "21_Snd_Blstr_IRQ(02-15)__(Norm=5)     "},
    // One second: a reply time-out inside the row's own range.
    {10, 10, 999, "22_Midi_Timeout_(10=1.0_sec)           "},
    {0, 0, 0, "List_Terminator                        "},
    {1, 66, 0, "Master_Table__________(set_1_to_enable)"},
    {0, 68, 6, "LFO_Shape_____________(set_1_to_enable)"},
    {0, 69, 16, "Sound_Block___________(set_1_to_enable)"},
    {0, 70, 32, "Keyboard_Map__________(set_1_to_enable)"},
    {1, 71, 10, "MIDI_Program_List_____(set_1_to_enable)"},
    {0, 72, 0, "Edit_Menu_Definition__(set_1_to_enable)"},
    {0, 73, 0, "Edit_Menu_Group_______(set_1_to_enable)"},
    {0, 74, 0, "Edit_Menu_Entry_List__(set_1_to_enable)"},
    {1, 75, 28, "Intonation_Table______(set_1_to_enable)"},
    {0, 76, 0, "Compiled_Effects_Desc.(set_1_to_enable)"},
    {1, 77, 12, "Velocity_Map__________(set_1_to_enable)"},
    {0, 79, 0, "Editor_Descriptor_____(set_1_to_enable)"},
    {1, 80, 16, "Program_Data_Block____(set_1_to_enable)"},
    {0, 81, 0, "Layer_Data_Block______(set_1_to_enable)"},
    {0, 82, 0, "ASR_Parameter_Block___(set_1_to_enable)"},
    {0, 83, 0, "LFO_Parameter_Block___(set_1_to_enable)"},
    {0, 84, 0, "ENV_Parameter_Block___(set_1_to_enable)"},
    {0, 85, 0, "EFX_Parameter_Block___(set_1_to_enable)"},
    {0, 86, 0, "INV/NEG_Parameter_Blk_(set_1_to_enable)"},
    {0, 87, 0, "MXR_Parameter_Block___(set_1_to_enable)"},
    {1, 78, 12, "Pressure_Map_(1200)___(set_1_to_enable)"},
    {1, 91, 8, "Songs________(1200)___(set_1_to_enable)"},
    {1, 92, 48, "Perf_setups__(1200)___(set_1_to_enable)"},
    {1, 94, 10, "Prog_lists___(1200)___(set_1_to_enable)"},
    {1, 95, 10, "Bin_Maps_____(1200)___(set_1_to_enable)"},
    {0, 0, 0, "End_of_List__(DO_NOT_CHANGE)           "},
};

param_rec play_table[play_rows] = {
    {70, 1, 127, "Note_Velocity______(1_->_127)        "},
    {15, 0, 9999, "Note_Length_w/o_Lft_Shft__(100=1.00s)"},
    {1, 0, 127, "`Ctrl'_Midi_Control#_(1_=_Mod_Wheel) "},
    {127, 0, 127, "`Ctrl'_On__value_____(0_->_127)      "},
    {0, 0, 127, "`Ctrl'_Off_value_____(0_->_127)      "},
    {2, 0, 127, "`Alt'_Midi_Control#_(2_=_Breath_Ctl) "},
    {127, 0, 127, "`Alt'_On__value_____(0_->_127)       "},
    {0, 0, 127, "`Alt'_Off_value_____(0_->_127)       "},
    {1, 0, 1, "`RtShift'_0_=_A_Touch__1_=_Pitch_Bend"},
    {8191, -8192, 8191, "`RtShift'_On__(AT_0->127)(PB_+-_8191)"},
    {0, -8192, 8191, "`RtShift'_Off_(AT_0->127)(PB_+-_8191)"},
    {1, 1, 16, "MIDI_Channel_______(1_->_16)         "},
    {1, 0, 999, "MIDI_Program_Number                  "},
    {60, 0, 127, "`F1'_Note_(60_=_Middle_C)            "},
    {60, 0, 127, "Chord_note_1________(0_->_127)       "},
    {64, 0, 127, "Chord_note_2________(0_->_127)       "},
    {67, 0, 127, "Chord_note_3________(0_->_127)       "},
    {70, 0, 127, "Chord_note_4________(0_->_127)       "},
    {0, 0, 0, "End_of_list_-_Do_Not_Change          "},
};

namespace {

// The built-in values, kept for the tests' reset.
struct SavedTables {
    param_rec main[param_rows];
    param_rec play[play_rows];
};
const SavedTables built_in = [] {
    SavedTables t;
    std::memcpy(t.main, param_table, sizeof t.main);
    std::memcpy(t.play, play_table, sizeof t.play);
    return t;
}();

const char extra_line[] = "              5=SB1,_6=SB2,_7=SBASP16,_8=Media_Vision___\r\n";
constexpr int16_t extra_after_row = 12;
constexpr int max_line = 80; // a row's line with its CR LF

const char msg_drive[] = "\a\r\nDrive problem, file  ";
const char msg_no_file[] = "\a\r\nNo Setup file -> ";
const char msg_data[] = "\r\n\aData Error, file  ";
const char msg_sp[] = "\a\r\nFile format error (SP), file  ";
const char msg_ot[] = "\r\n\aFile format error (OT), file   ";
const char msg_close[] = "Error closing file  ";

bool is_main_file(const char* name) {
    return std::strlen(name) >= 6 && name[5] == '.';
}

bool is_hex_row(bool main_file, int16_t row) {
    return main_file && (row == par_midi_loc || row == par_sb_loc);
}

bool crit_recorded() {
    return crit_err_msg[0] != '\0';
}

// The words of a parameter file, read one character at a time so that a
// critical error shows at the row where it happened.
struct ParReader {
    pc::DosFile* f;
    int held; // a character read ahead, or -2
};

int rd_get(ParReader& r) {
    if (r.held != -2) {
        int c = r.held;
        r.held = -2;
        return c;
    }
    return pc::dos_fgetc(r.f);
}

// The first character after white space, or EOF.
int rd_skip_space(ParReader& r) {
    int c;
    do
        c = rd_get(r);
    while (c != EOF && std::isspace(c));
    return c;
}

// A number as "%ld" (or "%lx") reads it: 1 read, 0 no number here, EOF at the
// end of the file. Digits beyond 32 bits saturate instead of wrapping.
int rd_number(ParReader& r, int32_t* v, bool hex) {
    int c = rd_skip_space(r);
    if (c == EOF) return EOF;
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = (c == '-');
        c = rd_get(r);
    }
    int base = hex ? 16 : 10;
    uint64_t n = 0;
    int digits = 0;
    // "%lx" takes a 0x in front of the digits.
    if (hex && c == '0') {
        int x = rd_get(r);
        if (x == 'x' || x == 'X') {
            digits = 1;
            c = rd_get(r);
        } else {
            r.held = x;
        }
    }
    for (;; c = rd_get(r), digits++) {
        int d = std::isdigit(c)             ? c - '0'
                : (hex && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10
                                            : -1;
        if (d < 0) break;
        if (n < 0x100000000ull) n = n * base + d;
    }
    r.held = c;
    if (digits == 0) return 0;
    if (hex) {
        // Written as the 32-bit pattern of the value.
        uint32_t u = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
        *v = static_cast<int32_t>(negative ? 0u - u : u);
    } else {
        int64_t s = negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
        *v = s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
    }
    return 1;
}

// Skips one word, however long: nothing of it is kept. EOF when none is left.
int rd_word(ParReader& r) {
    int c = rd_skip_space(r);
    if (c == EOF) return EOF;
    while (c != EOF && !std::isspace(c))
        c = rd_get(r);
    return 1;
}

// Ends a read: the file is closed and the user told; false to stop.
bool read_fails(ParReader& r, const char* msg, const char* name) {
    pc::dos_fclose(r.f);
    error_defaults(msg, name);
    return false;
}

// Rows 0 to last, a number and a word each. True when the type rows follow.
bool read_numeric_rows(ParReader& r, int16_t last, param_rec* table, bool main_file,
                       const char* name) {
    for (int16_t i = 0; i <= last; i++) {
        clear_error();
        int32_t v = 0;
        int n = rd_number(r, &v, is_hex_row(main_file, i));
        if (n == 1) rd_word(r);
        if (n == 1 && main_file && i == extra_after_row) rd_word(r);
        if (n == EOF) break;
        if (crit_recorded()) return read_fails(r, msg_drive, name);
        if (n == 0) return read_fails(r, msg_data, name);
        table[i].value = v;
        if (i == last) {
            if (table[last].value != 0) break;
            return true;
        }
    }
    return read_fails(r, msg_sp, name);
}

// Object-type rows from last + 1 until the row of type 0. The last row of the
// table stays the end of the list: rows beyond it are not read.
bool read_type_rows(ParReader& r, int16_t first, int16_t rows, param_rec* table, const char* name) {
    for (int16_t i = first; i < rows; i++) {
        clear_error();
        int32_t v[3] = {0, 0, 0};
        int got = 0;
        int n = 0;
        while (got < 3 && (n = rd_number(r, &v[got], false)) == 1)
            got++;
        if (got == 3) rd_word(r);
        if (got == 0 && n == EOF) return true;
        if (crit_recorded()) return read_fails(r, msg_drive, name);
        bool end_row = (i == rows - 1);
        if (end_row && got == 3 && v[1] != 0) return true;
        if (got > 0) table[i].value = v[0];
        if (got > 1) table[i].min = v[1];
        if (got > 2) table[i].max = v[2];
        if (got < 3) return read_fails(r, msg_ot, name);
        if (v[1] == 0) return true;
    }
    return true;
}

// The rows of the table read into, whatever the file's name says it holds:
// nothing is stored beyond them. The play table ends with its last numeric row.
int16_t table_rows(const param_rec* table, int16_t last) {
    if (table == param_table) return param_rows;
    if (table == play_table) return play_rows;
    return static_cast<int16_t>(last + 1);
}

// The built-in rows of a table, or null for a table of no file.
const param_rec* built_in_rows(const param_rec* table) {
    if (table == param_table) return built_in.main;
    if (table == play_table) return built_in.play;
    return nullptr;
}

void report_replaced(bool main_file, int16_t row, int32_t read, const param_rec& def) {
    if (is_hex_row(main_file, row))
        pc::con_printf("  Parm %2d = %lx (%lx to %lx) => %lx\r\n", row,
                       static_cast<unsigned long>(static_cast<uint32_t>(read)),
                       static_cast<unsigned long>(def.min), static_cast<unsigned long>(def.max),
                       static_cast<unsigned long>(def.value));
    else
        pc::con_printf("  Parm %2d = %ld (%ld to %ld) => %ld\r\n", row, static_cast<long>(read),
                       static_cast<long>(def.min), static_cast<long>(def.max),
                       static_cast<long>(def.value));
}

// A setting read outside its row's limits would hold the program (a pause of
// minutes, a time-out that fails every transfer, colours that blink): the
// row's built-in value takes its place, and one message names them all.
void replace_out_of_range(param_rec* table, int16_t last, const char* name) {
    const param_rec* def = built_in_rows(table);
    if (def == nullptr) return;
    const bool main_file = is_main_file(name);
    bool told = false;
    for (int16_t i = 0; i < last; i++) { // the terminator row is no setting
        int32_t v = table[i].value;
        if (v >= def[i].min && v <= def[i].max) continue;
        if (!told) pc::con_printf("\a\r\nOut of range in %s, defaults used:\r\n", name);
        told = true;
        report_replaced(main_file, i, v, def[i]);
        table[i].value = def[i].value;
    }
    if (!told) return;
    pc::con_puts("[Any Key]\r\n");
    wait_key();
}

} // namespace

void params_reset() {
    std::memcpy(param_table, built_in.main, sizeof param_table);
    std::memcpy(play_table, built_in.play, sizeof play_table);
}

int error_defaults(const char* msg, const char* name) {
    pc::con_printf("%s %s       \r\n\a", msg, name);
    pc::con_puts("Defaults Will Be Used!! [Any Key]         \r\n");
    return wait_key();
}

void get_parm(const char* name, int16_t last, param_rec* table) {
    bool main_file = is_main_file(name);
    clear_error();
    pc::DosFile* f = pc::dos_fopen(name, "r");
    if (crit_recorded()) {
        if (f != nullptr) pc::dos_fclose(f);
        error_defaults(msg_drive, name);
        return;
    }
    if (f == nullptr) {
        error_defaults(msg_no_file, name);
        return;
    }
    int16_t rows = table_rows(table, last);
    if (last >= rows) last = static_cast<int16_t>(rows - 1);
    ParReader r{f, -2};
    if (read_numeric_rows(r, last, table, main_file, name) &&
        read_type_rows(r, static_cast<int16_t>(last + 1), rows, table, name) &&
        pc::dos_fclose(f) != 0)
        error_defaults(msg_close, name);
    // Also the rows read before a failure hold the file's values.
    replace_out_of_range(table, last, name);
}

namespace {

// A number left-justified in its field, and always followed by a blank so
// that a value that fills the field does not run into what follows.
int put_field(char* out, int32_t v, int width, bool hex) {
    int n = hex ? std::snprintf(out, 16, "%x", static_cast<uint32_t>(v))
                : std::snprintf(out, 16, "%ld", static_cast<long>(v));
    do
        out[n++] = ' ';
    while (n < width);
    out[n] = '\0';
    return n;
}

// One row's line with its CR LF; returns its length.
int format_row(char* line, const param_rec& row, int16_t i, bool main_file, bool type_line) {
    int n;
    if (type_line) {
        n = put_field(line, row.value, 2, false);
        n += put_field(line + n, row.min, 3, false);
        n += put_field(line + n, row.max, 6, false);
    } else {
        n = put_field(line, row.value, 11, is_hex_row(main_file, i));
    }
    n += std::snprintf(line + n, 64, "%.45s\r\n", row.text);
    return n;
}

bool put_text(pc::DosFile* f, const char* s, size_t n) {
    return pc::dos_fwrite(s, 1, n, f) == n;
}

// A write that failed: the new file is given up and the old one stays.
int16_t write_fails(pc::DosFile* f, const char* name) {
    if (f != nullptr) pc::dos_fdiscard(f);
    if (print_error() != -2) pc::con_printf("ERROR.. CAN NOT WRITE %s\r\nOld file kept\r\n", name);
    return -2;
}

} // namespace

int16_t file_update(param_rec* table, int16_t last_row, int16_t first_type_row, const char* name) {
    bool main_file = is_main_file(name);
    if (main_file && table[par_mode].value == 0) {
        pc::con_printf("\aRamzone = %d (disable midi)\n\rCONTINUE [N/Y]? ", 0);
        if (!yes_key()) {
            pc::con_puts("\n\rNO ACTION TAKEN!\a\n\r");
            cdelay(1000);
            return 0;
        }
    }
    // Written under a temporary name: the old file is replaced only when the
    // whole new one was written and closed.
    clear_error();
    pc::DosFile* f = pc::dos_fcreate_replace(name, false);
    if (crit_recorded()) return write_fails(f, name);
    if (f == nullptr) {
        pc::con_printf("ERROR.. CAN NOT CREATE NEW %s\r\nOld file kept\r\n", name);
        return -2;
    }
    for (int16_t i = 0; i <= last_row; i++) {
        char line[160];
        int len = format_row(line, table[i], i, main_file, i >= first_type_row);
        if (len > max_line) {
            pc::con_printf("ERROR.. Record too Long in %s Parm %d\r\nOld file kept\r\n", name, i);
            pc::dos_fdiscard(f);
            return -2;
        }
        clear_error();
        bool ok = put_text(f, line, static_cast<size_t>(len));
        if (ok && main_file && i == extra_after_row)
            ok = put_text(f, extra_line, sizeof extra_line - 1);
        if (!ok || crit_recorded()) return write_fails(f, name);
    }
    clear_error();
    if (pc::dos_fcommit(f) != 0) return write_fails(nullptr, name);
    pc::con_puts("FILE WRITTEN !\r\n");
    cdelay(1000);
    return 0;
}
