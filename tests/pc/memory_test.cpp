// The PC's near and far heaps: DOS-sized budgets, charges with headers, the
// free-space probes and the reset that frees everything.
#include "harness/headless_pc.h"
#include "pc/memory.h"
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The heaps are reached through free functions and so are shared state. GoogleTest builds a new
// fixture, and with it a new HeadlessPc, for each test.
class MemoryTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc_;
};

TEST_F(MemoryTest, DefaultBudgetsAreDosSized) {
    // 65536 - 20000 leaves 45536 bytes near; 655360 - 65536 - 150000 leaves 439824 far.
    EXPECT_EQ(pc::near_free_space(), 64u * 1024 - 20000);
    EXPECT_EQ(pc::far_free_space(), 640u * 1024 - 64 * 1024 - 150000);
}

TEST_F(MemoryTest, EachBlockIsChargedWithItsHeaderAndGivenBack) {
    struct Case {
        bool far;
        uint32_t size;
    } cases[] = {{false, 1}, {false, 100}, {false, 0}, {true, 1}, {true, 100000}, {true, 0}};
    for (const Case& c : cases) {
        uint32_t before = c.far ? pc::far_free_space() : pc::near_free_space();
        void* p = c.far ? pc::far_malloc(c.size) : pc::near_malloc(c.size);
        ASSERT_NE(p, nullptr);
        uint32_t after = c.far ? pc::far_free_space() : pc::near_free_space();
        // The charge must exceed the size but by no more than 32 bytes, so 100 bytes cost 101 to
        // 132. Even a block of 0 bytes is a real one and costs its header.
        EXPECT_GT(before - after, c.size) << c.size;
        EXPECT_LE(before - after, c.size + 32) << c.size;
        // Fills the block to its last byte before the free, which must still find its header
        // intact.
        std::memset(p, 0xAA, c.size);
        if (c.far)
            pc::far_free(p);
        else
            pc::near_free(p);
        EXPECT_EQ(c.far ? pc::far_free_space() : pc::near_free_space(), before);
    }
    // Freeing null is allowed and does nothing.
    pc::near_free(nullptr);
    pc::far_free(nullptr);
}

TEST_F(MemoryTest, ABudgetRunsOutAndTheHeapsAreApart) {
    pc::set_near_budget(1000);
    pc::set_far_budget(100000);
    EXPECT_EQ(pc::near_malloc(1000), nullptr); // the header does not fit
    void* a = pc::near_malloc(900);
    ASSERT_NE(a, nullptr);
    // After 900 bytes and a header, fewer than 100 of the 1000 remain.
    EXPECT_EQ(pc::near_malloc(200), nullptr);
    EXPECT_EQ(pc::far_free_space(), 100000u);
    void* b = pc::far_malloc(90000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pc::far_malloc(20000), nullptr);
    EXPECT_EQ(pc::near_malloc(70000), nullptr); // a near block stays below 64 KB
    // A total below what is held leaves nothing free, and nothing breaks.
    pc::set_near_budget(10);
    // Free space stops at 0 and must not wrap round to a huge unsigned number.
    EXPECT_EQ(pc::near_free_space(), 0u);
    EXPECT_EQ(pc::near_malloc(1), nullptr);
    pc::near_free(a);
    pc::far_free(b);
    EXPECT_EQ(pc::near_free_space(), 10u);
}

TEST_F(MemoryTest, ResetFreesEveryBlockAndTheDefaultBudgetsReturn) {
    pc::set_far_budget(50000);
    // The pointers are dropped on purpose: memory_reset has to find the blocks itself. It also
    // undoes the far budget of 50000.
    for (int i = 0; i < 10; i++) {
        ASSERT_NE(pc::near_malloc(1000), nullptr);
        ASSERT_NE(pc::far_malloc(1000), nullptr);
    }
    pc::memory_reset();
    EXPECT_EQ(pc::near_free_space(), 64u * 1024 - 20000);
    EXPECT_EQ(pc::far_free_space(), 640u * 1024 - 64 * 1024 - 150000);
    ASSERT_NE(pc::far_malloc(1000), nullptr);
    // Resetting the whole machine must reach the heaps too, with a block still held.
    pc_.reset();
    EXPECT_EQ(pc::far_free_space(), 640u * 1024 - 64 * 1024 - 150000);
}

} // namespace
