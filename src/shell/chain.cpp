// Chains of records, the one shared cursor, and building a chain from a screen
// file (or from whatever reader the caller gives).
#include "shell/chain.h"

#include <cstring>

#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/keys.h"
#include "shell/params.h"
#include "shell/slots.h"

// Builds, walks, prints and frees doubly linked chains whose links and records are separate blocks
// from the logged allocators. chain_build makes an empty first link, a filler stores each record
// in the current tail and adds a new empty link behind it, and chain_finish drops the empty link
// left over. Walks through get_one_data share this one cursor, so starting on another root
// abandons the position in the previous chain; chain_step takes a cursor from the caller instead.
ChainCursor chain_cursor = {nullptr, nullptr};

chain_link* chainalloc() {
    return static_cast<chain_link*>(log_malloc(sizeof(chain_link)));
}

char* strsave(const char* s) {
    size_t n = std::strlen(s) + 1;
    // log_malloc takes a 16-bit size: 65535 characters plus the NUL make 65536, which would wrap
    // to 0.
    if (n > 0xFFFF) return nullptr;
    char* p = static_cast<char*>(log_malloc(static_cast<uint16_t>(n)));
    if (p != nullptr) std::memcpy(p, s, n);
    return p;
}

// Allocates one byte more than it copies, so n = 0 still asks for one byte; that extra byte is not
// set here.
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
    // A change of root gives the first record whatever the step is. A null root always lands here
    // too, so the code below can rely on a non-null current link.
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
    // Stepping past either end leaves the cursor where it was: after a null at the end, step 0
    // still gives the last record.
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
        // The next pointer has to be read before the link that holds it is freed.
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

// The tail must be the empty link, because only the link is freed, not its data. With three
// records the fourth link goes and the third becomes the end; with none, tail equals first and the
// result is null.
chain_link* chain_finish(chain_link* first, chain_link* tail) {
    if (tail->previous != nullptr) tail->previous->next = nullptr;
    log_free(tail);
    return tail == first ? nullptr : first;
}

namespace {

chain_link* read_screen_file(const void* source, int16_t max_len, char* buffer, chain_link* first) {
    const char* name = static_cast<const char*>(source);
    // Clears any earlier message, so that print_error below reports only an error raised by this
    // open.
    clear_error();
    pc::DosFile* f = pc::dos_fopen(name, "r");
    if (print_error() == -2) {
        if (f != nullptr) pc::dos_fclose(f);
        return nullptr;
    }
    if (f == nullptr) {
        pc::con_printf("\r\n\aFOPEN Error, file %s not opened!! \r\n", name);
        return nullptr;
    }
    chain_link* tail = first;
    while (pc::dos_fgets(buffer, max_len, f) != nullptr) {
        // The buffer is reused for the next line, so each record needs its own copy.
        tail->data = strsave(buffer);
        if (tail->data == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (string save)\r\n");
            pc::dos_fclose(f);
            // Null tells chain_build to free the whole chain, including lines already stored;
            // freeing links here as well would release them twice.
            return nullptr;
        }
        chain_link* next = chain_extend(tail);
        if (next == nullptr) {
            pc::con_puts("\r\n\aMALLOC Error, out of memory (next link)\r\n");
            pc::dos_fclose(f);
            return nullptr;
        }
        tail = next;
    }
    pc::dos_fclose(f);
    return tail;
}

} // namespace

chain_link* chain_build(chain_filler fill, const void* source, int16_t max_len) {
    if (max_len < 1) return nullptr;
    // The extra byte matches the max_len + 1 bytes a filler is promised.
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
    chain_link* tail = fill(source, max_len, buffer, first);
    // A build that failed gives nothing back, so what it built is released.
    if (tail == nullptr) dechain(first);
    log_free(buffer);
    return tail == nullptr ? nullptr : chain_finish(first, tail);
}

chain_link* inpchain(int16_t, const void* source, int16_t max_len) {
    return chain_build(read_screen_file, source, max_len);
}
