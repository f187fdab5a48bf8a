// Copying with duplicate handling. Every copy keeps what it replaces until the
// new object is safely in the target list: a failed read, load or write leaves
// both lists as they were.
#include "objects/copy.h"

#include <cctype>
#include <cstring>

#include "device/objread.h"
#include "device/objwrite.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "objects/select.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/words.h"

namespace {

constexpr int16_t copy_pause = 1000;

const char no_objects_selected[] = "\aNO OBJECTS SELECTED!\r\n";
const char aborted_first[] = "Aborted\r\n";
const char aborted_later[] = "aborted!\r\n";

bool is_memory_list(const int16_t* device_id) {
    return *device_id < 0;
}

// Takes the link out of the list and frees it; returns the root.
chain_link* unlink(chain_link* root, chain_link* link, bool memory) {
    chain_link* next = link->next;
    chain_link* prev = link->previous;
    if (next) next->previous = prev;
    if (prev)
        prev->next = next;
    else
        root = next;
    if (memory) {
        log_free(mem_obj_of(link)); // link, entry and data in one block
    } else {
        log_free(link->data);
        log_free(link);
    }
    return root;
}

// The memory duplicate of an incoming object and the answer about it: 'R'
// replace (also when there is none), 'A' add, 27 abandon, other keys skip.
int memory_answer(chain_link* dup, bool replace_all) {
    if (!dup || replace_all) return 'R';
    pc::con_clrscr();
    pc::con_puts("OBJECT ALREADY EXISTS IN MEMORY!\a\r\n");
    show_duplicate(entry_of(dup));
    pc::con_puts("Skip, Add or Replace [S/A/R]");
    int k = upper_key();
    pc::con_puts("\r\n");
    return k;
}

int16_t drop_duplicate(chain_link** root, chain_link* dup) {
    int16_t memory_id = -1, status = 0;
    *root = del_main_link(*root, dup, &memory_id, 0, &status, nullptr, 0);
    return status;
}

// The buffer's object joins the memory list; the duplicate it replaces goes
// only once it has. False when the append failed (nothing changed then).
bool take_into_memory(chain_link** root, const mem_obj* buffer, chain_link* dup, int answer) {
    int16_t err = 0;
    *root = add_mem_obj(*root, buffer, *root ? 1 : 0, &err);
    if (err != 0) return false;
    if (answer == 'R' && dup) drop_duplicate(root, dup);
    return true;
}

// A copy's walk over the selection: the answer to the first question, and
// the message it ends with.
struct CopyWalk {
    int first;
    bool replace_all;
    bool started;
    const char* msg;
};

CopyWalk start_copy(bool ask) {
    get_one_data(nullptr, 0);
    int first = ask ? ask_replace_all() : 'Y';
    pc::con_clrscr();
    return {first, first == 'Y', false, no_objects_selected};
}

// The next selected entry; null at the list's end, or at the first entry
// when the first question was answered with Esc.
obj_dir* next_to_copy(CopyWalk& w, chain_link* list) {
    obj_dir* e = find_next_sel(list);
    if (!e) return nullptr;
    w.msg = nullptr;
    if (!w.started && w.first == key_esc) {
        w.msg = aborted_first;
        return nullptr;
    }
    w.started = true;
    return e;
}

void end_walk(const char* msg) {
    get_one_data(nullptr, 0);
    if (msg) {
        pc::con_puts(msg);
        cdelay(copy_pause);
    }
}

} // namespace

int ask_replace_all() {
    pc::con_puts("Replace All Duplicates [N/Y] ?");
    return upper_key();
}

void show_duplicate(const obj_dir* e) {
    pc::con_printf("Type=%s[%2d]  Id=%d  (%s)\r\n", namof_ty(e->type), e->type, e->id, e->name);
}

void entry_from_dir_reply(obj_dir* e, const uint8_t* reply) {
    e->type = reply[2];
    e->id = reply[3];
    e->size = int32_t(get_be32(reply + 4));
    e->zone = get_be32(reply + 8);
    entry_name(reply, e->type, e->id, e->name);
    e->term = 0;
    e->mark = uint8_t((e->mark & mark_selected) | mark_other);
}

int16_t relist_answering(int16_t device_id, obj_dir* e) {
    uint8_t reply[dir_entry_reply_size] = {0};
    int16_t d = dir_req(device_id, e->type, e->id, reply, dir_entry_reply_size);
    if (d != 0) return d;
    // An empty entry means nothing answers after all.
    if (get_be32(reply + 4) == 0) return 0;
    // A reply for another object counts as no valid reply.
    if (reply[2] != uint8_t(e->type) || reply[3] != uint8_t(e->id)) return -4;
    entry_from_dir_reply(e, reply);
    return 1;
}

chain_link* if_exists(chain_link* root, int16_t type, int16_t id) {
    for (chain_link* l = root; l; l = l->next) {
        if (!l->data) return nullptr;
        const obj_dir* e = entry_of(l);
        if (e->type == type && e->id == id) return l;
    }
    return nullptr;
}

chain_link* link_of(chain_link* root, const obj_dir* entry) {
    for (chain_link* l = root; l; l = l->next)
        if (l->data == entry) return l;
    return nullptr;
}

