// The file-selection dialog and the output-destination question.
#include "shell/filedlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/params.h"
#include "shell/window.h"

namespace {

constexpr int path_size = 70;     // up to 69 characters
constexpr int criteria_size = 14; // up to 13 characters
constexpr int spec_size = 79;
constexpr int name_size = 13;
// One above result_max, so a typed name of 45 characters is possible and choose then refuses it.
constexpr size_t typed_spec_max = 45; // typing stops at this length
// With the terminator this fills the fn_result_size bytes of the caller's buffer.
constexpr size_t result_max = 44;
// A control code, which pathwork never stores, so typing cannot produce the mark.
constexpr char derive_anew = 1; // first byte of path or criteria: derive again

// Must equal the rows from view_top to view_bottom: 23 - 12 + 1 = 12. The scrolling in move_down
// and move_up counts on it.
constexpr int16_t view_lines = 12;
constexpr int view_left = 8, view_top = 12, view_right = 59, view_bottom = 23;
constexpr int box_left = 7, box_top = 6, box_right = 60, box_bottom = 24;

// The dialog reopens where the user left it: its state lives for the run.
struct FileDialog {
    // The pattern of the last call, at most four characters and a terminator; a different one
    // makes derive drop the remembered path and criteria.
    char last_pattern[5];
    char path[path_size];
    char criteria[criteria_size];
    // What the user edits and what the search uses. split cuts path and criteria from it after
    // each change.
    char filespec[spec_size];
    chain_link* list;
    int16_t count;         // names in the list
    // While an item is selected, first_visible + view_line - 1 equals selected; move_down and
    // move_up keep this so that the cursor stands on the coloured name.
    int16_t first_visible; // from 1
    int16_t selected;      // 0 none
    int16_t view_line;     // line of the selected item, from 1
    int16_t list_current;
    // 1 until an ordinary key has been handled: that first key replaces the whole name part
    // instead of adding to it.
    int16_t first_key;
    char selected_name[name_size];
    int16_t type_x, type_y; // where typing shows
    bool list_mode;
    bool painted_selection; // names take the list colours once one was selected
};

constexpr FileDialog initial_dialog() {
    FileDialog d{};
    d.path[0] = derive_anew;
    d.criteria[0] = derive_anew;
    d.first_visible = 1;
    d.first_key = 1;
    return d;
}

FileDialog dlg = initial_dialog();

// Copies that stop at the end of the receiving buffer.
void join(char* to, size_t size, const char* a, const char* b) {
    // The test n + 1 < size keeps one byte for the terminator, so size must be at least 1. Text
    // that does not fit is cut without notice.
    size_t n = 0;
    for (const char* p = a; *p != '\0' && n + 1 < size; p++)
        to[n++] = *p;
    for (const char* p = b; *p != '\0' && n + 1 < size; p++)
        to[n++] = *p;
    to[n] = '\0';
}

void copy_bounded(char* to, const char* from, size_t size) {
    join(to, size, from, "");
}

// Length of the directory part of a name: up to its last '\' or '/' (the PC
// takes either as the folder separator), or its ':'.
size_t dir_part(const char* s) {
    const char* slash = std::strrchr(s, '\\');
    const char* forward = std::strrchr(s, '/');
    // With both separators present the later one wins: "C:\SONGS/LEAD.TAV" gives 9, the length of
    // "C:\SONGS/".
    if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
    if (slash != nullptr) return static_cast<size_t>(slash - s) + 1;
    // A colon counts only when there is no slash: "A:LEAD" gives 2, and a bare "LEAD" gives 0.
    const char* colon = std::strchr(s, ':');
    return colon != nullptr ? static_cast<size_t>(colon - s) + 1 : 0;
}

// A name beyond 8.3: more than 8 characters before its '.', or more than 3 after.
bool beyond_8_3(const char* name) {
    const char* dot = std::strchr(name, '.');
    size_t base = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    return base > 8 || (dot != nullptr && std::strlen(dot + 1) > 3);
}

void derive(const char* pattern) {
    dlg.first_key = 1;
    // The first character counts too, so going from ".TAV" to "?TAV" also starts again from the
    // current directory.
    if (std::strncmp(pattern, dlg.last_pattern, 4) != 0) {
        dlg.path[0] = derive_anew;
        dlg.criteria[0] = derive_anew;
        copy_bounded(dlg.last_pattern, pattern, sizeof dlg.last_pattern);
    }
    if (dlg.path[0] == derive_anew) {
        std::string cwd = pc::dos_getcwd();
        // A root directory already ends in a backslash; others need one before the criteria are
        // joined on.
        if (cwd.empty() || cwd.back() != '\\') cwd += '\\';
        copy_bounded(dlg.path, cwd.c_str(), sizeof dlg.path);
    }
    // Skips the leading '.' or '?' of the pattern: ".TAV" gives "*.TAV".
    if (dlg.criteria[0] == derive_anew)
        std::snprintf(dlg.criteria, sizeof dlg.criteria, "*.%.3s", pattern + 1);
    join(dlg.filespec, sizeof dlg.filespec, dlg.path, dlg.criteria);
}

// Path and criteria from the filespec; a name part beyond 8.3 loses the character
// just typed.
void split() {
    // The directory part is measured anew each time because erasing can move the border:
    // "C:\SONGS\" less its last character splits into "C:\" and "SONGS".
    size_t d = dir_part(dlg.filespec);
    const char* name = dlg.filespec + d;
    // The cut is made in filespec itself, and name points into it, so the criteria copied below
    // are already the shorter ones. A ninth letter, as in "LEADSOUND", is taken off again at once.
    if (beyond_8_3(name)) dlg.filespec[std::strlen(dlg.filespec) - 1] = '\0';
    std::snprintf(dlg.path, sizeof dlg.path, "%.*s", static_cast<int>(d), dlg.filespec);
    copy_bounded(dlg.criteria, name, sizeof dlg.criteria);
    // The names are about to be listed again, so the old selection and scroll position no longer
    // apply.
    dlg.first_visible = 1;
    dlg.selected = 0;
    dlg.view_line = 1;
}

void inner_area() {
    pc::con_window(box_left + 1, box_top + 1, box_right - 1, box_bottom - 1);
}

void show_spec() {
    inner_area();
    pc::con_clrscr();
    pc::con_puts("[PGDN,TAB]=List  [PGUP,TAB]=NameCriteria\n\r");
    pc::con_puts("[F1]=Default     [Arrows]=SelectInList\n\r");
    pc::con_puts("[ENTER]=OKDone   [ESC]=Abort \n\r");
    pc::con_printf("File: %s%s", dlg.path, dlg.criteria);
    // The cursor is now just behind the file name; show_list puts it back here while the user is
    // typing.
    dlg.type_x = static_cast<int16_t>(pc::con_wherex());
    dlg.type_y = static_cast<int16_t>(pc::con_wherey());
    pc::con_puts("\n\r ________________________________________");
}

void free_list() {
    // An empty list has nothing to free (and dechain would complain).
    if (dlg.list != nullptr) dechain(dlg.list);
    // Cleared so that a second call, as when get_fn cleans up after a failed build_list, does not
    // free the same links again.
    dlg.list = nullptr;
    dlg.count = 0;
}

bool listable(const pc::FindBlock& fb) {
    return (fb.attrib & (pc::fa_direc | pc::fa_hidden | pc::fa_system | pc::fa_label)) == 0;
}

// The names that match the filespec. 0, or the dialog's result on no memory.
int16_t build_list() {
    free_list();
    chain_link* first = chain_extend(nullptr);
    if (first == nullptr) {
        pc::con_puts("\r\n\aMALLOC Error, out of memory (first link)\r\n");
        return -1;
    }
    // The tail is the link still without a name. Each match fills it and appends a new one, so
    // count covers just the filled links and stays 0 when nothing matches.
    chain_link* tail = first;
    pc::FindBlock fb;
    for (int rc = pc::dos_findfirst(dlg.filespec, &fb, 0); rc == 0; rc = pc::dos_findnext(&fb)) {
        if (!listable(fb)) continue;
        tail->data = strsave(fb.name);
        if (tail->data == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (string save)\r\n");
            // dlg.list is still null here, so the links of the unfinished chain must be released
            // through first.
            dechain(first);
            return -2;
        }
        chain_link* next = chain_extend(tail);
        if (next == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (next link)\r\n");
            dechain(first);
            return -2;
        }
        tail = next;
        dlg.count++;
    }
    dlg.list = chain_finish(first, tail);
    dlg.list_current = 1;
    return 0;
}

// row is the table row of the foreground colour; the background is the popup's for all text in the
// dialog.
void set_text_colour(const param_rec* table, int16_t row) {
    set_colours(static_cast<int16_t>(table[par_popup_back].value),
                static_cast<int16_t>(table[row].value));
}

// Rows 12 to 23 of the screen show the names from the first visible one.
void show_list(const param_rec* table) {
    pc::con_window(view_left, view_top, view_right, view_bottom);
    set_text_colour(table, par_popup_text);
    pc::con_clrscr();
    int16_t item = 1;
    for (chain_link* l = dlg.list; l != nullptr; l = l->next, item++) {
        int16_t line = static_cast<int16_t>(item - dlg.first_visible + 1);
        if (line < 1) continue;
        if (line > view_lines) break;
        const char* name = static_cast<const char*>(l->data);
        // Before the list is first entered, the names keep the popup text colour. Afterwards the
        // list colours stay, even when the user goes back to typing.
        if (dlg.painted_selection)
            set_text_colour(table, item == dlg.selected ? par_list_select : par_list_text);
        if (item == dlg.selected) copy_bounded(dlg.selected_name, name, sizeof dlg.selected_name);
        pc::con_gotoxy(1, line);
        pc::con_puts(name);
    }
    inner_area();
    set_text_colour(table, par_popup_text);
    if (dlg.list_mode)
        pc::con_gotoxy(1, view_top - (box_top + 1) + dlg.view_line);
    else
        pc::con_gotoxy(dlg.type_x, dlg.type_y);
}

// Split, show and list again after every change of the filespec: 0, or the
// result on no memory.
int16_t refresh(const param_rec* table) {
    // split comes first because it may shorten filespec, and both the display and the search must
    // use the shortened text.
    split();
    show_spec();
    int16_t rc = build_list();
    if (rc != 0) {
        // Keeps the memory message readable before get_fn takes the window away.
        wait_key();
        return rc;
    }
    show_list(table);
    return 0;
}

void enter_list() {
    // Without names the dialog stays in typing mode, so list mode implies a non-empty list and a
    // selected item.
    if (dlg.count == 0) return;
    // A selection made earlier in the same list is kept, so Tab can leave the list and come back
    // to the same name.
    if (dlg.selected == 0) dlg.selected = 1;
    dlg.list_mode = true;
    dlg.painted_selection = true;
}

void move_down() {
    if (dlg.selected >= dlg.count) return;
    dlg.selected++;
    if (dlg.view_line == view_lines)
        dlg.first_visible++;
    else
        dlg.view_line++;
}

void move_up() {
    if (dlg.selected <= 1) return;
    dlg.selected--;
    if (dlg.view_line == 1)
        dlg.first_visible--;
    else
        dlg.view_line--;
}

const char* selected_item() {
    int16_t item = 1;
    for (chain_link* l = dlg.list; l != nullptr; l = l->next, item++)
        if (item == dlg.selected) return static_cast<const char*>(l->data);
    return "";
}

constexpr int16_t still_open = 1;

int16_t too_long() {
    pc::con_puts("Error, Path + File name too long\n\r");
    wait_key();
    return -2;
}

// Enter: the chosen full name into full, its length; still_open when the
// dialog goes on; -2 when the name would be too long.
int16_t choose(const char* pattern, char* full, size_t size) {
    if (dlg.list_mode) {
        const char* name = selected_item();
        // Checked before joining, so the name is refused rather than cut.
        if (std::strlen(dlg.path) + std::strlen(name) > result_max) return too_long();
        join(full, size, dlg.path, name);
        return static_cast<int16_t>(std::strlen(full));
    }
    // Wildcards cannot name one file, so Enter moves into the list of matches instead, if there
    // are any.
    if (std::strpbrk(dlg.filespec, "*?") != nullptr) {
        enter_list();
        return still_open;
    }
    // A name with nothing before its extension is no name: the dialog asks on.
    // The default extension goes on a name without one, whatever the path holds.
    const char* name = dlg.filespec + dir_part(dlg.filespec);
    if (name[0] == '\0' || name[0] == '.') return still_open;
    // With pattern ".TAV", "C:\SONGS\LEAD" becomes "C:\SONGS\LEAD.TAV"; a name that has a dot is
    // taken as typed.
    if (std::strchr(name, '.') == nullptr)
        std::snprintf(full, size, "%s.%.3s", dlg.filespec, pattern + 1);
    else
        copy_bounded(full, dlg.filespec, size);
    // Measured after the extension is added, since that can push a name over the limit.
    if (std::strlen(full) > result_max) return too_long();
    for (char* p = full; *p != '\0'; p++)
        if (*p == '/') *p = '\\';
    return static_cast<int16_t>(std::strlen(full));
}

int16_t run_dialog(const param_rec* table, const char* pattern, char* result) {
    derive(pattern);
    int16_t rc = refresh(table);
    if (rc != 0) return rc;
    for (;;) {
        while (!pc::key_hit()) {
        }
        // Scan codes and character codes overlap, so each test below pairs k with ext; on the PC
        // the scan code of Up is 72, which is also 'H'.
        bool ext;
        int k = read_key_code(&ext);
        bool typed_enter = !ext && k == key_enter;
        if (!ext && k == key_esc) return -1;
        if (!ext && k == key_tab) {
            if (dlg.list_mode)
                dlg.list_mode = false;
            else
                enter_list();
        } else if (ext && (k == pc::scan::pgdn || k == pc::scan::down || k == pc::scan::up)) {
            if (!dlg.list_mode)
                enter_list();
            else if (k == pc::scan::down)
                move_down();
            else if (k == pc::scan::up)
                move_up();
        } else if (ext && k == pc::scan::pgup) {
            dlg.list_mode = false;
        } else if (ext && k == pc::scan::f1) {
            // Marks both as underived so that derive reads the current directory again, even
            // though the pattern is unchanged.
            dlg.path[0] = derive_anew;
            dlg.criteria[0] = derive_anew;
            derive(pattern);
            dlg.list_mode = false;
            if ((rc = refresh(table)) != 0) return rc;
        } else if (typed_enter) {
            // Room for the longest filespec plus a dot, three letters and the terminator, before
            // choose checks the length.
            char full[spec_size + 8];
            rc = choose(pattern, full, sizeof full);
            if (rc != still_open) {
                if (rc > 0) {
                    // Runs up to and including rc to copy the terminator. The result is written
                    // only for a chosen name; on Esc or an error the caller's buffer is left
                    // alone.
                    for (int i = 0; i <= rc; i++)
                        result[i] =
                            static_cast<char>(std::toupper(static_cast<unsigned char>(full[i])));
                }
                return rc;
            }
        } else if (!dlg.list_mode) {
            pathwork(k, dlg.filespec, &dlg.list_current, dlg.first_key, ext);
            if ((rc = refresh(table)) != 0) return rc;
        }
        // Extended keys leave first_key set, so a look through the list with the arrows does not
        // stop the next typed character from replacing the name part.
        if (!ext) dlg.first_key = 0;
        show_list(table);
    }
}

} // namespace

