// The main menu's actions. Pop-ups open at level 1 in the pop-up colours; a
// pause is one second at the normal message timing. An action that leaves the
// screen standing sets keep_screen; every other has it repainted.
#include "app/main_actions.h"

#include "device/connect.h"
#include "device/panel.h"
#include "device/utility.h"
#include "objects/copy.h"
#include "objects/more.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "objects/select.h"
#include "pc/console.h"
#include "app/edition.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "app/main.h"
#include "app/mainscreen.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/slots.h"
#include "shell/window.h"

namespace {

constexpr int16_t popup_level = 1, dialog_level = 2;
constexpr int16_t pause_units = 1000;
// The numbers are rows of main_menu in mainscreen.cpp: 3 is EXPD/KBD, 4 SELECT, 5 COPY and 7 GET.
// cursor_put is where a refused PUT sends the cursor, the COPY row.
constexpr int16_t cursor_expd_kbd = 3, cursor_select = 4, cursor_put = 5, cursor_get = 7;
constexpr int16_t memory_list_form = -1; // the device id that selects the memory list

// Nothing closes the window by scope, so every path out of a caller, early returns included, has
// to reach win_off(popup_level).
void popup(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    win_on(popup_level, left, top, right, bottom, par16(par_popup_back), par16(par_popup_text));
}

void pause() {
    cdelay(pause_units);
}

// A refusal in a pop-up of its own: the message, a pause, the cursor moved.
void refuse(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* msg,
            int16_t cursor) {
    popup(left, top, right, bottom);
    pc::con_puts(msg);
    pause();
    shell.menu_cursor = cursor;
    win_off(popup_level);
}

void not_open(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    refuse(left, top, right, bottom, "\aExpander Not Open! ", cursor_expd_kbd);
}

void nothing_in_memory(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t cursor) {
    refuse(left, top, right, bottom, "\aNo Objects in Memory! ", cursor);
}

// Changes the state, its common slot and the label together so that they agree. The label offers
// the opposite step: CLOSE while the state is 1, OPEN while it is 0. front() and open_instrument()
// also write the slot alone, while they work with an instrument that does not yet count as open.
void set_open(int16_t state) {
    shell.expander_state = state;
    common('w', slot_open, state);
    shell.open_label = state ? " CLOSE  " : "  OPEN  ";
}

// The instrument counts as closed: its directory is dropped.
void drop_device_list() {
    // The pointer is cleared once the chain is released, so a second call finds nothing to
    // release. device_id is left alone; forget_instrument() and run_utility() set it to -1
    // themselves.
    if (shell.dev_dir) dechain(shell.dev_dir);
    shell.dev_dir = nullptr;
    set_open(0);
}

// The ID is asked again until it lies in -127 to 255, so that what reaches a
// System Exclusive message is always 0 to 127: a negative value is the loop
// test with its magnitude, above 127 the value less 128 without the Identity
// Request. 0 with the ID, -2 for Esc.
int16_t ask_id(int16_t* id) {
    pc::con_puts("Expander/Keyboard ID ==> ");
    for (;;) {
        int16_t r = int_in(id);
        if (r == -2) return -2;
        // Reads again without a message, and before *id is looked at.
        if (r == -1) continue;
        if (*id >= -127 && *id <= 255) return 0;
        pc::con_puts("\r\n\aOUT OF RANGE -127 TO 255\r\nREENTER => ");
    }
}

void run_editor() {
    if (!shell.ed->editor) return; // the librarian only paints the screen again
    // memory_filled, not the root, says whether a list exists, so with the flag at 0 the root is
    // nulled before its address is handed out. COPY, MORE and GET do the same.
    if (!shell.memory_filled) shell.memory_root = nullptr;
    shell.ed->editor(popup_level, &shell.memory_root, object_buffer, object_buffer_size,
                     &shell.dev_dir, shell.device_id, host_id_default, param_table,
                     shell.device_info, shell.Ramzone);
}

// An open instrument goes straight to panel(). With none open and par_mode not 0, the ID is asked
// and a connection made for this one session, without loading a directory, and given up after
// panel() returns. With par_mode at 0 the panel runs without the connection step.
void front() {
    if (shell.expander_state == 0 && param_table[par_mode].value != 0) {
        int16_t id = 0;
        popup(32, 3, 71, 7);
        if (ask_id(&id) == -2) {
            win_off(popup_level);
            return;
        }
        pc::con_clrscr();
        // con_px gets the number as typed, so 130 still says that the Identity Request is to be
        // skipped; it is stored as 2 only after success. Until then the ID is held in a local, so
        // a failure has no device_id to put back.
        if (con_px(id, -host_id_default, shell.device_info) != 0) {
            pause();
            win_off(popup_level);
            return;
        }
        win_off(popup_level);
        // The slot reads open while panel() runs, but expander_state stays 0, which is how the end
        // of the function knows that the connection was temporary.
        common('w', slot_open, 1);
        // The caches may hold another instrument's Master Table and lists.
        common('w', slot_master_cache, 0);
        common('w', slot_plist_cache, 0);
        shell.device_id = id > 127 ? id - 128 : id;
    }
    panel(popup_level, &shell.device_id, host_id_default, object_buffer, shell.buffer_object_size,
          object_buffer_size, par16(par_midi_thru), shell.device_info, param_table);
    // Reached with par_mode at 0 too: device_id then ends at -1 even if MORE had left an ID
    // standing when the directory became empty.
    if (shell.expander_state == 0) {
        common('w', slot_open, 0);
        shell.device_id = -1;
    }
}

void close_instrument() {
    popup(31, 3, 52, 5);
    pc::con_puts("ARE YOU SURE [N/Y]");
    if (!yes_key()) {
        win_off(popup_level);
        return;
    }
    win_off(popup_level);
    forget_instrument();
}

// The ID is read straight into shell.device_id, so each way out before success puts old_id back.
// The directory is read only after con_px succeeds, and the instrument counts as open only once
// there is a directory.
void open_instrument() {
    int16_t old_id = shell.device_id;
    popup(31, 3, 71, 7);
    // An out-of-range entry made before Esc has already overwritten device_id, so even a cancelled
    // prompt has to restore it.
    if (ask_id(&shell.device_id) == -2) {
        shell.device_id = old_id;
        win_off(popup_level);
        return;
    }
    pc::con_clrscr();
    int16_t typed = shell.device_id;
    shell.dir_req.device_id = typed;
    // For 130 the directory request gets 2, while typed stays 130 for con_px. A negative number
    // such as -5 goes to both unchanged.
    if (typed > 127) {
        shell.dir_req.device_id = typed - 128;
        pc::con_puts("ID Request Skipped\r\n");
    }
    if (typed < 0) pc::con_puts("LOOP TEST\r\n");
    // With a zone filter of 0 the opening ends here, before con_px is called.
    if (shell.Ramzone == 0) {
        pc::con_puts("No MIDI");
        pause();
        shell.device_id = old_id;
        win_off(popup_level);
        return;
    }
    if (con_px(typed, -host_id_default, shell.device_info) != 0) {
        shell.device_id = old_id;
        win_off(popup_level);
        return;
    }
    if (shell.device_id > 127) shell.device_id -= 128;
    // The slot is 1 only for the directory read and returns to 0 whatever the result; set_open(1)
    // further down raises it again once the directory is there.
    common('w', slot_open, 1);
    win_on(dialog_level, 32, 7, 79, 11, par16(par_popup_back), par16(par_popup_text));
    common('w', slot_master_cache, 0);
    common('w', slot_plist_cache, 0);
    // Cleared together with the two caches and before the read, so that nothing kept in these
    // slots from an earlier instrument outlives the change.
    for (int16_t i = slot_program_first; i <= slot_program_last; ++i)
        common('w', i, 0);
    shell.dev_dir = read_directory(&shell.dir_req, dir_reply_size);
    common('w', slot_open, 0);
    if (!shell.dev_dir) {
        pc::con_puts("\r\nDirectory Load Stopped\r\nPress Any Key");
        wait_key();
        shell.device_id = old_id;
        // The dialogue was opened over the pop-up, so it is closed first.
        win_off(dialog_level);
        win_off(popup_level);
        return;
    }
    win_off(dialog_level);
    win_off(popup_level);
    set_open(1);
    shell.menu_cursor = cursor_select;
}

void select_device_objects() {
    if (shell.expander_state == 0) {
        not_open(32, 5, 57, 9);
    } else if (sel_obj(shell.dev_dir, 0, par16(par_list_back), par16(par_list_text),
                       par16(par_list_select), &shell.device_list_top) < 0) {
        // A result below 0 is taken as a list with nothing to show: the remembered top row returns
        // to 1. refuse() is handed the cursor's present value, so the cursor stays where it is.
        shell.device_list_top = 1;
        refuse(32, 5, 71, 9, "\aNo Ram Objects In Expander!", shell.menu_cursor);
    }
    shell.keep_screen = 1;
}

// Emptiness shows in two ways, by the flag or by sel_obj finding nothing to list; both send the
// cursor to GET, where objects can be loaded.
void select_memory_objects() {
    if (!shell.memory_filled) {
        nothing_in_memory(24, 5, 49, 9, cursor_get);
    } else if (sel_obj(shell.memory_root, 1, par16(par_list_back), par16(par_list_text),
                       par16(par_list_select), &shell.memory_list_top) < 0) {
        shell.memory_list_top = 1;
        refuse(10, 5, 49, 9, "\aNo Objects In Memory!", cursor_get);
    }
    shell.keep_screen = 1;
}

void copy_device_to_memory() {
    if (shell.expander_state == 0) {
        not_open(32, 7, 57, 11);
        shell.keep_screen = 1;
        return;
    }
    if (!shell.memory_filled) shell.memory_root = nullptr;
    popup(31, 7, 80, 14);
    // The result replaces buffer_object_size, which FRONT and UTILITY later pass along with
    // object_buffer.
    shell.buffer_object_size =
        copy_dev_obj(shell.dev_dir, &shell.memory_root, object_buffer, object_buffer_size,
                     &shell.device_id, host_id_default, shell.device_info, shell.Ramzone);
    win_off(popup_level);
    // If the root is still null after the copy, the flag stays as it was, so a first copy that
    // brings nothing leaves memory counted as empty.
    if (shell.memory_root) shell.memory_filled = 1;
}

void press_any_key() {
    pc::con_puts("Press Any Key\r\n");
    wait_key();
}

void copy_memory_to_device() {
    // Memory is tested first, so with both lists missing the user is sent to GET and not to
    // EXPD/KBD.
    if (!shell.memory_filled) {
        nothing_in_memory(24, 7, 49, 11, cursor_get);
        return;
    }
    if (shell.expander_state == 0) {
        not_open(10, 7, 49, 14);
        return;
    }
    popup(1, 7, 50, 14);
    // The directory goes by address and the memory list by value: this copy can change the root of
    // the first but not of the second.
    shell.buffer_object_size =
        copy_mem_obj(&shell.dev_dir, shell.memory_root, object_buffer, object_buffer_size,
                     &shell.device_id, host_id_default, shell.device_info, shell.Ramzone);
    // A result of 0 or less holds the pop-up until a key is pressed, so that its text can be read
    // before the window goes.
    if (shell.buffer_object_size <= 0) press_any_key();
    win_off(popup_level);
}

void more_device_objects() {
    if (shell.expander_state == 0) {
        not_open(32, 10, 57, 14);
        shell.keep_screen = 1;
        return;
    }
    popup(31, 10, 80, 20);
    // A renumbered object that the instrument would not take goes to memory.
    if (!shell.memory_filled) shell.memory_root = nullptr;
    if (mod_menu(&shell.dev_dir, &shell.device_id, host_id_default, param_table, shell.device_info,
                 shell.Ramzone, &shell.memory_root) != 0)
        press_any_key();
    if (shell.memory_root) shell.memory_filled = 1;
    // State 1 promises the other actions a directory to work on, so one that has become empty
    // counts as closed.
    if (!shell.dev_dir) set_open(0); // device_id and device_info stay
    win_off(popup_level);
}

void more_memory_objects() {
    if (!shell.memory_filled) {
        nothing_in_memory(24, 10, 49, 14, cursor_get);
        return;
    }
    // mod_menu takes the ID by address, so the -1 that marks the memory list is put in a local and
    // shell.device_id keeps the instrument's number. The closing nullptr means that there is no
    // second list to receive objects.
    int16_t memory_id = memory_list_form;
    popup(1, 10, 50, 20);
    if (mod_menu(&shell.memory_root, &memory_id, host_id_default, param_table, shell.device_info,
                 shell.Ramzone, nullptr) != 0)
        press_any_key();
    // When the last object goes, the flag goes with it; otherwise the other actions would work on
    // a null list.
    if (!shell.memory_root) shell.memory_filled = 0;
    win_off(popup_level);
}

// Whatever GET's result, the list shows what it holds, so that objects a
// failing load added before it failed are neither hidden nor dropped later.
void get_file() {
    if (!shell.memory_filled) shell.memory_root = nullptr;
    popup(2, 4, 77, 12);
    int16_t r = load_file_obj(dialog_level, &shell.memory_root, object_buffer, object_buffer_size,
                              shell.open_file_name, shell.device_info, shell.Ramzone, param_table);
    shell.buffer_object_size = r;
    // The result decides how long the text stays: -3 waits for a key, -2 for one second, and -1 or
    // above closes the pop-up at once.
    if (r < -2) {
        pc::con_puts("Any key\r\n");
        wait_key();
    } else if (r == -2) {
        pause();
    }
    win_off(popup_level);
    shell.memory_filled = shell.memory_root ? 1 : 0;
    // The cursor moves on to SELECT for 0 or for any result above 1, provided the list holds
    // something; 1 and the negative results leave it in place.
    if (r >= 0 && r != 1 && shell.memory_root) shell.menu_cursor = cursor_select;
}

void put_file() {
    if (!shell.memory_filled) {
        nothing_in_memory(24, 5, 49, 9, cursor_put);
        shell.keep_screen = 1;
        return;
    }
    popup(1, 4, 79, 12);
    int16_t r = put_fi(dialog_level, shell.memory_root, -1, shell.open_file_name, param_table);
    // A result of -3 waits for a key and then for the pause as well, -2 only for the pause, and -1
    // for neither. Only 0 leaves the screen standing.
    if (r < -2) {
        pc::con_puts("Any key\r\n");
        wait_key();
    }
    if (r <= -2) pause();
    win_off(popup_level);
    if (r == 0) shell.keep_screen = 1;
}

// The utility's one returned object joins the memory list or replaces it.
// False when adding it failed (the pop-up is then closed already).
bool take_returned_object() {
    pc::con_puts("    ****Single Object Returned****\r\n");
    pc::con_puts("[Enter] =  No Action\r\n");
    pc::con_puts("[A] =      ADD To Existing MEMORY Objects \r\n");
    pc::con_puts("[R] =      Replace all MEMORY OBJECTS\r\n");
    pc::con_puts("ENTER OPTION [Enter/A/R] ? ");
    int key = upper_key();
    // R releases the old list and then takes the same path as A; with the flag now 0 the object
    // starts a new list. Any key other than A and R leaves memory as it was.
    if (key == 'R' && shell.memory_filled) {
        dechain_oms(shell.memory_root);
        shell.memory_root = nullptr;
        shell.memory_filled = 0;
    }
    if (key == 'R' || key == 'A') {
        int16_t err = 0;
        shell.memory_root = add_mem_obj(shell.memory_filled ? shell.memory_root : nullptr,
                                        object_buffer, shell.memory_filled, &err);
        if (err) {
            pc::con_puts("\r\nAny key");
            wait_key();
            // The directory is dropped here whether or not the utility reported a change. The
            // pop-up is closed here too, so run_utility() must return at once on false and not
            // close it again.
            if (shell.expander_state == 1) drop_device_list();
            win_off(popup_level);
            return false;
        }
        shell.memory_filled = 1;
    }
    pc::con_clrscr();
    return true;
}

void run_utility() {
    int16_t changed = 0;
    pc::con_clrscr();
    // The utility runs before this function opens its pop-up. A result above 0 is the size of one
    // object left in object_buffer; 0 or less means that none came back.
    shell.buffer_object_size =
        utility(popup_level, &shell.device_id, host_id_default, object_buffer,
                shell.buffer_object_size, object_buffer_size, par16(par_midi_thru),
                shell.device_info, &changed, param_table, shell.Ramzone);
    popup(1, 7, 50, 14);
    if (shell.buffer_object_size > 0) {
        if (!take_returned_object()) return;
    } else if (shell.memory_filled) {
        pc::con_puts("No object returned!");
        pc::con_puts("\r\nCurrent MEMORY OK!\r\n");
        pause();
    }
    // After a change the loaded directory is thrown away rather than brought up to date, and the
    // ID with it, so the instrument has to be opened again. Unlike forget_instrument(), this keeps
    // device_info.
    if (shell.expander_state == 1 && changed) {
        drop_device_list();
        shell.device_id = -1;
        pc::con_puts("\r\nNOTICE: You must re-open the Expander!\r\n\aPlease Wait!");
        pause();
    }
    win_off(popup_level);
}

// The result is passed on by run_action(): true keeps the inner loop going, false ends it. NEW
// ends the loop with false as well, so shell.quit is what tells the two apart.
bool quit() {
    popup(59, 3, 79, 5);
    pc::con_puts("ARE YOU SURE [N/Y]");
    bool yes = yes_key();
    win_off(popup_level);
    if (!yes) return true;
    pc::con_clrscr();
    shell.quit = true;
    return false;
}

} // namespace

