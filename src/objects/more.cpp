// MORE. Each option ends with an outcome that decides the closing message and
// pause. Every change acts on the selected entry itself, and keeps the old
// object or entry until the new one is safely stored wherever the order of
// the instrument's operations allows it.
#include "objects/more.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "device/objread.h"
#include "device/objwrite.h"
#include "objects/copy.h"
#include "objects/objstore.h"
#include "objects/select.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"

MoreState more_state = {nullptr};

// Forgets only: the PC's reset frees what a test run left allocated.
void more_reset() {
    more_state = {nullptr};
}

namespace {

constexpr int16_t delete_other_zone = 1234;
constexpr int16_t new_name_chars = obj_name_size, new_id_chars = 4;
constexpr int16_t confirm_row = 5;

// The outcomes: what is shown and how long it stays.
enum Outcome : int16_t {
    out_done = 0,       // nothing to show
    out_failed = 1,     // failed after it had started: MORE returns -1
    out_refused = 2,    // refused or failed
    out_stopped = 10,   // stopped on a file or list condition
    out_abandoned = 20, // abandoned, or all deleted
    out_change = 110,   // rename or renumber confirmed
    out_ram_copy = 111, // RAM copy requested
};

const char not_saved[] = "\a\r\nError- Object Not Saved\r\n";
const char lost_it[] = "\a\r\nError- Object Not Saved\r\nLOST IT!\r\n";
const char not_allowed[] = "\a\r\nChange Not Allowed!";

// After add_dev_obj failed: a refused write did not save the object; a
// listing that failed (its own message shown) has it in the instrument.
const char* device_add_failure(int16_t err) {
    return err == -57 || err == -58 ? nullptr : not_saved;
}

struct MoreRun {
    chain_link* root;
    int16_t* device_id;
    int16_t host_id;
    param_rec* table;
    const uint8_t* device_info;
    int32_t Ramzone;
    chain_link** rescue_root; // the memory list's root, or null
    bool memory;
    int key;
    int16_t outcome;
    const char* msg;
    obj_dir* sel; // the first selected entry
    int16_t new_id;
    char new_name[obj_name_size + 1];
};

void finish(MoreRun& m, int16_t outcome, const char* msg) {
    m.outcome = outcome;
    m.msg = msg;
}

bool is_device_master_table(const MoreRun& m, const obj_dir* e) {
    return !m.memory && e->type == type_master_table;
}

void show_menu(bool memory) {
    pc::con_puts("          ****       Options       ****        \r\n");
    pc::con_puts("[Enter] = No Action\r\n");
    pc::con_puts("[N] =  CHANGE the NAME of first selected object\r\n");
    pc::con_puts("[I] =  CHANGE the ID of first selected object\r\n");
    pc::con_puts("[D] =  DELETE the first selected object\r\n");
    pc::con_puts("[B] =  BLOCK DELETE all selected objects\r\n");
    pc::con_puts("[P] =  PRINT  the list of Objects\r\n");
    if (memory) {
        pc::con_puts("[C] =  CLOSE (DELETE ALL MEM OBJECTS) !\r\n");
        pc::con_puts("OPTION [Enter/N/I/D/B/P/C] ? ");
    } else {
        pc::con_puts("[R] =  CREATE a RAM copy of a ROM object\r\n");
        pc::con_puts("OPTION [Enter/N/I/D/B/P/R] ? ");
    }
}

// ---- the printed list

const char* const week_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int week_day(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool line_failed(pc::DosFile* f, int written) {
    return print_error() == -2 || written < 0 || pc::dos_ferror(f);
}

void print_list(MoreRun& m) {
    pc::con_clrscr();
    print_path path = {0};
    if (print_to(path) < 1) return finish(m, out_abandoned, "\r\nNothing Done!");
    clear_error();
    pc::DosFile* f = pc::dos_fopen(path, "w");
    if (print_error() == -2 || !f) {
        if (f) pc::dos_fclose(f);
        pc::con_printf("\aOpen Error - Check %s!", path);
        return finish(m, out_stopped, "\r\nNothing Done!");
    }
    char date[32];
    list_date(date);
    clear_error();
    int w = pc::dos_fprintf(f, "\n");
    w |= pc::dos_fprintf(f,
                         m.memory ? "Memory Object List  %s %s\n" : "Ormeland Object List %s %s\n",
                         "(Tavro, Tessaly Midiware)", date);
    bool failed = line_failed(f, w);
    for (chain_link* l = m.root; l && !failed; l = l->next) {
        const obj_dir* e = entry_of(l);
        clear_error();
        w = pc::dos_fprintf(f, " %c %s Ty %2d Id %3d Sz %4ld   %s\n", e->mark & mark_char_mask,
                            namof_ty(e->type), e->type, e->id, long(e->size), e->name);
        failed = line_failed(f, w);
    }
    // A printer takes its job, and a file its last bytes, when it is closed.
    clear_error();
    if (failed) {
        pc::dos_fclose_failed(f);
    } else {
        int closed = pc::dos_fclose(f);
        if (print_error() == -2 || closed != 0) failed = true;
    }
    if (failed) {
        pc::con_printf("Output Error - Check %s!", path);
        return finish(m, out_stopped, "\r\nAction Aborted!");
    }
    pc::con_clrscr();
    finish(m, out_done, nullptr);
}

// ---- deletions

bool yes_to(const char* question) {
    pc::con_clrscr();
    pc::con_puts(question);
    return yes_key();
}

void delete_all(MoreRun& m) {
    if (!yes_to("DELETE ALL!! [N/Y] ? ")) return finish(m, out_abandoned, "\a\r\nNothing Done!!");
    if (m.root) dechain_oms(m.root);
    m.root = nullptr;
    finish(m, out_abandoned, "\r\nALL Deleted!!");
}

// Deletes one entry; false with the outcome set when it failed.
bool delete_entry(MoreRun& m, obj_dir* e, const char* failure, bool* kept) {
    int16_t status = 0;
    chain_link* link = link_of(m.root, e);
    if (!link) return true;
    m.root = del_main_link(m.root, link, m.device_id, m.host_id, &status, m.device_info, m.Ramzone,
                           kept);
    if (status == 0) return true;
    if (status == -1)
        finish(m, out_done, nullptr);
    else
        finish(m, out_failed, failure);
    return false;
}

// The first selected entry from the list's start that block delete takes.
obj_dir* next_to_delete(const MoreRun& m) {
    get_one_data(nullptr, 0);
    obj_dir* e = find_next_sel(m.root);
    while (e && is_device_master_table(m, e))
        e = find_next_sel(m.root);
    get_one_data(nullptr, 0);
    return e;
}

void block_delete(MoreRun& m) {
    while (obj_dir* e = next_to_delete(m)) {
        bool kept = false;
        if (!delete_entry(m, e, "Delete Main Obj stopped \a\r\n", &kept)) return;
        // The entry now lists the object that answers in its place: it is
        // not one the user selected, and deleting it again would fail.
        if (kept) unselect_entry(e);
    }
}

void delete_first(MoreRun& m) {
    pc::con_puts("DELETE [N/Y] ?");
    if (!yes_key()) return finish(m, out_refused, "\r\n\aNothing Done!\r\n");
    pc::con_puts("\r\n");
    if (is_device_master_table(m, m.sel)) return finish(m, out_refused, not_allowed);
    delete_entry(m, m.sel, "Delete Main Obj Stopped \a\r\n", nullptr);
}

// ---- rename and renumber: the questions

bool confirm_at_row5(const char* fmt, const char* text, int value) {
    pc::con_gotoxy(1, confirm_row);
    if (text)
        pc::con_printf(fmt, text);
    else
        pc::con_printf(fmt, value);
    return yes_key();
}

void ask_name(MoreRun& m) {
    pc::con_puts("New Name -----> ");
    char name[new_name_chars + 1] = {0};
    if (wget_string(name, new_name_chars) < 0)
        return finish(m, out_refused, "\a\r\nNo Entry, Nothing Done\r\n");
    std::memcpy(m.new_name, name, sizeof name);
    m.outcome =
        confirm_at_row5("New Name    =   %s CHANGE ? [N/Y]", m.new_name, 0) ? out_change : out_done;
}

// A decimal number at the start of the text, or -1.
int32_t leading_number(const char* s) {
    while (*s == ' ')
        ++s;
    if (!std::isdigit(uint8_t(*s))) return -1;
    int32_t v = 0;
    for (; std::isdigit(uint8_t(*s)) && v <= 255; ++s)
        v = v * 10 + (*s - '0');
    return v;
}

void ask_id(MoreRun& m) {
    pc::con_puts("ID ---> ");
    char text[new_id_chars + 1] = {0};
    if (wget_string(text, new_id_chars) <= 0)
        return finish(m, out_refused, "\a\r\nNo Entry, Nothing Done\r\n");
    int32_t id = leading_number(text);
    // The instrument knows no object 0: an id 0 would be refused only after
    // the old object was deleted.
    int32_t lowest = m.memory ? 0 : first_object_id;
    if (id < lowest || id > last_object_id)
        return finish(m, out_refused, "\a\r\nERROR, Non Numeric or Out of Range!");
    if (if_exists(m.root, m.sel->type, int16_t(id)))
        return finish(m, out_refused, "\a\r\nAlready Exists, Nothhing Done!");
    m.new_id = int16_t(id);
    m.outcome = confirm_at_row5("ID  =  %3d CHANGE ? [N/Y]", nullptr, id) ? out_change : out_done;
}

// Options that act on the first selected entry.
void on_first_selected(MoreRun& m) {
    get_one_data(nullptr, 0);
    m.sel = find_next_sel(m.root);
    get_one_data(nullptr, 0);
    if (!m.sel) return;
    m.outcome = out_done;
    m.msg = nullptr;
    m.new_id = m.sel->id;
    std::memcpy(m.new_name, m.sel->name, obj_name_size);
    m.new_name[obj_name_size] = 0;
    pc::con_clrscr();
    if (m.key == 'B') return block_delete(m);
    pc::con_printf(" TYPE  ID  SIZE NAME\r\n\r\n%s[%2d] %3d %4ld %s\r\n\r\n", namof_ty(m.sel->type),
                   m.sel->type, m.sel->id, long(m.sel->size), m.sel->name);
    switch (m.key) {
    case 'N':
        return ask_name(m);
    case 'I':
        return ask_id(m);
    case 'D':
        return delete_first(m);
    default:
        return;
    }
}

// ---- rename and renumber: the work

// The more_buffer takes most of the near heap, where the memory list's
// copy must go: the object moves to a far block of its own size and the
// buffer is let go first. Without the far block the buffer stays.
mem_obj* out_of_more_buffer(mem_obj* b) {
    uint32_t n = uint32_t(sizeof(mem_obj)) + uint32_t(obj_len(&b->dir));
    auto* moved = static_cast<mem_obj*>(log_farmalloc(n));
    if (!moved) return b;
    std::memcpy(moved, b, n);
    free_obj_buffer(b);
    more_state.more_buffer = nullptr;
    return moved;
}

// The renumbered object goes into the memory list when the instrument would
// not take it, so that it is not lost with the deleted old one.
void rescue_renumbered(MoreRun& m, mem_obj* b) {
    chain_link** mem = m.rescue_root;
    if (!mem) return finish(m, out_failed, lost_it);
    mem_obj* held = out_of_more_buffer(b);
    int16_t err = -1;
    *mem = add_mem_obj(*mem, held, *mem ? 1 : 0, &err);
    if (held != b) log_farfree(held);
    if (err != 0) return finish(m, out_failed, lost_it);
    finish(m, out_failed, "\a\r\nError- Object Not Saved\r\nIt is in the Memory List!\r\n");
}

void set_new_header(mem_obj* b, int16_t id, const char* name, int16_t size) {
    b->dir.id = id;
    b->dir.size = uint16_t(size);
    std::memset(b->dir.name, 0, sizeof b->dir.name);
    std::memcpy(b->dir.name, name, strnlen(name, obj_name_size));
    b->dir.term = 0;
}

// The old id is gone from the instrument, and so is what its entry listed.
void drop_selected(MoreRun& m) {
    int16_t status = list_only;
    m.root = del_main_link(m.root, link_of(m.root, m.sel), m.device_id, m.host_id, &status,
                           m.device_info, m.Ramzone);
    m.sel = nullptr;
}

// The instrument's old id answers with another zone's object after the
// delete: the old entry shows that one (as a delete's does), then the
// renumbered RAM object is listed.
void renumber_over_rom(MoreRun& m, mem_obj* b) {
    int16_t a = relist_answering(*m.device_id, m.sel);
    if (a < 0) {
        pc::con_puts("Error dir_req lv Rom dir, del Ramover");
        drop_selected(m);
        return rescue_renumbered(m, b);
    }
    if (a == 0) drop_selected(m);
    int16_t err = 0;
    m.root = add_dev_obj(m.root, b, m.root ? 1 : 0, m.device_id, m.host_id, &err, m.device_info);
    if (err == 0) return;
    if (device_add_failure(err)) return rescue_renumbered(m, b);
    finish(m, out_failed, nullptr);
}

void change_device_object(MoreRun& m, mem_obj* b, int16_t size) {
    if (m.key == 'I') {
        int16_t d = del_ob(*m.device_id, m.host_id, m.sel->type, m.sel->id, m.device_info);
        if (d != 0 && d != delete_other_zone) return finish(m, out_refused, "\r\n");
        if (d == delete_other_zone && m.Ramzone != ram_marker) return renumber_over_rom(m, b);
    }
    int16_t w =
        put_ob(m.device_id, m.host_id, b->dir.data, size, m.sel->type, m.new_id, m.device_info);
    if (w != 0 && m.key == 'I') {
        drop_selected(m);
        return rescue_renumbered(m, b);
    }
    if (w != 0) return finish(m, out_refused, "\a\r\n Expander load/save Error");
    if (m.Ramzone != ram_marker) mark_in_ram(m.sel);
    m.sel->id = m.new_id;
    m.sel->size = size;
    std::memcpy(m.sel->name, b->dir.name, obj_name_size);
    m.sel->term = 0;
}

// The changed copy goes to the list's end before the old entry goes.
void change_memory_object(MoreRun& m, mem_obj* b) {
    int16_t err = 0;
    m.root = add_mem_obj(m.root, b, m.root ? 1 : 0, &err);
    if (err != 0) return finish(m, out_failed, not_saved);
    delete_entry(m, m.sel, not_saved, nullptr);
}

// Reads the first selected object into the buffer; its size, or 0.
int16_t fetch_selected(MoreRun& m, mem_obj* b) {
    if (!m.memory) {
        int16_t r = get_ob(*m.device_id, m.host_id, b, more_read_size, m.sel->type, m.sel->id,
                           m.device_info);
        if (r < 1) finish(m, out_failed, "Get Object Stopped \a\r\n");
        return r < 1 ? 0 : r;
    }
    int32_t len = obj_len(m.sel);
    if (len + 34 >= changed_size_limit || !m.sel->data) {
        finish(m, out_refused, "\a\r\nMem Obj Too big for buffer");
        return 0;
    }
    b->dir = *m.sel;
    std::memcpy(mem_obj_data(b), m.sel->data, size_t(len));
    init_obj_buffer(b);
    return int16_t(len);
}

void change(MoreRun& m, mem_obj* b) {
    int16_t size = fetch_selected(m, b);
    if (size == 0) return;
    // Too short to hold even its header: no result could tell its size apart.
    if (size < obj_data_head) return finish(m, out_refused, not_allowed);
    const char* name = m.key == 'N' ? m.new_name : m.sel->name;
    int16_t id = m.key == 'I' ? m.new_id : m.sel->id;
    m.new_id = id;
    int16_t r = change_id_name(b, id, name, size, &m.table[type_row], *m.device_id);
    if (r == -size) {
        if (m.key == 'N')
            return finish(m, out_refused, "\a\r\nNo Name Change!\r\nNo offset in setup file\r\n");
        r = size;
    } else if (r <= 0) {
        return finish(m, out_refused, not_allowed);
    }
    m.outcome = out_done;
    set_new_header(b, id, name, r);
    if (m.memory) return change_memory_object(m, b);
    change_device_object(m, b, r);
}

// ---- RAM copy of a ROM object

// A type (as a number or its letters) or a plain number; false for Esc.
bool ask_number(const char* prompt, int16_t* v, bool type, const uint8_t* device_info) {
    pc::con_puts(prompt);
    for (;;) {
        int16_t r = type ? ty_int_in(v, device_info) : int_in(v);
        if (r == 0) return true;
        if (r == -2) return false;
    }
}

void ram_copy(MoreRun& m, mem_obj* b) {
    int16_t type = 0, id = 0;
    if (!ask_number("\r\nObject Type (66-95,Pr,PL etc.) ==> ", &type, true, m.device_info))
        return finish(m, out_abandoned, "\n\r\aAborted!");
    if (!ask_number("\r\nID ==> ", &id, false, nullptr))
        return finish(m, out_abandoned, "\n\rAborted!");
    // The read and the write take a type letter and an id byte.
    if (type < first_object_type || type > last_object_type)
        return finish(m, out_refused, "\r\n\aObj out of range!\r\n");
    if (!object_id_fits(id)) return finish(m, out_refused, "\r\n\aId out of range!\r\n");
    for (chain_link* l = m.root; l; l = l->next)
        if (entry_of(l)->type == type && entry_of(l)->id == id &&
            entry_of(l)->zone == uint32_t(ram_marker))
            return finish(m, out_stopped, "\n\r\aAlready in RAM!");
    pc::con_puts("\r\n");
    if (get_ob(*m.device_id, m.host_id, b, more_read_size, type, id, m.device_info) < 1)
        return finish(m, out_failed, "Get Object Stopped \a\r\n");
    int16_t err = 0;
    chain_link* old_root = m.root;
    m.root = add_dev_obj(m.root, b, m.root ? 1 : 0, m.device_id, m.host_id, &err, m.device_info);
    if (err != 0) return finish(m, out_failed, device_add_failure(err));
    // The ROM object's entries go only now that the RAM copy is listed.
    chain_link* l = old_root ? m.root : nullptr;
    while (l) {
        chain_link* next = l->next;
        const obj_dir* e = entry_of(l);
        if (e->type == type && e->id == id && e->zone != uint32_t(ram_marker)) {
            int16_t status = list_only;
            m.root =
                del_main_link(m.root, l, m.device_id, m.host_id, &status, m.device_info, m.Ramzone);
        }
        l = next;
    }
    finish(m, out_done, nullptr);
}

// ---- the end

void show_outcome(const MoreRun& m) {
    if (m.outcome == out_done) return;
    if (m.msg) pc::con_puts(m.msg);
    if (m.outcome == out_abandoned)
        cdelay(500);
    else if (m.outcome == out_failed || m.outcome == out_refused || m.outcome == out_stopped)
        cdelay(1000);
}

void run_buffered(MoreRun& m) {
    mem_obj* b = alloc_obj_buffer(more_buffer_size);
    if (!b) return finish(m, out_refused, "\a\r\nNot Enough Mem ");
    more_state.more_buffer = b;
    if (m.outcome == out_ram_copy)
        ram_copy(m, b);
    else
        change(m, b);
    // A rescue may have let the buffer go already.
    if (more_state.more_buffer) free_obj_buffer(more_state.more_buffer);
    more_state.more_buffer = nullptr;
}

} // namespace

void list_date(char* out) {
    pc::DosDateTime t = pc::dos_now();
    int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    std::snprintf(out, 25, "%.3s %.3s%3d %02d:%02d:%02d %d",
                  week_days[week_day(t.year, month, t.day)], month_names[month - 1], t.day, t.hour,
                  t.minute, t.second, t.year);
}

int16_t mod_menu(chain_link** root, int16_t* device_id, int16_t host_id, param_rec* table,
                 const uint8_t* device_info, int32_t Ramzone, chain_link** rescue_root) {
    get_one_data(nullptr, 0);
    MoreRun m = {};
    m.root = *root;
    m.device_id = device_id;
    m.host_id = host_id;
    m.table = table;
    m.device_info = device_info;
    m.Ramzone = Ramzone;
    m.rescue_root = rescue_root;
    m.memory = *device_id < 0;
    show_menu(m.memory);
    m.key = upper_key();
    pc::con_puts("\r\n");
    if (m.key == key_line_feed) return 0;
    finish(m, out_refused, "\a\r\nNo Objects Selected!\r\n");
    if (m.key == 'P') {
        print_list(m);
    } else if (m.key == 'C' && m.memory) {
        delete_all(m);
    } else if (m.key == 'B' && !yes_to("DELETE ALL SELECTED OBJECTS [N/Y] ?")) {
        finish(m, out_abandoned, "\a\r\nNothing Done!!");
    } else if (m.key == 'R' && !m.memory) {
        pc::con_clrscr();
        m.outcome = out_ram_copy;
    }
    if (m.outcome == out_refused) on_first_selected(m);
    if (m.outcome == out_change || m.outcome == out_ram_copy) run_buffered(m);
    *root = m.root;
    get_one_data(nullptr, 0);
    show_outcome(m);
    return m.outcome == out_failed ? -1 : 0;
}

// ---- change_id_name

namespace {

constexpr uint8_t type_plist_g = 'G', type_plist_hat = '^', type_bm = '_';
constexpr int plist_offset_at = 8;

// The name offset of the object's type, or -1 when the rows have no end.
int32_t name_offset(const param_rec* rows, int type) {
    for (int16_t i = 0; i < type_row_count; ++i) {
        const param_rec& r = rows[i];
        if (r.min == 0) return r.max; // the end row
        if (r.value == 1 && r.min == type) return r.max;
    }
    return -1;
}

// An even field that holds a name and its terminator.
int32_t name_field(int32_t len) {
    return (len + 1) % 2 ? len + 2 : len + 1;
}

} // namespace

int16_t change_id_name(mem_obj* buffer, int16_t id, const char* name, int16_t size,
                       const param_rec* type_rows, int16_t device_id) {
    uint8_t* d = buffer->dir.data;
    if (d[0] == type_master_table) return device_id >= 0 ? -1 : size;
    int32_t offset = name_offset(type_rows, d[0]);
    if (offset < 0) {
        pc::con_puts("\a\r\nRunaway type srch");
        return -2;
    }
    int32_t new_size = size;
    // A name must lie in the body, its terminator inside the object.
    if (offset >= obj_data_head && offset < size &&
        std::memchr(d + offset, 0, size_t(size - offset))) {
        int32_t old_len = int32_t(std::strlen(reinterpret_cast<char*>(d + offset)));
        int32_t old_field = std::min(name_field(old_len), size - offset);
        int32_t new_len = int32_t(strnlen(name, obj_name_size));
        int32_t new_field = name_field(new_len);
        new_size = size - old_field + new_field;
        // Only a name that grows the object can push it out of the buffers.
        if (new_size > size && new_size + mem_obj_head >= changed_size_limit) return -3;
        int32_t diff = new_field - old_field;
        if (diff != 0) {
            std::memmove(d + offset + new_field, d + offset + old_field,
                         size_t(size - offset - old_field));
            if ((d[0] == type_plist_g || d[0] == type_plist_hat || d[0] == type_bm) &&
                offset >= plist_offset_at + 2) {
                uint16_t w = uint16_t(d[plist_offset_at] << 8 | d[plist_offset_at + 1]);
                w = uint16_t(w + diff);
                d[plist_offset_at] = uint8_t(w >> 8);
                d[plist_offset_at + 1] = uint8_t(w);
            }
        }
        std::memset(d + offset, 0, size_t(new_field));
        std::memcpy(d + offset, name, size_t(new_len));
    } else {
        offset = 0;
    }
    d[2] = uint8_t((new_size >> 8) & 0x7F);
    d[3] = uint8_t(new_size);
    d[1] = uint8_t(id);
    return int16_t(offset ? new_size : -new_size);
}