int16_t get_fn(int16_t level, const param_rec* table, const char* pattern, char* result) {
    win_on(level, box_left, box_top, box_right, box_bottom,
           static_cast<int16_t>(table[par_popup_back].value),
           static_cast<int16_t>(table[par_popup_text].value));
    // Each call starts in typing mode with plain colours, while path and criteria carry over from
    // the last call.
    dlg.list_mode = false;
    dlg.painted_selection = false;
    int16_t rc = run_dialog(table, pattern, result);
    free_list();
    inner_area();
    win_off(level);
    return rc;
}

int16_t pathwork(int key, char* filespec, int16_t* flag, int16_t first, int16_t extended) {
    *flag = 0;
    // With first set, 'L' turns "C:\SONGS\*.TAV" into "C:\SONGS\L". Backspace is exempt, so the
    // proposed name can be edited from its end.
    if (first && !extended && key != key_backspace) filespec[dir_part(filespec)] = '\0';
    if (extended) return 0;
    size_t len = std::strlen(filespec);
    if (key == key_backspace) {
        if (len > 0) filespec[len - 1] = '\0';
    } else if (key >= 0x20 && key < 0x7F && len < typed_spec_max) {
        // Control codes have no place in a file name.
        filespec[len] = static_cast<char>(key);
        filespec[len + 1] = '\0';
    }
    return 0;
}

