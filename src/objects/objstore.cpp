// The object store: memory objects, device directory entries and buffers of
// memory-object layout.
#include "objects/objstore.h"

#include <cstring>

#include "device/objread.h"
#include "device/objwrite.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"
#include "shell/params.h"

// Builds, copies and frees objects whose chain node, directory entry and data lie in one block.
// add_mem_obj puts such a block on the memory list, dechain_oms frees that list, and get_mem_obj
// copies an object out into a buffer. For the device list, add_dev_obj sends the object to the
// device and keeps just a node and an entry without data, which get_dev_obj fetches on request.
// The blocks point into themselves, so a copied one needs its pointers set again.
mem_obj* object_buffer = nullptr;

uint32_t obj_buffer_bytes(int32_t bufsize) {
    // bufsize includes the head, which is taken off here; a size no larger than the head leaves an
    // area of 0, not a negative one.
    int32_t area = bufsize > mem_obj_head ? bufsize - mem_obj_head : 0;
    return uint32_t(sizeof(mem_obj)) + uint32_t(area);
}

void init_obj_buffer(mem_obj* b) {
    b->link.data = &b->dir;
    b->link.next = nullptr;
    b->link.previous = nullptr;
    b->dir.data = mem_obj_data(b);
}

mem_obj* alloc_obj_buffer(int32_t bufsize) {
    uint32_t n = obj_buffer_bytes(bufsize);
    // log_malloc is given 16 bits: without this test a request for 65540 bytes would shrink to 4.
    if (n > 0xFFFF) return nullptr;
    auto* b = static_cast<mem_obj*>(log_malloc(uint16_t(n)));
    if (b) init_obj_buffer(b);
    return b;
}

void free_obj_buffer(mem_obj* b) {
    log_free(b);
}

mem_obj* open_object_buffer() {
    uint32_t n = obj_buffer_bytes(object_buffer_size);
    // This block comes from far_malloc and goes back through far_free in close_object_buffer, not
    // through free_obj_buffer.
    auto* b = static_cast<mem_obj*>(pc::far_malloc(n));
    if (!b) return nullptr;
    // The fill covers the whole block, so it must come before the pointers and the empty entry are
    // set.
    std::memset(b, '*', n);
    init_obj_buffer(b);
    b->dir.type = 0;
    b->dir.id = 0;
    std::memset(b->dir.name, 0, sizeof b->dir.name);
    std::strcpy(b->dir.name, "no name");
    b->dir.term = 0;
    mem_obj_data(b)[0] = 0;
    mem_obj_data(b)[1] = 0;
    object_buffer = b;
    return b;
}

void close_object_buffer() {
    if (object_buffer) pc::far_free(object_buffer);
    object_buffer = nullptr;
}

void objstore_reset() {
    // Only forgets the pointer; close_object_buffer is what releases the block.
    object_buffer = nullptr;
}

// Links a new node at the tail of the list that root starts (append 1), or
// makes it a list of one (append 0). Returns the root to store.
static chain_link* link_tail(chain_link* root, chain_link* node, int16_t append) {
    node->previous = nullptr;
    // append must be 0 when root is null, as the walk reads root->next at once. Both callers see
    // to that.
    if (append != 0) {
        chain_link* last = root;
        while (last->next)
            last = last->next;
        last->next = node;
        node->previous = last;
    }
    node->next = nullptr;
    return append != 0 ? root : node;
}

chain_link* add_mem_obj(chain_link* root, const mem_obj* source, int16_t append, int16_t* err) {
    *err = 0;
    int32_t len = obj_len(&source->dir);
    // Node, entry and data share one allocation, so a single log_free releases the object.
    uint32_t n = uint32_t(sizeof(mem_obj)) + uint32_t(len);
    mem_obj* m = n <= 0xFFFF ? static_cast<mem_obj*>(log_malloc(uint16_t(n))) : nullptr;
    if (!m) {
        pc::con_puts("\r\n\aInsufficient Memory\r\n");
        *err = -1;
        return append != 0 ? root : nullptr;
    }
    m->dir = source->dir; // the mark byte with it, unchanged
    std::memcpy(mem_obj_data(m), mem_obj_data(source), size_t(len));
    m->link.data = &m->dir;
    m->dir.data = mem_obj_data(m);
    // Append 1 with no list to append to would lose the root; start one.
    return link_tail(root, &m->link, root ? append : 0);
}

