// The PC's two heaps over the host's malloc. Each block is charged to its
// heap with its size and the header DOS's allocator would keep, and every live
// block is on a list so that a reset can free them all between tests.
#include "pc/memory.h"
#include <cstddef>
#include <cstdlib>
#include <new>

namespace pc {

// 640 KB less the program's code and static data: the near heap is what the
// data segment leaves, the far heap the rest.
constexpr uint32_t conventional = 640u * 1024;
constexpr uint32_t near_segment = 64u * 1024;
constexpr uint32_t static_data = 20000;
constexpr uint32_t program_size = 150000;
constexpr uint32_t default_near = near_segment - static_data;
constexpr uint32_t default_far = conventional - near_segment - program_size;
constexpr uint32_t near_header = 4; // size word and link, rounded to a word
constexpr uint32_t far_header = 16; // one paragraph
constexpr uint32_t near_limit = 0xFFFF;
constexpr uint32_t block_magic = 0x48454150;

enum HeapKind : uint8_t { heap_near, heap_far };

struct alignas(std::max_align_t) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    uint32_t charged;
    uint32_t magic;
    HeapKind heap;
};

struct Heap {
    uint32_t total;
    uint32_t used;
};

struct MemoryState {
    Heap heaps[2] = {{default_near, 0}, {default_far, 0}};
    BlockHeader* blocks = nullptr;
};
static MemoryState memory;

static uint32_t charge_of(HeapKind kind, uint32_t size) {
    if (kind == heap_near) return ((size + 1) & ~1u) + near_header;
    return ((size + 15) & ~15u) + far_header;
}

static uint32_t free_of(HeapKind kind) {
    const Heap& h = memory.heaps[kind];
    return h.total > h.used ? h.total - h.used : 0;
}

static void* allocate(HeapKind kind, uint32_t size) {
    Heap& h = memory.heaps[kind];
    uint32_t charge = charge_of(kind, size);
    if (charge < size || charge > free_of(kind)) return nullptr;
    BlockHeader* b = (BlockHeader*)std::malloc(sizeof(BlockHeader) + size);
    if (!b) return nullptr;
    b->prev = nullptr;
    b->next = memory.blocks;
    if (memory.blocks) memory.blocks->prev = b;
    memory.blocks = b;
    b->charged = charge;
    b->magic = block_magic;
    b->heap = kind;
    h.used += charge;
    return b + 1;
}

static void release(void* p) {
    if (!p) return;
    BlockHeader* b = (BlockHeader*)p - 1;
    if (b->magic != block_magic) std::abort(); // not a block of these heaps
    b->magic = 0;
    memory.heaps[b->heap].used -= b->charged;
    if (b->prev)
        b->prev->next = b->next;
    else
        memory.blocks = b->next;
    if (b->next) b->next->prev = b->prev;
    std::free(b);
}

void* near_malloc(size_t size) {
    if (size > near_limit) return nullptr;
    return allocate(heap_near, (uint32_t)size);
}

void near_free(void* p) {
    release(p);
}

void* far_malloc(uint32_t size) {
    return allocate(heap_far, size);
}

void far_free(void* p) {
    release(p);
}

uint32_t near_free_space() {
    return free_of(heap_near);
}
uint32_t far_free_space() {
    return free_of(heap_far);
}

// What is already allocated stays charged; a total below it leaves nothing free.
void set_near_budget(uint32_t total) {
    memory.heaps[heap_near].total = total;
}
void set_far_budget(uint32_t total) {
    memory.heaps[heap_far].total = total;
}

void memory_reset() {
    while (memory.blocks)
        release(memory.blocks + 1);
    memory.heaps[heap_near] = {default_near, 0};
    memory.heaps[heap_far] = {default_far, 0};
}

} // namespace pc
