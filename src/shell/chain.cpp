// Chains of records, the one shared cursor, and building a chain from a screen
// file or from the instrument's directory.
#include "shell/chain.h"

#include <cstring>

#include "device/dir.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/input.h"
#include "shell/params.h"
#include "shell/slots.h"

ChainCursor chain_cursor = {nullptr, nullptr};

chain_link* chainalloc() {
    return static_cast<chain_link*>(log_malloc(sizeof(chain_link)));
}

char* strsave(const char* s) {
    size_t n = std::strlen(s) + 1;
    if (n > 0xFFFF) return nullptr;
    char* p = static_cast<char*>(log_malloc(static_cast<uint16_t>(n)));
    if (p != nullptr) std::memcpy(p, s, n);
    return p;
}

void* datasave(const void* p, int16_t n) {
    if (n < 0) return nullptr;
    void* q = log_malloc(static_cast<uint16_t>(n + 1));
    if (q != nullptr) std::memcpy(q, p, static_cast<size_t>(n));
    return q;
}

void* get_one_data(chain_link* root, int16_t step) {
    return chain_step(&chain_cursor, root, step);
}

void* chain_step(ChainCursor* cursor, chain_link* root, int16_t step) {
    ChainCursor& c = *cursor;
    if (root == nullptr || root != c.root) {
        c.root = root;
        c.current = root;
        return root != nullptr ? root->data : nullptr;
    }
    chain_link* to;
    switch (step) {
    case 0:
        return c.current->data;
    case 1:
        to = c.current->next;
        break;
    case -1:
        to = c.current->previous;
        break;
    default:
        return nullptr;
    }
    if (to == nullptr) return nullptr;
    c.current = to;
    return to->data;
}

void dechain(chain_link* root) {
    if (root == nullptr) {
        pc::con_puts("ERROR - Dechain dev_dir, Null root\r\nAny key\a");
        wait_key();
        return;
    }
    while (root != nullptr) {
        chain_link* next = root->next;
        if (root->data != nullptr) log_free(root->data);
        log_free(root);
        root = next;
    }
}

void dispchain(chain_link* root) {
    for (; root != nullptr; root = root->next) {
        if (root->data == nullptr) continue;
        pc::con_puts(static_cast<const char*>(root->data));
        pc::con_putch('\r');
    }
}

void chain_reset() {
    chain_cursor = ChainCursor{nullptr, nullptr};
}

chain_link* chain_extend(chain_link* tail) {
    chain_link* l = chainalloc();
    if (l == nullptr) return nullptr;
    l->data = nullptr;
    l->next = nullptr;
    l->previous = tail;
    if (tail != nullptr) tail->next = l;
    return l;
}

chain_link* chain_finish(chain_link* first, chain_link* tail) {
    if (tail->previous != nullptr) tail->previous->next = nullptr;
    log_free(tail);
    return tail == first ? nullptr : first;
}

namespace {

// A build that failed gives nothing back, so what it built is released.
chain_link* give_up(chain_link* first, char* buffer) {
    dechain(first);
    log_free(buffer);
    return nullptr;
}

chain_link* finish(chain_link* first, chain_link* tail, char* buffer) {
    log_free(buffer);
    return chain_finish(first, tail);
}

chain_link* read_screen_file(const char* name, int16_t max_len, char* buffer, chain_link* first) {
    clear_error();
    pc::DosFile* f = pc::dos_fopen(name, "r");
    if (print_error() == -2) {
        if (f != nullptr) pc::dos_fclose(f);
        return give_up(first, buffer);
    }
    if (f == nullptr) {
        pc::con_printf("\r\n\aFOPEN Error, file %s not opened!! \r\n", name);
        return give_up(first, buffer);
    }
    chain_link* tail = first;
    while (pc::dos_fgets(buffer, max_len, f) != nullptr) {
        tail->data = strsave(buffer);
        if (tail->data == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (string save)\r\n");
            pc::dos_fclose(f);
            return give_up(first, buffer);
        }
        chain_link* next = chain_extend(tail);
        if (next == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (next link)\r\n");
            pc::dos_fclose(f);
            return give_up(first, buffer);
        }
        tail = next;
    }
    pc::dos_fclose(f);
    return finish(first, tail, buffer);
}

// The object-type rows end at the row of type 0, and never beyond the table.
constexpr int max_type_rows = param_rows - type_row;

// The directory load: one transfer, one directory request per enabled type.
// The requests themselves belong to the device layer (device/dir.h).
chain_link* read_directory(const dir_request* req, int16_t max_len, char* buffer,
                           chain_link* first) {
    int16_t rc = xfer_setup(req->device_id, req->host_id, req->transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts("\r\n\a In inpchain any key");
            wait_key();
        }
        return give_up(first, buffer);
    }
    pc::con_clrscr();
    chain_link* tail = first;
    uint8_t* reply = reinterpret_cast<uint8_t*>(buffer);
    for (int i = 0; i < max_type_rows && req->type_rows[i].min != 0; i++) {
        const param_rec& row = req->type_rows[i];
        if (row.value <= 0) continue;
        int16_t type = static_cast<int16_t>(row.min);
        if (row.value == 1) {
            pc::con_clrscr();
            pc::con_printf("Searching for type %s[%d] ", namof_ty(type), type);
            reply[0] = 'y';
        } else {
            reply[0] = 'n';
        }
        int16_t status = max_len;
        chain_link* next =
            req_dr(static_cast<int16_t>(-type), req->zone_filter, reply, &status, tail);
        if (status < 0 || next == nullptr) {
            xfer_close();
            return give_up(first, buffer);
        }
        tail = next;
    }
    xfer_close();
    return finish(first, tail, buffer);
}

} // namespace

chain_link* inpchain(int16_t mode, const void* source, int16_t max_len) {
    if (max_len < 1) return nullptr;
    char* buffer = static_cast<char*>(log_malloc(static_cast<uint16_t>(max_len + 1)));
    if (buffer == nullptr) {
        pc::con_puts("\r\n\aMALLOC Error, out of memory (input buffer)\r\n");
        return nullptr;
    }
    chain_link* first = chain_extend(nullptr);
    if (first == nullptr) {
        pc::con_puts("\r\n\aMALLOC Error, out of memory (first link)\r\n");
        log_free(buffer);
        return nullptr;
    }
    if (mode == chain_directory)
        return read_directory(static_cast<const dir_request*>(source), max_len, buffer, first);
    return read_screen_file(static_cast<const char*>(source), max_len, buffer, first);
}
