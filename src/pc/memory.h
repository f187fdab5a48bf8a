// DOS-sized heaps: the near heap (64 KB less the program's static data) and the
// far heap (the rest of 640 KB), each with its own free-space probe, so that
// the screens show plausible figures and out-of-memory paths can be tested.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

void* near_malloc(size_t size);
void near_free(void* p);
void* far_malloc(uint32_t size);
void far_free(void* p);
uint32_t near_free_space();
uint32_t far_free_space();

// Test knobs: a heap's total in bytes (what is allocated stays charged, so the
// free space becomes total less that). Each block is charged its size plus a
// small header, as DOS's allocator keeps one.
void set_near_budget(uint32_t total);
void set_far_budget(uint32_t total);
// Frees every block of both heaps and restores the default budgets
// (near 64 KB less static data, far the rest of 640 KB less the program).
void memory_reset();

} // namespace pc
