// The PARAMETER CHANGE screen of the main table (NEW) and of the play table
// (the audition's F9).
#include "shell/parscreen.h"

#include <cctype>
#include <climits>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/keys.h"
#include "shell/params.h"
#include "shell/msgtime.h"
#include "shell/window.h"

namespace {

constexpr int16_t middle_row = 12; // PgUp and PgDn stop here on the way
constexpr int16_t value_line = 8;
constexpr int16_t help_column = 17; // the interface kinds' second help line
constexpr int16_t pause_units = 1000;

struct ParScreen {
    int16_t other_row;          // the remembered row of the table not in use
    const param_rec* cursor_of; // the table par_cursor belongs to
};
ParScreen ps = {0, param_table};

bool window_form(int16_t level) {
    return level >= 0;
}

// Rows 13 and 20 of the main table are port addresses, shown in hexadecimal.
bool hex_shown(int16_t level, int16_t row) {
    return window_form(level) && (row == par_midi_loc || row == par_sb_loc);
}

// The interface kind and both addresses are typed in hexadecimal.
bool hex_typed(int16_t level, int16_t row) {
    return hex_shown(level, row) || (window_form(level) && row == par_interface);
}

void take_remembered_row(const param_rec* table) {
    if (table == ps.cursor_of) return;
    int16_t row = par_cursor;
    par_cursor = ps.other_row;
    ps.other_row = row;
    ps.cursor_of = table;
}

void draw_screen(int16_t level, const char* file_name) {
    pc::con_clrscr();
    pc::con_puts("     ====== PARAMETER CHANGE ======\r\n");
    pc::con_printf(" [%c]up  or [%c]dn  => Select Parameter\r\n", 30, 31);
    pc::con_puts(" [PgUp] or [PgDn] => Go to Top or Bottom of list\r\n");
    if (window_form(level))
        pc::con_puts(" Value    [Enter] => Change and Test\n\r");
    else
        pc::con_puts(" Value    [Enter] => Change\n\r");
    pc::con_printf(" [Ctrl]+[F]       => Update Parameter File %s\r\n", file_name);
    pc::con_puts(" [Esc] or [Enter] => Quit This Screen\r\n");
}

void draw_value(int16_t level, const param_rec* table, int16_t row, int16_t first_type_row) {
    const param_rec& r = table[row];
    pc::con_gotoxy(1, value_line);
    pc::con_printf("%66s", "");
    pc::con_gotoxy(1, value_line);
    if (row < first_type_row) {
        if (hex_shown(level, row))
            pc::con_printf("%-11lx  ", static_cast<unsigned long>(static_cast<uint32_t>(r.value)));
        else
            pc::con_printf("%-11ld  ", static_cast<long>(r.value));
    } else {
        pc::con_printf("%-2ld        %-3ld%-6ld", static_cast<long>(r.value),
                       static_cast<long>(r.min), static_cast<long>(r.max));
    }
    for (const char* p = r.text; *p; ++p)
        pc::con_putch(*p == '_' ? ' ' : *p);
    if (window_form(level)) {
        pc::con_gotoxy(help_column, value_line + 1);
        if (row == par_interface)
            pc::con_puts("5=SB1, 6=SB2, 7=SBASP16, 8=Media Vision   ");
        else
            pc::con_printf("%42s", "");
    }
    pc::con_gotoxy(1, value_line);
}

void update_file(param_rec* table, int16_t last_row, int16_t first_type_row,
                 const char* file_name) {
    pc::con_clrscr();
    pc::con_printf("\r\nUpdate %s File? [N/Y]\r\n", file_name);
    if (!yes_key()) return;
    if (file_update(table, last_row, first_type_row, file_name) < -1) {
        pc::con_printf("Error updating  %s, Check file!\r\n\aAny key", file_name);
        wait_key();
    }
}

// Reads the number that the typed key began: true with the value, false when
// no number could be read. The key that ended the number is consumed.
bool read_entry(int16_t level, int16_t row, int first_key, int64_t* value) {
    pc::con_puts("          \b\b\b\b\b\b\b\b\b\b");
    // The console's number input echoes the key it is given back.
    pc::key_ungetch(first_key);
    int got;
    if (hex_typed(level, row)) {
        got = pc::con_scan_hex_wide(value);
        // A 16-bit number, taken as signed; one beyond 16 bits stays as typed,
        // so that in_limits refuses it rather than a wrap taking it in.
        if (*value >= -0xFFFF && *value <= 0xFFFF) *value = static_cast<int16_t>(*value & 0xFFFF);
    } else {
        got = pc::con_scan_wide(value); // unwrapped, so that in_limits sees it
    }
    wait_key(); // an extended key ends it too
    return got == 1;
}

// A value beyond 32 bits is refused rather than wrapped into the row's range.
bool in_limits(const param_rec& r, int16_t row, int16_t first_type_row, int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) return false;
    if (row < first_type_row) return v >= r.min && v <= r.max;
    return (v == 0 || v == 1) && r.min > 0;
}

} // namespace

int16_t par_cursor = 0;

void parscreen_reset() {
    par_cursor = 0;
    ps = {0, param_table};
}

int16_t new_par(int16_t level, int16_t back, int16_t text, param_rec* table, int16_t last_row,
                int16_t first_type_row, const char* file_name) {
    take_remembered_row(table);
    if (par_cursor < 0 || par_cursor > last_row) par_cursor = 0;
    if (window_form(level)) win_on(level, 7, 3, 67, 14, back, text);
    draw_screen(level, file_name);
    for (;;) {
        draw_value(level, table, par_cursor, first_type_row);
        // A key by its character, an extended key by its scan code: the two
        // are not told apart.
        int16_t key = static_cast<int16_t>(read_key_code());
        switch (key) {
        case pc::scan::up:
            par_cursor = par_cursor == 0 ? last_row : par_cursor - 1;
            continue;
        case pc::scan::down:
            par_cursor = par_cursor == last_row ? 0 : par_cursor + 1;
            continue;
        case pc::scan::pgup:
            par_cursor = par_cursor > middle_row ? middle_row : 0;
            continue;
        case pc::scan::pgdn:
            par_cursor = par_cursor < middle_row ? middle_row : last_row;
            continue;
        case key_enter:
        case key_esc:
            if (window_form(level)) win_off(level);
            return 0;
        case key_ctrl_f:
            update_file(table, last_row, first_type_row, file_name);
            draw_screen(level, file_name);
            continue;
        default:
            break;
        }
        if (!std::isdigit(key) && key != '-' && key != '+') continue;
        int64_t v = 0;
        if (!read_entry(level, par_cursor, key, &v)) {
            pc::con_puts("\rBad entry!\a\r\n");
            cdelay(pause_units);
            if (window_form(level)) win_off(level);
            return 1;
        }
        param_rec& r = table[par_cursor];
        if (in_limits(r, par_cursor, first_type_row, v)) {
            r.value = static_cast<int32_t>(v);
        } else {
            pc::con_puts("\rOut of range!  \a");
            cdelay(pause_units);
        }
        if (window_form(level)) {
            win_off(level);
            return 1;
        }
    }
}