void dechain_oms(chain_link* root) {
    if (!root) {
        pc::con_puts("Error - Dechain oms w/NULL root\a\r\nany key");
        wait_key();
        return;
    }
    while (root) {
        // Read before the free, because the link lies inside the block being released.
        chain_link* next = root->next;
        log_free(mem_obj_of(root));
        root = next;
    }
}

chain_link* add_dev_obj(chain_link* root, const mem_obj* source, int16_t append, int16_t* device_id,
                        int16_t host_id, int16_t* err, const uint8_t* device_info) {
    *err = 0;
    const obj_dir& src = source->dir;
    // The device comes first: if it refuses, the list is unchanged. After -57 or -58 the device
    // has taken the object, but the list has no entry for it.
    int16_t r =
        put_ob(device_id, host_id, src.data, int16_t(obj_len(&src)), src.type, src.id, device_info);
    if (r != 0) {
        pc::con_printf("Put Device Object Stopped - type %d,  id %d \r\n", src.type, src.id);
        pc::con_puts("Any key!\r\n");
        wait_key();
        *err = r;
        return root;
    }
    chain_link* link = chainalloc();
    if (!link) {
        pc::con_puts("\r\n\aMALLOC Error, Object Chain\r\n");
        *err = -57;
        return root;
    }
    auto* e = static_cast<obj_dir*>(log_malloc(sizeof(obj_dir)));
    if (!e) {
        pc::con_puts("\r\n\aMALLOC Error, Object Dir\r\n");
        log_free(link);
        *err = -58;
        return root;
    }
    *e = src;
    e->zone = uint32_t(ram_marker);
    e->mark = mark_ram;
    // The data stays in the device; the copied pointer would refer to the source buffer.
    e->data = nullptr;
    link->data = e;
    return link_tail(root, link, root ? append : 0);
}

int16_t get_dev_obj(const obj_dir* entry, mem_obj* buffer, int16_t device_id, int16_t host_id,
                    int16_t bufsize, const uint8_t* device_info) {
    int16_t r = get_ob(device_id, host_id, buffer, bufsize, entry->type, entry->id, device_info);
    if (r <= 0) {
        pc::con_printf("Get Object Stopped\r\ntype %d,  id %d  - ", entry->type, entry->id);
        pc::con_puts("Any key!\r\n");
        wait_key();
    }
    return r;
}

int16_t get_mem_obj(const obj_dir* entry, mem_obj* buffer, int16_t bufsize) {
    // Unsigned: a size with its 16th bit set is no small object.
    int32_t len = obj_len(entry);
    if (!obj_fits(len, bufsize) || !entry->data) {
        pc::con_printf("object size of %d is too large for buffer\r\n", int16_t(len));
        return 0;
    }
    // The copied entry still points at the list's data, so init_obj_buffer has to follow and turn
    // the pointer to the buffer's own area.
    buffer->dir = *entry;
    std::memcpy(mem_obj_data(buffer), entry->data, size_t(len));
    init_obj_buffer(buffer);
    // Cleared in the copy only; the entry in the list keeps its selection.
    buffer->dir.mark &= uint8_t(~(mark_selected | mark_changed));
    return int16_t(len);
}

void mark_in_ram(obj_dir* e) {
    e->zone = uint32_t(ram_marker);
    // Of the old mark only the selection survives, so a changed mark is dropped here.
    e->mark = static_cast<uint8_t>((e->mark & mark_selected) | mark_ram);
}
