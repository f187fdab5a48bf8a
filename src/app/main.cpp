// Start-up, the outer and inner passes of the main screen, and the ends of the
// program. The actions of the main menu are in main_actions.cpp.
#include "app/main.h"

#include <cstdint>
#include <cstring>

#include "device/connect.h"
#include "device/panel.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "objects/objstore.h"
#include "pc/config.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/process.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/error_abort.h"
#include "app/ctrbreak.h"
#include "app/edition.h"
#include "shell/keys.h"
#include "app/main_actions.h"
#include "app/mainscreen.h"
#include "shell/menu.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/wait.h"
#include "shell/window.h"

ShellMain shell;

namespace {

constexpr int16_t dir_transfer_size = 256;
constexpr int16_t display_sysx_at = 29; // 24th character of the display text

// The rows whose change closes and opens the MIDI interface again.
constexpr int16_t reopen_row[reopen_rows] = {par_mode,     par_midi_thru, par_interface,
                                             par_midi_loc, par_mpu_irq,   par_midiator,
                                             par_sb_loc,   par_sb_irq};

void main_colours() {
    set_colours(par16(par_main_back), par16(par_main_text));
}

void take_interface_settings() {
    shell.kind = par16(par_interface);
    shell.address = shell.kind == kind_midiator ? par16(par_midiator) : par16(par_midi_loc);
    shell.irq = par16(par_mpu_irq);
    shell.sb_address = par16(par_sb_loc);
    shell.sb_irq = par16(par_sb_irq);
}

[[noreturn]] void fail_start(const char* msg, int status) {
    pc::con_puts(msg);
    pc::con_puts("\r\nProgram Will End. [Any Key]\r\n");
    wait_key();
    pc::dos_exit(status);
}

void start_up(const edition& ed) {
    install_handler();
    if (!open_object_buffer())
        fail_start("\r\n\aNot enough memory for the 32000-byte object buffer!\r\n", 1);
    pc::set_break_handler(ctr_break);
    pc::con_clrscr();
    for (int16_t i = 0; i < common_slot_count; ++i)
        common('w', i, 0);
    shell.saved_mode = pc::con_mode();
    shell.saved_attr = pc::con_attr();
    get_parm("tavro.par", par_terminator, param_table);
    shell.Ramzone = ramzone_of(param_table[par_mode].value);
    pc::con_textmode(par16(par_text_mode));
    common('w', slot_kind, par16(par_interface));
    take_interface_settings();
    main_colours();
    pc::con_clrscr();
    show_banner(ed, shell.kind, shell.address, shell.irq, shell.sb_address, shell.sb_irq);
    wait_key();
    pc::con_puts("\r\n");
    pc::con_clrscr();
    // A diagnostic run that cannot open its log has nothing to show for itself.
    if (shell.Ramzone == diagnostic_mode && ckmem() < 0)
        fail_start("\r\n\aThe allocation log could not be opened.\r\n", 1);
    win_on(0, 1, 1, 80, 25, par16(par_main_back), par16(par_main_text));
    shell.screen_chain = inpchain(chain_screen_file, ed.main_screen, screen_line_size);
    if (!shell.screen_chain) error_abort("\a\r\nError reading screen file\r\n", ed.main_screen);
}

void show_midi_disabled() {
    pc::con_puts(" **  All MIDI operations are disabled!\n\r");
    pc::con_puts(" **  Mode (Parameter 0) has been set to `0'!\n\r");
    pc::con_puts(" **  Use NEW PARMS sub-menu to open A MIDI interface as follows:\n\r");
    pc::con_puts("    1. Set parameter 11 - 15 and/or 20 for the desired interface!\n\r");
    pc::con_puts("    2. Set or re-set Mode (parameter 0) to `1' or `2'.\n\r");
    pc::con_puts("    3. Repeat step 1 and 2 until the interface opens.\n\r");
    pc::con_puts("\n\r");
    pc::con_puts("          Press Any Key to continue\n\r");
    wait_key();
}

// The MIDI layer acts only while slot 3 is set, so it is held at 1 for them.
void send_thru_commands() {
    int16_t was = common('r', slot_open, 0);
    common('w', slot_open, 1);
    if (par16(par_midi_thru) == 0) {
        midi_command(0x33);
        midi_command(0x88);
        midi_command(0x90);
    } else {
        midi_command(0x89);
        midi_command(0x91);
    }
    common('w', slot_open, was);
}

// The interface is closed and opened again when one of its rows changed; a
// failed open is not tried again until one of them changes once more.
void reopen_interface() {
    if (!shell.reopen_due) return;
    if (shell.interface_open) midi_close();
    shell.interface_open = 0;
    // the instrument was reached through the interface just closed
    if (shell.expander_state) forget_instrument();
    if (shell.Ramzone != 0) {
        shell.interface_open = 1;
        if (midi_open(shell.address, shell.irq, shell.kind, shell.sb_address, shell.sb_irq) == 0) {
            shell.interface_open = 0;
            shell.Ramzone = 0;
            param_table[par_mode].value = 0;
            show_midi_disabled();
        } else {
            send_thru_commands();
        }
    }
    shell.reopen_due = 0;
    for (int i = 0; i < reopen_rows; ++i)
        shell.reopen_snapshot[i] = param_table[reopen_row[i]].value;
}

// The MIDI layer's copy of the message timing, held within 16 bits.
void set_message_timing() {
    int32_t t = param_table[par_msg_timing].value;
    time_par = static_cast<int16_t>(t > INT16_MAX ? INT16_MAX : t < INT16_MIN ? INT16_MIN : t);
    set_msg_timing(t);
}

void outer_pass() {
    for (int i = 0; i < reopen_rows; ++i)
        if (param_table[reopen_row[i]].value != shell.reopen_snapshot[i]) shell.reopen_due = 1;
    save_wait(param_table);
    shell.keep_screen = 0;
    main_colours();
    main_menu[main_menu_last + 1].x = par16(par_main_hot);
    win_on(0, 1, 1, 80, 25, par16(par_main_back), par16(par_main_text));
    take_interface_settings();
    common('w', slot_kind, par16(par_interface));
    shell.Ramzone = ramzone_of(param_table[par_mode].value);
    common('w', slot_thru, par16(par_midi_thru));
    reopen_interface();
    pc::con_textmode(par16(par_text_mode));
    main_colours();
    set_message_timing();
    shell.dir_req.zone_filter = shell.Ramzone;
    shell.dir_req.type_rows = &param_table[type_row];
}

// The instrument's display in its box; the SysX ID page is left for Play mode.
void show_display() {
    pc::con_window(32, 11, 49, 14);
    pc::con_clrscr();
    pc::con_gotoxy(1, 2);
    get_display(shell.device_id, "", display_buffer);
    if (std::strncmp(display_buffer + display_sysx_at, "SysX ID", 7) != 0) return;
    int16_t channel = 0, program = 0;
    win_on(1, 30, 20, 80, 25, par16(par_popup_back), par16(par_popup_text));
    display_play(shell.device_id, &channel, &program, display_buffer, shell.device_info);
    win_off(1);
    set_colours(par16(par_list_back), par16(par_list_text));
    pc::con_window(32, 11, 49, 14);
    // The box shows what display_play read last, not the page it left.
    pc::con_clrscr();
    pc::con_gotoxy(1, 2);
    pc::con_puts(display_buffer + display_text_at);
}

void paint_main_screen() {
    if (shell.interface_open) exchange_input(0);
    win_off(0);
    if (!shell.keep_screen) {
        pc::con_clrscr();
        dispchain(shell.screen_chain);
    }
    movescrn(main_menu, -1, main_menu_last);
    pc::con_gotoxy(2, 2);
    pc::con_puts(shell.ed->first_caption);
    pc::con_gotoxy(32, 2);
    pc::con_puts(shell.open_label);
    if (shell.expander_state == 1) {
        set_colours(par16(par_list_back), par16(par_list_text));
        if (shell.Ramzone != 0 && shell.interface_open) show_display();
        pc::con_window(1, 1, pc::screen_cols, pc::screen_rows);
    }
    if (!shell.keep_screen) {
        if (shell.expander_state == 1) {
            shell.ram_used = draw_list(shell.dev_dir, device_list_left, &shell.device_list_top);
            set_colours(par16(par_list_back), par16(par_list_text));
            pc::con_gotoxy(4, 3);
            pc::con_printf("      DEVICE ID %3d     ", shell.device_id);
        } else {
            shell.device_list_top = 1;
            shell.ram_used = 50000;
        }
        if (shell.memory_filled == 1) {
            draw_list(shell.memory_root, memory_list_left, &shell.memory_list_top);
            set_colours(par16(par_list_back), par16(par_list_text));
            show_file_name(shell.open_file_name);
        } else {
            shell.memory_list_top = 1;
        }
    } else {
        pc::con_window(1, 1, pc::screen_cols, pc::screen_rows);
        shell.keep_screen = 0;
    }
    main_colours();
    if (param_table[par_ram_size].value > 0)
        show_ram_bar(param_table[par_ram_size].value, shell.ram_used);
    pc::con_gotoxy(32, 18);
    pc::con_printf(" PC Memory %6lu ", static_cast<unsigned long>(memleft()));
    pc::con_gotoxy(32, 24);
    pc::con_printf("    Rev %s", revision);
    show_midi_status(shell.interface_open != 0, shell.kind);
}

// SELECT, COPY and MORE ask which list: 'D' and 'M' make 11 to 16 of them.
int16_t which_list(int16_t r) {
    win_on(1, 30, 2 * r - 3, 51, 2 * r + 1, par16(par_popup_back), par16(par_popup_text));
    if (r == 5)
        pc::con_puts(" [D] ==> Dev to Mem\r\n [M] <== Mem to Dev\r\n  ");
    else
        pc::con_puts(" [D] Device Objects\r\n [M] Memory Objects\r\n  ");
    int key = upper_key();
    win_off(1);
    if (key == 'D') return r + 7;
    if (key == 'M') return r + 10;
    return r;
}

// One pass: the screen, one choice, its action. False when the inner loop ends.
bool inner_pass() {
    paint_main_screen();
    int16_t r;
    if (shell.par_reenter) {
        r = action_new;
    } else {
        r = movescrn(main_menu, shell.menu_cursor, main_menu_last);
        if (r >= 0) shell.menu_cursor = r;
        if (r >= 4 && r <= 6) r = which_list(r);
    }
    return run_action(r);
}

void quit_program() {
    pc::con_textmode(shell.saved_mode);
    pc::con_textattr(shell.saved_attr);
    pc::con_clrscr();
    if (shell.interface_open) midi_close();
    close_object_buffer();
}

} // namespace