// With the PC's reset, which frees the heaps.
void filedlg_reset() {
    // The list pointer is overwritten without free_list, because its links went with the heaps.
    dlg = initial_dialog();
}

int16_t print_to(char* dest) {
    pc::con_puts(" [P] = PRN  (printer)\r\n");
    pc::con_puts(" [1] = LPT1 (printer)\r\n");
    pc::con_puts(" [2] = LPT2 (printer)\r\n");
    pc::con_puts(" [F] = FILE          \r\n");
    pc::con_puts(" Enter Choice [P/1/2/F]");
    int k = upper_key();
    pc::con_puts("\r\n");
    // The default for keys not listed, Enter included; these return 3 with "PRN" in dest.
    std::strcpy(dest, "PRN");
    switch (k) {
    case '1':
        std::strcpy(dest, "LPT1");
        return 4;
    case '2':
        std::strcpy(dest, "LPT2");
        return 4;
    case key_esc:
        return -1;
    case 'F':
        break;
    default:
        return 3;
    }
    pc::con_puts("[Esc] or [Enter alone] to Abort\r\n");
    pc::con_puts("FILE NAME => ");
    // The negative count asks for free text, in which a dot is allowed; 45 characters and the
    // terminator fill a print_path.
    int16_t len = get_ascii(dest, -(print_path_size - 1));
    if (len <= 0) return len;
    clear_error();
    // Opened for reading just to learn whether the file exists, which leaves its contents
    // untouched. A null result without a -2 error means the name is free.
    pc::DosFile* f = pc::dos_fopen(dest, "r");
    if (print_error() == -2) {
        if (f != nullptr) pc::dos_fclose(f);
        return -2;
    }
    if (f == nullptr) return len;
    // Closed before the question, so the caller can open the same name for writing.
    pc::dos_fclose(f);
    pc::con_puts(" File Exists!\r\nOverwrite? [N/Y] ");
    if (yes_key()) return len;
    pc::con_puts("\a");
    return -2;
}
