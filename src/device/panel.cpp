// The instrument's front panel from the PC keyboard: a window over the panel
// drawing with a hot-key menu of its 48 buttons, the instrument's display
// read back before every choice, and in TAVRO the audition keys on the
// channel and program that the display shows. Every press of the run goes
// through push_button, which paces presses and keeps the SysX ID page's rules.
#include "device/panel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/list_context.h"
#include "device/objread.h"
#include "device/sysex.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/chain.h"
#include "device/device_edition.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"

PanelState panel_state;

void front_panel_reset() {
    panel_state = PanelState{};
}

// clang-format off
menu_item panel_menu[panel_last_row + 2] = {
    {2, 12, " P ", 11, 0, 0, 1, 0},
    {13, 12, " L ", 11, 1, 0, 2, 1},
    {21, 12, " R ", 11, 4, 1, 3, 2},
    {26, 12, " F ", 11, 4, 2, 5, 3},
    {24, 14, "\x06^F", 3, 4, 4, 7, 4},
    {32, 12, " D ", 11, 7, 3, 6, 5},
    {37, 12, " U ", 11, 7, 5, 8, 6},
    {35, 14, "\x15^U", 6, 7, 4, 10, 7},
    {43, 12, " N ", 11, 10, 6, 9, 8},
    {48, 12, " Y ", 11, 10, 8, 26, 9},
    {46, 14, "\x19^Y", 9, 10, 7, 10, 10},
    {23, 6, " A ", 20, 6, 14, 12, 11},
    {26, 6, " B ", 20, 6, 11, 13, 12},
    {29, 6, " C ", 20, 6, 12, 15, 13},
    {14, 6, " ENTER ", 20, 6, 14, 11, 14},
    {34, 6, " STORE ", 35, 15, 11, 15, 15},
    {10, 4, " 0 ", 16, 14, 16, 17, 16},
    {14, 4, " 1 ", 17, 14, 16, 18, 17},
    {18, 4, " 2 ", 18, 14, 17, 19, 18},
    {22, 4, " 3 ", 19, 14, 18, 20, 19},
    {26, 4, " 4 ", 20, 14, 19, 21, 20},
    {30, 4, " 5 ", 21, 14, 20, 22, 21},
    {34, 4, " 6 ", 22, 14, 21, 23, 22},
    {38, 4, " 7 ", 23, 14, 22, 24, 23},
    {42, 4, " 8 ", 24, 14, 23, 25, 24},
    {46, 4, " 9 ", 25, 14, 24, 25, 25},
    {56, 12, " Q ", 26, 26, 9, 26, 26},
    {13, 5, "!bm", 17, 14, 38, 28, 27},
    {17, 5, "@", 18, 14, 27, 29, 28},
    {21, 5, "#sp", 19, 14, 28, 30, 29},
    {25, 5, "$", 20, 14, 29, 31, 30},
    {29, 5, "%xp", 21, 14, 30, 32, 31},
    {33, 5, "^", 22, 14, 31, 33, 32},
    {37, 5, "&pg", 23, 14, 32, 34, 33},
    {41, 5, "*", 24, 14, 33, 35, 34},
    {45, 5, "(no", 25, 15, 34, 42, 35},
    {2, 6, "[ss", 36, 39, 36, 37, 36},
    {6, 6, "]", 37, 40, 36, 38, 37},
    {10, 6, "\\", 38, 41, 37, 27, 38},
    {2, 7, "{", 36, 39, 39, 40, 39},
    {6, 7, "}", 37, 40, 39, 41, 40},
    {10, 7, "|", 38, 41, 40, 27, 41},
    {50, 6, ":dm", 42, 45, 35, 43, 42},
    {54, 6, ",cr", 43, 46, 42, 44, 43},
    {58, 6, ">rr", 44, 47, 43, 44, 44},
    {50, 7, "<lr", 42, 45, 35, 46, 45},
    {54, 7, ".fr", 43, 46, 45, 47, 46},
    {58, 7, ";", 44, 47, 46, 47, 47},
    {14, 0, "1stc", 0, 0, 0, 0, 0},
};