chain_link* del_main_link(chain_link* root, chain_link* link, int16_t* device_id, int16_t host_id,
                          int16_t* status, const uint8_t* device_info, int32_t Ramzone,
                          bool* kept) {
    if (kept) *kept = false;
    bool memory = is_memory_list(device_id);
    if (*status != list_only && !memory) {
        obj_dir* e = entry_of(link);
        int16_t r = del_ob(*device_id, host_id, e->type, e->id, device_info);
        if (r != 0 && r != 1234) {
            *status = r;
            return root;
        }
        // 1234: another zone's object now answers; a list of RAM objects only drops it.
        if (r == 1234 && Ramzone != ram_marker) {
            int16_t a = relist_answering(*device_id, e);
            if (a < 0) {
                *status = a;
                return root;
            }
            if (a == 1) {
                *status = 0;
                if (kept) *kept = true;
                return root;
            }
        }
    }
    *status = 0;
    return unlink(root, link, memory);
}

chain_link* del_main_obj(chain_link* root, int16_t type, int16_t id, int16_t* device_id,
                         int16_t host_id, int16_t* status, const uint8_t* device_info,
                         int32_t Ramzone) {
    chain_link* link = if_exists(root, type, id);
    if (!link) return root;
    return del_main_link(root, link, device_id, host_id, status, device_info, Ramzone);
}

int16_t copy_dev_obj(chain_link* dev_dir, chain_link** memory_root, mem_obj* buffer,
                     int16_t bufsize, int16_t* device_id, int16_t host_id,
                     const uint8_t* device_info, int32_t /*Ramzone*/) {
    int16_t result = 1;
    chain_link* root = *memory_root;
    CopyWalk w = start_copy(root != nullptr);
    while (obj_dir* e = next_to_copy(w, dev_dir)) {
        chain_link* dup = if_exists(root, e->type, e->id);
        int answer = memory_answer(dup, w.replace_all);
        if (answer == key_esc) {
            w.msg = aborted_later;
            break;
        }
        if (answer != 'A' && answer != 'R') continue;
        // Read first: a failed read must not cost the duplicate.
        int16_t r = get_dev_obj(e, buffer, *device_id, host_id, bufsize, device_info);
        if (r <= 0) {
            result = r == -1 ? -1 : -3;
            break;
        }
        if (!take_into_memory(&root, buffer, dup, answer)) {
            result = -3;
            break;
        }
        result = r;
    }
    *memory_root = root;
    end_walk(w.msg);
    return result;
}

int16_t copy_mem_obj(chain_link** dev_dir, chain_link* memory_root, mem_obj* buffer,
                     int16_t bufsize, int16_t* device_id, int16_t host_id,
                     const uint8_t* device_info, int32_t Ramzone) {
    int16_t result = 1;
    const char* failure = nullptr;
    chain_link* root = *dev_dir;
    CopyWalk w = start_copy(true);
    while (obj_dir* e = next_to_copy(w, memory_root)) {
        chain_link* dup = if_exists(root, e->type, e->id);
        if (dup && !w.replace_all) {
            pc::con_clrscr();
            pc::con_puts("OBJECT ALREADY EXISTS IN EXPANDER!\a\r\n");
            show_duplicate(entry_of(dup));
            pc::con_puts("Skip or Replace [S/R]");
            int k = upper_key();
            pc::con_puts("\r\n");
            if (k == key_esc) {
                w.msg = aborted_later;
                break;
            }
            if (k != 'R') continue;
        }
        if (get_mem_obj(e, buffer, bufsize) <= 0) {
            failure = "FATAL ERROR -getting obj from memory\r\n";
            result = -3;
            break;
        }
        int16_t err = 0;
        root = add_dev_obj(root, buffer, root ? 1 : 0, device_id, host_id, &err, device_info);
        if (err != 0) {
            failure = err == -1 ? "Operator Aborted\r\n" : "ERROR -putting obj in Expander\r\n";
            result = err == -1 ? -1 : -3;
            break;
        }
        // The write replaced the object in the instrument; its old entry goes now.
        if (dup) {
            int16_t status = list_only;
            root = del_main_link(root, dup, device_id, host_id, &status, device_info, Ramzone);
        }
        result = obj_len(&buffer->dir);
    }
    *dev_dir = root;
    if (failure) pc::con_puts(failure);
    end_walk(w.msg);
    return result;
}

int16_t load_file_obj(int16_t level, chain_link** memory_root, mem_obj* buffer, int16_t bufsize,
                      char* file_name, const uint8_t* /*device_info*/, int32_t /*Ramzone*/,
                      param_rec* table) {
    pc::con_clrscr();
    // Unless told to replace them all, a duplicate is asked about, also one
    // that the file itself brings: a file may hold two of one type and id.
    bool first = true, replace_all = false;
    int16_t r;
    while ((r = get_fi(level, buffer, int16_t(-bufsize), file_name, table)) > 0) {
        if (first && *memory_root) {
            int k = ask_replace_all();
            pc::con_puts("\r\n");
            if (k == key_esc) {
                get_fi(level, buffer, close_request, file_name, table);
                return -1;
            }
            replace_all = k == 'Y';
        }
        first = false;
        chain_link* dup = if_exists(*memory_root, buffer->dir.type, buffer->dir.id);
        int answer = memory_answer(dup, replace_all);
        if (answer == key_esc) {
            pc::con_puts(aborted_later);
            get_fi(level, buffer, close_request, file_name, table);
            return -2;
        }
        if (answer != 'A' && answer != 'R') continue;
        if (!take_into_memory(memory_root, buffer, dup, answer)) {
            get_fi(level, buffer, close_request, file_name, table);
            return -3;
        }
    }
    if (r == 0) return 0;
    get_fi(level, buffer, close_request, file_name, table);
    if (r <= -3) pc::con_puts("Error reading file object\r\n");
    return r;
}