void forget_instrument() {
    drop_device_list();
    for (int i = 0; i < device_info_bytes; ++i)
        if (i != 6) shell.device_info[i] = 0; // the setup version stays
    shell.device_id = -1;
}

// Larger values wrap: 65535 comes out as -1 and 70000 as 4464.
int16_t par16(int16_t row) {
    return static_cast<int16_t>(param_table[row].value);
}

bool run_action(int16_t r) {
    switch (r) {
    case action_editor:
        run_editor();
        return true;
    case action_new:
        // Returning false leads back to the outer pass, which applies the settings; par_reenter
        // carries new_par's result there.
        shell.par_reenter = new_par(popup_level, par16(par_popup_back), par16(par_popup_text),
                                    param_table, par_end_row, type_row, "tavro.par");
        return false;
    case action_front:
        front();
        return true;
    case action_expd_kbd:
        // One menu entry does both jobs, chosen by the same state from which set_open() picks the
        // label.
        if (shell.expander_state == 1)
            close_instrument();
        else
            open_instrument();
        return true;
    case action_get:
        get_file();
        return true;
    case action_put:
        put_file();
        return true;
    case action_utility:
        run_utility();
        return true;
    case action_quit:
        return quit();
    case select_device:
        select_device_objects();
        return true;
    case copy_to_memory:
        copy_device_to_memory();
        return true;
    case more_device:
        more_device_objects();
        return true;
    case select_memory:
        select_memory_objects();
        return true;
    case copy_to_device:
        copy_memory_to_device();
        return true;
    case more_memory:
        more_memory_objects();
        return true;
    default:
        // The menu's own results 4, 5 and 6 for SELECT, COPY and MORE have no case above, so they
        // land here unless a list has turned them into 11 to 16.
        shell.keep_screen = 1; // Esc, '?', another key, or no list chosen
        return true;
    }
}