const int16_t panel_code[panel_last_row + 1] = {
    -btn_p, -btn_l, -btn_r, -btn_f, -btn_ctrl_f, -btn_d, -btn_u, -btn_ctrl_u,
    -btn_n, -btn_y, -btn_ctrl_y, 32, 33, 34, btn_enter, btn_store,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
    0, // Q leaves the panel
    50, 51, 52, 53, 54, 55, 56, 57, 58,
    60, 61, 62, 63, 64, 65,
    66, 67, 68, 69, 70, 71,
};
// clang-format on

namespace {

constexpr uint8_t panel_msg = 0x64;
constexpr int32_t press_gap_ticks = 4; // a press goes more than this after the last
constexpr int16_t pause_units = 1000;
constexpr int16_t highest_sysex_id = 126; // Y on the SysX ID page stops here
constexpr int16_t sysx_at = 23;           // "SysX ID" in the display text
constexpr int16_t sysx_value_at = 30;
constexpr int16_t play_program_at = 13;
constexpr int16_t play_tries = 3;
constexpr int16_t updates_per_notice = 5;
constexpr int16_t walk_ups_new = 27, walk_ups_old = 8;
constexpr int16_t text_size = display_size - display_text_at;
constexpr int16_t hint_row = 17;
constexpr int16_t panel_p_x = 10, panel_p_y = 13; // the screen file's 'P', whole screen
constexpr int16_t start_cursor = 6;               // the U button
const char* const play_hint = "To Play, Press [F1] - [F8] .. New Play Parms = [F9]";

// ---- the display text ----

// A display buffer's text, always terminated, so that every pattern below
// stays inside it whatever the buffer holds.
struct DisplayText {
    char t[text_size];
    int16_t len;
};

DisplayText text_of(const char* display) {
    DisplayText d{};
    d.len = static_cast<int16_t>(strnlen(display + display_text_at, text_size - 1));
    std::memcpy(d.t, display + display_text_at, static_cast<size_t>(d.len));
    d.t[d.len] = '\0';
    return d;
}

char at(const DisplayText& d, int i) {
    return i >= 0 && i < d.len ? d.t[i] : '\0';
}

bool digit_at(const DisplayText& d, int i) {
    return std::isdigit(static_cast<unsigned char>(at(d, i))) != 0;
}

// The decimal number from index i, leading blanks skipped; 0 without digits.
int16_t number_at(const DisplayText& d, int i) {
    return i < d.len ? static_cast<int16_t>(std::atoi(d.t + i)) : 0;
}

bool on_sysx_page(const char* display) {
    DisplayText d = text_of(display);
    return d.len >= sysx_at + 7 && std::strncmp(d.t + sysx_at, "SysX ID", 7) == 0;
}

// Play mode as display_play knows it: the channel's index, or 0.
int16_t play_channel_at(const DisplayText& d) {
    if (at(d, 8) == 'C' && at(d, 9) == 'h') return 10;
    if (at(d, 5) == 'C' && at(d, 6) == 'h') return 7;
    return 0;
}

// The refusal stands on the top line, where the display text is written
// next: after its pause the line is cleared, so that no part of it stays
// beside a shorter display text.
void refuse_on_sysx_page(int16_t code) {
    pc::con_gotoxy(1, 1);
    if (code == btn_ctrl_y) pc::con_puts("0x1A ");
    exchange_input(0);
    pc::con_puts("Not Allowed for SysX ID\r\n\a");
    cdelay(pause_units);
    pc::con_gotoxy(1, 1);
    pc::con_clreol();
}

// Holds a press until more than 4 ticks after the last; a count that went
// back (midnight) lets it go at once.
void wait_press_gap() {
    int64_t last = panel_state.last_press_time;
    int64_t t = pc::bios_ticks();
    while (last <= t && t <= last + press_gap_ticks)
        t = pc::bios_ticks();
}

// ---- display_play ----

int16_t not_in_play(int16_t* channel, int16_t* program) {
    pc::con_puts("Put Display in `Play' mode\a\r\n");
    pc::con_puts("To ensure proper operation!\r\nThen, Any Key");
    wait_key();
    pc::con_puts("\r\n");
    *program = 0;
    *channel = 0;
    return 0;
}

// ---- ch_sys_exc ----

// One press of the walk to the SysX ID page, after its notice.
bool walk_press(int16_t* id, int16_t code, const char* display) {
    pc::con_clrscr();
    pc::con_puts("Wait for Display  (or Esc to abort)\r\n");
    return push_button(id, code, display) == 0;
}

bool walk_to_sysx_page(int16_t* id, const char* display, const uint8_t* device_info) {
    if (!walk_press(id, -btn_p, display)) return false;
    for (int i = 0; i < 2; i++)
        if (!walk_press(id, -btn_r, display)) return false;
    int ups = device_info[4] >= 5 ? walk_ups_new : walk_ups_old;
    for (int i = 0; i < ups; i++)
        if (!walk_press(id, -btn_u, display)) return false;
    return true;
}

// The SysX ID page with an ID the instrument can have: that ID, or -1.
int16_t sysx_page_value(const char* display) {
    DisplayText d = text_of(display);
    int16_t v = number_at(d, sysx_value_at);
    if (at(d, sysx_at) != 'S' || at(d, sysx_at + 1) != 'y' || v < 0 || v > highest_sysex_id) {
        pc::con_printf("%s\r\nDisplay Wrong for new SysX ID!\r\n", d.t);
        pc::con_puts("Check or change Expander SysX parameter!\r\nAny key to abort!\r\n\a");
        wait_key();
        return -1;
    }
    return v;
}

bool operator_agrees(int16_t v, int16_t new_id) {
    pc::con_clrscr();
    pc::con_puts("\aSysX ID Change with this operation!\r\n");
    pc::con_printf("Current SysX = %d\r\nNew SysX     = %d\r\n", v, new_id);
    pc::con_puts("Is SysX Change ok ([N/Y] ?\r\n");
    return yes_key();
}

// ---- the panel ----

// One run of the panel.
struct PanelRun {
    int16_t id; // the device ID copy
    char display[display_size];
    int16_t channel; // from the display, for the audition
    int16_t program;
    bool parsed;
    bool just_played;
    int16_t cursor;
    int16_t level; // for the audition's pop-ups
    list_context ctx;
    uint8_t placeholder[2]; // the audition's top object: no object
};

void draw_panel(chain_link* screen, bool play_keys, int16_t hint_x) {
    pc::con_clrscr();
    dispchain(screen);
    if (!play_keys) return;
    pc::con_gotoxy(hint_x, hint_row);
    pc::con_puts(play_hint);
}

void take_channel_program(PanelRun& run, int16_t channel, int16_t program) {
    run.channel = channel;
    run.program = program;
    run.parsed = true;
}

// "Ch" with a channel 00 to 19, a blank and a three-digit program.
bool parse_ch_form(PanelRun& run, const DisplayText& d) {
    const char* ch = std::strstr(d.t, "Ch");
    if (!ch) return false;
    int k = static_cast<int>(ch - d.t);
    char first = at(d, k + 2);
    if ((first != '0' && first != '1') || !digit_at(d, k + 3) || at(d, k + 4) != ' ' ||
        !digit_at(d, k + 5) || !digit_at(d, k + 6) || !digit_at(d, k + 7))
        return false;
    int c = 0, p = 0;
    if (std::sscanf(d.t + k + 2, "%d %d", &c, &p) != 2) return false;
    take_channel_program(run, static_cast<int16_t>(c), static_cast<int16_t>(p));
    return true;
}

// A 'C' near the start with a channel, then the program after a pair of
// blanks or after "#:".
void parse_c_form(PanelRun& run, const DisplayText& d) {
    int k = 1;
    for (; k <= 8; k++) {
        char first = at(d, k + 1);
        if (at(d, k) == 'C' && (first == '0' || first == '1') && digit_at(d, k + 2) &&
            at(d, k + 3) == ' ')
            break;
    }
    if (k > 8) return;
    const char* pair = std::strstr(d.t + k, "  ");
    if (pair) {
        int m = static_cast<int>(pair - d.t);
        if (digit_at(d, m - 1) && digit_at(d, m + 2) && digit_at(d, m + 3) && digit_at(d, m + 4))
            take_channel_program(run, number_at(d, k + 1), number_at(d, m + 2));
        return;
    }
    const char* mark = d.len > 18 ? std::strstr(d.t + 18, "#:") : nullptr;
    if (mark) take_channel_program(run, number_at(d, k + 1), number_at(d, int(mark - d.t) + 2));
}

void show_status(const PanelRun& run, bool play_keys) {
    if (play_keys) {
        pc::con_gotoxy(1, 3);
        if (run.parsed)
            pc::con_printf("Play Ch %2d Prg %3d  ", run.channel, run.program);
        else
            pc::con_puts("Play [Current Parms]");
    }
    pc::con_gotoxy(27, 2);
    pc::con_printf("Device ID %d", run.id);
}

// F1 to F8 play (true: the pass starts again); F9 edits the play parameters.
bool audition(PanelRun& run, int key, param_rec* table, uint8_t* device_info, int16_t host_id) {
    const device_edition* ed = running_device_edition;
    if (key == pc::scan::f9) {
        if (ed->new_play_par) ed->new_play_par(&run.level, table, &run.ctx);
        run.parsed = false;
        return false;
    }
    if (key < pc::scan::f1 || key > pc::scan::f8) return false;
    int x = pc::con_wherex(), y = pc::con_wherey();
    if (ed->play_note)
        ed->play_note(&run.level, table, static_cast<int16_t>(key), &run.ctx, device_info, host_id,
                      run.id, run.program, run.parsed ? run.channel : 0);
    pc::con_gotoxy(x, y);
    run.just_played = true;
    return true;
}

bool clears_master_cache(int16_t code) {
    return code == -btn_d || code == -btn_u || code == -btn_ctrl_u;
}

void start_run(PanelRun& run, int16_t id, int16_t level) {
    run = PanelRun{};
    run.id = id;
    run.cursor = start_cursor;
    run.level = static_cast<int16_t>(level + 1);
    run.placeholder[0] = 0xFF;
    run.placeholder[1] = 0x00;
    run.ctx.top_object = run.placeholder;
    run.ctx.current_object = run.placeholder;
    run.ctx.value = no_value;
    run.ctx.play_resolved = 0;
}

// The passes of the panel until the user leaves.
void run_panel(PanelRun& run, chain_link* screen, bool play_keys, uint8_t* device_info,
               int16_t host_id, param_rec* table) {
    const bool midi_on = table[par_mode].value != 0;
    for (;;) {
        if (pc::con_cell(panel_p_x, panel_p_y).ch != 'P') draw_panel(screen, play_keys, 5);
        movescrn(panel_menu, -1, panel_last_row);
        pc::con_gotoxy(1, 1);
        if (midi_on && run.id >= 0 && !run.just_played) {
            get_display(run.id, "", run.display);
            DisplayText d = text_of(run.display);
            if (play_keys && !parse_ch_form(run, d)) parse_c_form(run, d);
        }
        show_status(run, play_keys);
        int16_t r = movescrn(panel_menu, run.cursor, panel_last_row);
        run.just_played = false;
        if (r < menu_scan_base && play_keys &&
            audition(run, fkey_scan(menu_scan_base - r), table, device_info, host_id))
            continue;
        if (r >= 0) run.cursor = r;
        if (r == panel_quit_row) return;
        if (!midi_on) {
            pc::con_gotoxy(1, 1);
            pc::con_puts("Midi Disabled\a");
            continue;
        }
        if (r == menu_esc) return;
        if (r < 0 || r > panel_last_row) continue;
        push_button(&run.id, panel_code[r], run.display);
        if (clears_master_cache(panel_code[r])) common('w', slot_master_cache, 0);
    }
}

} // namespace

