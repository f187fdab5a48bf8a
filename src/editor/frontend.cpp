// The Edit, List and Print front end: its three small menus, the table load,
// the print destination and the walk over the selected objects.
#include "editor/frontend.h"

#include <cstring>

#include "device/list_context.h"
#include "device/objwrite.h"
#include "device/xfer.h"
#include "editor/editor.h"
#include "editor/list_context.h"
#include "editor/lister.h"
#include "editor/tables.h"
#include "objects/objstore.h"
#include "objects/select.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/window.h"

// Runs one Edit, List or Print request from start to finish. edit_lst_obj asks the menus, loads
// the structure tables when tables_due says so, and hands over to walk, which passes the selected
// entries one by one through fetch, edit_lst_loop and, for an Edit, after_edit. An EditRun record
// carries the choices, the open window count, the message and the result between these steps.
// front_end outlives a run, so the tables and the print path are reused by the next one, while
// list_ctx is shared with the editor and must be reset around each run.
FrontEndState front_end = {1, {}, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

namespace {

// These codes travel in EditRun::result. end_run shows the message for -2 and -27 briefly and
// returns 0, while the other nonzero results are shown with their number, wait for a key and go
// back to the caller.
constexpr int16_t run_nothing_selected = -2;
constexpr int16_t run_get_failed = -3;
constexpr int16_t run_too_large = -4;
constexpr int16_t run_ended = -27; // by the operator
constexpr int16_t run_no_memory = -33;
constexpr int16_t run_crit_error = -222;
constexpr int16_t run_not_opened = -333;
constexpr int16_t run_restore_failed = -598;
constexpr int16_t run_window_error = -1565;
constexpr int16_t tables_failed = -1;
constexpr int16_t info_setup = 6; // device_info: the setup version

// The walk's choices and what it holds.
struct EditRun {
    int16_t level; // the caller's
    int16_t lev;   // the front end's level variable, one above while the run window is open
    chain_link** memory_root;
    mem_obj* buffer;
    int16_t bufsize;
    int16_t device_id;
    int16_t host_id;
    param_rec* table;
    uint8_t* device_info;
    int32_t Ramzone;
    int what;       // 'E', 'L', 'P' or 'F'
    int16_t source; // 1 the instrument, 0 memory, -1 not chosen
    bool form_feed;
    bool forced;
    int16_t load_mode;
    // Set right after each menu window opens, so a cancelled menu is counted too and
    // close_windows(R, R.menus) removes exactly what is on screen.
    int16_t menus; // menu windows open, from the caller's level up
    int16_t offset;
    bool printing;
    const char* message;
    // Zero lets the walk go on to the next object; a nonzero value ends it.
    int16_t result;
};

void popup(const EditRun& R, int16_t level, int16_t left, int16_t top, int16_t right,
           int16_t bottom) {
    win_on(level, left, top, right, bottom, static_cast<int16_t>(R.table[par_popup_back].value),
           static_cast<int16_t>(R.table[par_popup_text].value));
}

// Closes n windows from the caller's level up, the newest first.
void close_windows(const EditRun& R, int16_t n) {
    // With level 2 and n 3 this closes 4, 3 and 2. With n 0 it starts at level - 1 and closes
    // nothing.
    for (int16_t l = static_cast<int16_t>(R.level + n - 1); l >= R.level; l--)
        win_off(l);
}

bool ask_action(EditRun& R) {
    popup(R, R.level, 5, 3, 33, 8);
    R.menus = 1;
    pc::con_puts(" [E] Edit  Object Contents\r\n [L] List  Object Contents\r\n"
                 " [P] Print Object Contents\r\n");
    R.what = upper_key();
    if (R.what != 'E' && R.what != 'L' && R.what != 'P' && R.what != 'F') return false;
    // An Edit never reaches ask_nesting, so the choice that List and Print make there is fixed
    // here.
    if (R.what == 'E') list_ctx.all_objects = 0;
    return true;
}

bool ask_source(EditRun& R) {
    popup(R, static_cast<int16_t>(R.level + 1), 7, 7, 35, 12);
    R.menus = 2;
    if (R.what == 'F') {
        pc::con_puts(" Force Version From:\r\n [A] Ascii files\r\n [R] Raw   files\r\n");
    } else {
        pc::con_puts(" [D] Device Object \r\n [M] Memory Object \r\n");
        if (R.what == 'P') pc::con_puts(" [P] Page (Form Feed)\r\n");
    }
    int k = upper_key();
    if (R.what == 'F') {
        if (k != 'A' && k != 'R') return false;
        R.forced = true;
        // The forced load mode is kept by load_tables even when device_id is -1. source stays -1,
        // since an F run ends before the walk that would read it.
        R.load_mode = k == 'A' ? gs_build : gs_force_model;
        return true;
    }
    if (k != 'D' && k != 'M' && k != 'P') return false;
    R.source = k == 'D' ? 1 : 0;
    // The form feed choice also leaves source at 0, but edit_lst_obj goes to feed_page before a
    // source is needed.
    R.form_feed = R.what == 'P' && k == 'P';
    return true;
}

bool ask_nesting(EditRun& R) {
    popup(R, static_cast<int16_t>(R.level + 2), 9, 10, 37, 15);
    R.menus = 3;
    pc::con_puts(" [T] Top Object \r\n [A] All Objects\r\n");
    int k = upper_key();
    if (k != 'T' && k != 'A') return false;
    list_ctx.all_objects = k == 'A' ? 1 : 0;
    // Moves the table load window three rows down, from rows 11 to 21 to rows 14 to 24, because a
    // third menu is open by then.
    R.offset = 3;
    return true;
}

// print_to's dialogue in a window at level, left open: 1 the stream is open,
// 0 nothing chosen, or the failure's code after its message and key.
int16_t open_destination(EditRun& R, int16_t level, pc::DosFile** f) {
    // The path lives in front_end and not in the run, so print_to is handed what the previous run
    // left there.
    char* path = front_end.print_path;
    popup(R, level, 9, 9, 57, 16);
    if (print_to(path) <= 0) {
        pc::con_puts("\r\n\aNo action\r\n");
        cdelay(1000);
        return 0;
    }
    // Cleared just before the open, so that the print_error test below reports on this open and
    // not on an earlier operation.
    clear_error();
    *f = pc::dos_fopen(path, "w");
    // Tested ahead of the null stream so that a critical error keeps its own code. The stream may
    // still have been opened, so it is closed and nulled here; the caller gets a stream only with
    // result 1.
    if (print_error() == -2) {
        if (*f) pc::dos_fclose(*f);
        *f = nullptr;
        pc::con_puts("\r\nAny key");
        wait_key();
        return run_crit_error;
    }
    if (!*f) {
        pc::con_printf("'%s' not opened\r\nAny Key", path);
        wait_key();
        return run_not_opened;
    }
    return 1;
}

void print_failed() {
    pc::con_puts(
        "Error - Printer/Disc/ or OUT OF DISC SPACE!\a\n\rFile Incomplete!\n\rAny key \n\r");
    wait_key();
}

// Flushes after each line, so a full disc or failed printer is reported at the line that hit it
// and not only at the final close.
void print_line(const char* line) {
    pc::dos_fputs(line, list_ctx.print_file);
    if (pc::dos_fflush(list_ctx.print_file) != 0) print_failed();
}

// P followed by P: one page fed.
int16_t feed_page(EditRun& R) {
    list_ctx.print_depth = 1;
    pc::DosFile* f = nullptr;
    // Two menus are open at this point, so the dialogue takes level + 2, and the close below
    // removes three windows whether or not the page was fed.
    int16_t r = open_destination(R, static_cast<int16_t>(R.level + 2), &f);
    if (r == 1) {
        pc::dos_fputs("\f", f);
        // A page that never reached the printer or the file is said so.
        if (pc::dos_fclose(f) != 0) print_failed();
        // The 1 for an open stream is internal; the caller of the run expects 0 for success.
        r = 0;
    }
    list_ctx.print_depth = 0;
    close_windows(R, 3);
    return r;
}

bool tables_due(const EditRun& R) {
    // The version byte is read as signed here and when load_tables stores it. A byte of 200
    // becomes -56 in both places; a cast in only one of them would make the versions differ and
    // reload the tables on every run.
    int16_t version = static_cast<int8_t>(R.device_info[info_setup]);
    return R.forced || !struct_tables.tables_loaded || version != front_end.loaded_version;
}

bool load_tables(EditRun& R) {
    FrontEndState& fe = front_end;
    // With device_id -1 an unforced load uses gs_force_model in place of the gs_read_cache set at
    // the start of the run.
    if (R.device_id == -1 && !R.forced) R.load_mode = gs_force_model;
    // level + menus is the first free window level: with three menus open from level 2 they hold
    // 2, 3 and 4, and this window takes 5.
    popup(R, static_cast<int16_t>(R.level + R.menus), 11, static_cast<int16_t>(11 + R.offset), 53,
          static_cast<int16_t>(21 + R.offset));
    fe.STN = static_cast<char*>(
        get_struct(R.load_mode, &fe.entbl, &fe.extbl, &fe.ohsidx, R.device_info));
    fe.OHS = static_cast<field_desc*>(
        get_struct(gs_hand_ohs, &fe.entbl, &fe.extbl, &fe.ohsidx, R.device_info));
    // Both tables are needed, so one missing fails the load. The menus and the load window are
    // closed first, which leaves the message on the caller's screen.
    if (!fe.STN || !fe.OHS) {
        fe.loaded_version = 0;
        close_windows(R, static_cast<int16_t>(R.menus + 1));
        pc::con_puts("Get Structure files error!\r\n\aAny key to continue\r\n");
        wait_key();
        return false;
    }
    fe.loaded_version = static_cast<int8_t>(R.device_info[info_setup]);
    // Only the load window goes; the menus stay open until walk or the F branch closes them.
    win_off(static_cast<int16_t>(R.level + R.menus));
    return true;
}

// The object of one selected entry, fetched into the object_buffer: its entry
// from here on, or null with the message and result set.
obj_dir* fetch(EditRun& R, obj_dir* e, obj_dir** dev_entry) {
    *dev_entry = nullptr;
    if (R.source == 1) {
        popup(R, R.lev, 30, 20, 80, 25);
        int16_t r = get_dev_obj(e, R.buffer, R.device_id, R.host_id, R.bufsize, R.device_info);
        win_off(R.lev);
        if (r <= 0) {
            R.message = r == -1 ? "Operator Aborted " : "ERROR -getting obj from Expander ";
            R.result = run_get_failed;
            return nullptr;
        }
        *dev_entry = e;
        // The entry inside the buffer describes the fetched image, while dev_entry keeps the
        // directory's own entry, which after_edit marks and whose presence tells it to write a
        // restored object back.
        return &R.buffer->dir;
    }
    // For a memory object the call serves as a check that can end the run; the edit works on e
    // itself and dev_entry stays null.
    if (get_mem_obj(e, R.buffer, R.bufsize) <= 0) {
        R.message = "FATAL ERROR -getting obj from memory ";
        R.result = run_too_large;
        return nullptr;
    }
    return e; // the memory object is changed in place
}

// One selected object through the editor; false ends the walk.
bool handle_object(EditRun& R, obj_dir* selected) {
    FrontEndState& fe = front_end;
    list_context* ctx = &list_ctx;
    // Replaces the "nothing selected" result and message that walk set beforehand, so those
    // survive only when no entry was found.
    R.result = 0;
    R.message = "Edit/List Error # ";
    obj_dir* dev_entry;
    obj_dir* e = fetch(R, selected, &dev_entry);
    if (!e) return false;
    uint8_t* data = e->data;
    int32_t size = obj_len(e);
    uint8_t* restore = nullptr;
    if (R.what == 'E') {
        // Only an Edit can change the object, so only an Edit keeps a copy. It is taken before the
        // editor runs and freed after after_edit, which may copy it back.
        restore = static_cast<uint8_t*>(log_malloc(static_cast<uint16_t>(size + 2)));
        if (!restore) {
            R.message = "Out of memory error# ";
            R.result = run_no_memory;
            return false;
        }
        std::memcpy(restore, data, size_t(size));
    }
    // These flags belong to one object. after_edit marks the directory entry when it finds
    // not_yet_sent at 0, so a value left over from the previous object would mark an entry that
    // was not sent.
    ctx->not_yet_sent = 1;
    ctx->changed = 0;
    ctx->play_resolved = 0;
    ctx->top_object = data;
    list_top_image(data, size);
    // A listing gets the screen without the run window, which is reopened afterwards. R.lev is
    // left alone meanwhile, so the level check in end_run still holds.
    if (R.what == 'L') win_off(R.level);
    int16_t r = edit_lst_loop(&R.lev, R.device_id, R.table, data, R.what == 'E' ? 1 : 0, R.source,
                              &R.message, fe.entbl, fe.STN, fe.ohsidx, fe.OHS, fe.extbl, ctx,
                              *R.memory_root, R.device_info, R.host_id);
    if (R.what == 'L') popup(R, R.level, 10, 5, 45, 10);
    R.result = r;
    if (R.what == 'E') {
        // The editor's Esc codes become run codes here. Even when the operator keeps the changes
        // the result is nonzero, so an Esc ends the whole walk and not just this object.
        R.result = after_edit(r, data, restore, e, dev_entry, &R.device_id, R.device_info,
                              R.Ramzone, &R.message);
        log_free(restore);
    }
    if (R.result != 0) {
        if (R.printing) print_line("#### ERROR OR ABORT #####\n");
        return false;
    }
    if (R.printing) print_line("############## END OF OBJECT ##############\n");
    return true;
}

int16_t end_run(EditRun& R) {
    get_one_data(nullptr, 0);
    if (R.printing) {
        // Output already said to have failed leaves no file it made behind.
        if (pc::dos_fflush(list_ctx.print_file) != 0)
            pc::dos_fclose_failed(list_ctx.print_file);
        else if (pc::dos_fclose(list_ctx.print_file) != 0)
            print_failed();
    }
    // The shared record keeps no stream that is closed.
    list_ctx.print_file = nullptr;
    list_ctx.print_depth = 0;
    list_top_image(nullptr, 0);
    if (R.result == 0) {
        // The editor must hand the level back as it found it, one above the caller's. With level
        // 2, lev must be 3; if it came back as 4, window 3 is closed and run_window_error
        // returned.
        if (R.lev != R.level + 1) {
            pc::con_printf("\aWindow error orig = %d, cur = %d\r\nAny Key", R.level, R.lev);
            wait_key();
            win_off(static_cast<int16_t>(R.lev - 1));
            return run_window_error;
        }
        win_off(R.level);
        return 0;
    }
    if (R.result == run_nothing_selected || R.result == run_ended) {
        pc::con_printf("%s\r\n", R.message);
        cdelay(1000);
        win_off(R.level);
        return 0;
    }
    pc::con_printf("%s%d\r\n", R.message, R.result);
    pc::con_puts("Any key\r\n");
    wait_key();
    win_off(R.level);
    return R.result;
}

int16_t walk(EditRun& R, chain_link** dev_dir_root) {
    // Assumed until handle_object runs, so an empty selection reaches end_run with this message
    // and returns 0.
    R.message = "\aNO OBJECTS SELECTED! ";
    R.result = run_nothing_selected;
    get_one_data(nullptr, 0);
    close_windows(R, R.menus);
    if (R.what == 'L') {
        win_off(0);
        pc::con_clrscr();
    }
    popup(R, R.level, 10, 5, 60, 10);
    R.lev = static_cast<int16_t>(R.level + 1);
    chain_link* list = R.source == 1 ? *dev_dir_root : *R.memory_root;
    if (R.printing) {
        int16_t r = open_destination(R, R.lev, &list_ctx.print_file);
        // Nothing has been listed yet, so this leaves without end_run and must itself reset the
        // print fields and close both windows. A destination not chosen returns 0.
        if (r != 1) {
            list_ctx.print_file = nullptr;
            list_ctx.print_depth = 0;
            win_off(R.lev);
            win_off(R.level);
            return r;
        }
        clear_error();
        win_off(R.lev);
    }
    // The loop holds no position of its own: the same list is passed each time and find_next_sel
    // supplies the next entry until it returns null.
    for (obj_dir* e = find_next_sel(list); e; e = find_next_sel(list)) {
        if (!handle_object(R, e)) break;
    }
    return end_run(R);
}

} // namespace

void frontend_reset() {
    front_end = FrontEndState{};
    front_end.first_call = 1;
}

int16_t after_edit(int16_t edited, uint8_t* data, const uint8_t* restore, const obj_dir* entry,
                   obj_dir* dev_entry, int16_t* device_id, const uint8_t* device_info,
                   int32_t Ramzone, const char** message) {
    pc::con_clrscr();
    // Done before the abort question, so an object already sent is marked whichever answer
    // follows. dev_entry is null for memory objects, which skips this.
    if (list_ctx.not_yet_sent == 0 && Ramzone != ram_marker && dev_entry &&
        dev_entry->zone != uint32_t(ram_marker))
        mark_in_ram(dev_entry);
    pc::con_puts("Editing");
    if (edited == edit_abort_changed) {
        int16_t result = run_ended;
        pc::con_clrscr();
        pc::con_puts("\aEdit Abort!  Last chance to keep changes!\n\rRestore Origional Object ? "
                     "[Y/N]\n\r[Y],[ESC] ==> Yes Restore (Changes Lost)\n\r[N]       ==> No  Do "
                     "Not Restore (Keep changes)");
        // Row 2 holds the question, whose text through [Y/N] is 32 characters long, so column 33
        // puts the cursor right after it.
        pc::con_gotoxy(33, 2);
        int k = upper_key();
        pc::con_clrscr();
        // Only N keeps the changes; any other key, Esc included, restores.
        if (k == 'N') {
            *message = "\aCHANGES KEPT - Original Object LOST! ";
        } else {
            *message = "NO CHANGES - Original Object RESTORED!";
            pc::con_puts("\n\r");
            int32_t size = obj_len(entry);
            std::memcpy(data, restore, size_t(size));
            // The local image is restored first, then sent from data, and only for an instrument
            // object. A nonzero put_ob turns the quiet run_ended into run_restore_failed, which
            // end_run shows and returns.
            if (dev_entry && put_ob(device_id, host_id_default, data, static_cast<int16_t>(size),
                                    entry->type, entry->id, device_info) != 0) {
                *message = "Restore failed ";
                result = run_restore_failed;
            }
            pc::con_clrscr();
        }
        return result;
    }
    if (edited == edit_abort_unchanged) {
        *message = "Operator Abort! ";
        pc::con_clrscr();
        return run_ended;
    }
    return edited;
}

int16_t edit_lst_obj(int16_t level, chain_link** memory_root, mem_obj* object_buffer,
                     int16_t bufsize, chain_link** dev_dir_root, int16_t device_id, int16_t host_id,
                     param_rec* table, uint8_t* device_info, int32_t Ramzone) {
    // The default path is set once, so a destination chosen later is not overwritten by the next
    // run. frontend_reset sets first_call again to bring the default back.
    if (front_end.first_call) {
        std::strcpy(front_end.print_path, "prn");
        front_end.first_call = 0;
    }
    list_ctx.print_depth = 0;
    list_ctx.program_names = 0;
    list_ctx.print_indent = -2;
    list_ctx.all_objects = 99;
    EditRun R{};
    R.level = level;
    R.lev = level;
    R.memory_root = memory_root;
    R.buffer = object_buffer;
    R.bufsize = bufsize;
    R.device_id = device_id;
    R.host_id = host_id;
    R.table = table;
    R.device_info = device_info;
    R.Ramzone = Ramzone;
    R.source = -1;
    R.load_mode = gs_read_cache;
    // The second menu is asked only if the first was answered, so one or two windows are open
    // here, as R.menus records.
    if (!ask_action(R) || !ask_source(R)) {
        close_windows(R, R.menus);
        return 0;
    }
    if (R.form_feed) return feed_page(R);
    if (R.what == 'L' || R.what == 'P') {
        if (R.what == 'P') list_ctx.print_depth = 1;
        if (!ask_nesting(R)) {
            // print_depth was raised just above for a print and is shared, so each way out of the
            // run must put it back to 0.
            list_ctx.print_depth = 0;
            close_windows(R, R.menus);
            return 0;
        }
    }
    if (tables_due(R) && !load_tables(R)) {
        list_ctx.print_depth = 0;
        return tables_failed;
    }
    // Forcing a version is finished once the tables are loaded; no object is walked.
    if (R.what == 'F') {
        close_windows(R, R.menus);
        return 0;
    }
    R.printing = list_ctx.print_depth == 1;
    return walk(R, dev_dir_root);
}