int32_t ramzone_of(int32_t mode) {
    switch (mode) {
    case 0:
        return 0;
    case 1:
        return ram_marker;
    case 2:
        return all_zones_filter;
    default:
        return mode;
    }
}

void shell_main_reset() {
    shell = ShellMain{};
    shell.device_id = -1;
    shell.device_list_top = 1;
    shell.memory_list_top = 1;
    shell.menu_cursor = 3;
    shell.open_label = "  OPEN  ";
    std::strcpy(shell.open_file_name, "NO FILE OPEN.tav");
    shell.device_info[6] = 5;
    shell.dir_req = {&param_table[type_row], -1, host_id_default, dir_transfer_size, 0};
    for (int32_t& v : shell.reopen_snapshot)
        v = -1;
    shell.reopen_due = 1;
}

int tavro_main(const edition& ed) {
    shell_main_reset();
    shell.ed = &ed;
    the_edition = &ed;
    set_abort_close(close_for_end);
    running_device_edition = &ed.device;
    std::strcpy(main_menu[0].label, ed.first_label);
    // The PC names the mistakes of its own settings first, as a PC named
    // those of its start-up files before any program ran.
    pc::tell_config_mistakes();
    start_up(ed);
    while (!shell.quit) {
        outer_pass();
        while (inner_pass()) {
        }
    }
    quit_program();
    return 0;
}