int16_t push_button(int16_t* device_id, int16_t code, const char* display) {
    midi_command(midi_uart_mode);
    exchange_input(1);
    midi_flush();
    const bool sysx = on_sysx_page(display);
    const bool navigation = code < 0;
    if (navigation) code = static_cast<int16_t>(-code);
    if (sysx && (!navigation || code == btn_ctrl_y)) {
        refuse_on_sysx_page(code);
        return 0;
    }
    // Like every message, a press carries 7-bit bytes only.
    if (*device_id < 0 || *device_id > 127 || code > 127) {
        exchange_input(0);
        return 0;
    }
    const uint8_t msg[7] = {sx_start,      0x07,  static_cast<uint8_t>(*device_id), panel_msg, 0x01,
                            uint8_t(code), sx_end};
    wait_press_gap();
    if (sys_excl_out(msg) == sx_esc) {
        exchange_input(0);
        return -1;
    }
    panel_state.last_press_time = pc::bios_ticks();
    exchange_input(0);
    const int16_t sent_id = *device_id;
    if (sysx && code == btn_y && *device_id < highest_sysex_id) ++*device_id;
    if (sysx && code == btn_n && *device_id > 0) --*device_id;
    // The ID is byte 6 of the Master Table: the cached copy no longer matches.
    if (*device_id != sent_id) common('w', slot_master_cache, 0);
    return 0;
}

int16_t display_play(int16_t device_id, int16_t* channel, int16_t* program, char* display,
                     const uint8_t*) {
    int16_t id = device_id;
    push_button(&id, -btn_f, display);
    push_button(&id, -btn_r, display);
    for (int16_t attempt = 1; attempt <= play_tries; attempt++) {
        if (get_display(id, "+", display) != 0) {
            pc::con_puts("Get display Aborted - Any key to continue\r\n");
            wait_key();
            return not_in_play(channel, program);
        }
        DisplayText d = text_of(display);
        if (int16_t ch_at = play_channel_at(d); ch_at != 0) {
            *program = number_at(d, play_program_at);
            *channel = number_at(d, ch_at);
            return 0;
        }
        if (attempt == 1) {
            pc::con_clrscr();
            pc::con_puts("Wait (Putting Expander in `PLAY' mode)\r\n");
        }
        for (int16_t i = 0; i < (attempt == 2 ? 2 : 1); i++)
            if (push_button(&id, -btn_p, display) != 0) return not_in_play(channel, program);
    }
    return not_in_play(channel, program);
}

int16_t ch_sys_exc(int16_t new_id, const int16_t* device_id, const uint8_t* device_info) {
    int16_t c = *device_id;
    char display[display_size] = {};
    // The walk of Y presses stops at 126: a larger ID would leave the
    // instrument at 126 and the caller believing the change failed.
    if (new_id < 0 || new_id > highest_sysex_id) {
        pc::con_printf("\aSysX ID %d out of range (0-126)!\r\n", new_id);
        return sysex_change_failed;
    }
    int16_t channel = 0, program = 0;
    display_play(c, &channel, &program, display, device_info);
    if (!walk_to_sysx_page(&c, display, device_info)) return sysex_change_failed;
    if (get_display(c, "+", display) != 0) {
        pc::con_puts("Get display Aborted in ch_sys_exc!\r\n");
        return sysex_change_failed;
    }
    int16_t v = sysx_page_value(display);
    if (v < 0) return sysex_change_failed;
    if (!operator_agrees(v, new_id)) {
        if (push_button(&c, -btn_p, display) != 0) return sysex_back_failed;
        return sysex_change_declined;
    }
    pc::con_puts("Continue waiting, this takes a while\r\n");
    int16_t d = static_cast<int16_t>(new_id - c);
    int16_t code = d >= 0 ? -btn_y : -btn_n;
    for (int16_t i = 1; i <= std::abs(d); i++) {
        if (push_button(&c, code, display) != 0) return sysex_change_failed;
        if (i % updates_per_notice == 0) {
            pc::con_clrscr();
            pc::con_puts("Wait for SysX to update (or Esc to abort)\r\n");
        }
    }
    if (push_button(&c, -btn_p, display) != 0) return sysex_changed_back_failed;
    return c;
}

int16_t panel(int16_t level, int16_t* device_id, int16_t host_id, mem_obj*, int16_t, int16_t,
              int16_t, uint8_t* device_info, param_rec* table) {
    const device_edition* ed = running_device_edition;
    const bool play_keys = ed && ed->panel_play_keys;
    const char* screen_file = ed ? ed->panel_screen : "tavrop.scr";
    win_on(level, 8, 5, 72, 23, static_cast<int16_t>(table[par_main_back].value),
           static_cast<int16_t>(table[par_main_text].value));
    panel_menu[panel_last_row + 1].x = static_cast<int16_t>(table[par_main_hot].value);
    chain_link* screen = inpchain(chain_screen_file, screen_file, screen_line_size);
    if (!screen) {
        pc::con_printf("\r\n\r\nScreen file %s missing, Check active dir.\r\n", screen_file);
        wait_key();
        win_off(level);
        return 0;
    }
    if (table[par_mode].value != 0) exchange_input(0);
    draw_panel(screen, play_keys, 6);
    PanelRun run;
    start_run(run, *device_id, level);
    run_panel(run, screen, play_keys, device_info, host_id, table);
    win_off(level);
    dechain(screen);
    *device_id = run.id;
    return 0;
}
