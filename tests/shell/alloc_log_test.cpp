// The allocation log and the free-memory probe.
#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Answers the questions of ckmem with scripted keys, which fill the shared alloc_log settings,
// then allocates and frees through the logging routines and compares what reached the log file and
// the printer. The settings outlast a call, so the fixture resets them before and after a test.
// The memleft tests work on the PC's near and far budgets instead and check that the probe gives
// back what it took. This header is what both destinations hold right after ckmem, before the
// first event.
const char header[] = "\r\nMemory Allocate/Free Log \r\n\r\n";

class AllocLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        alloc_log_reset();
        // Sends printer output to a file, so the tests can read it back and can tell from a
        // missing prn.out that nothing was printed.
        pc::cfg_set("lpt1", "prn.out");
    }
    void TearDown() override { alloc_log_reset(); }
    // Runs ckmem on the scripted keys; its result.
    int ckmem_with(const std::string& keys) {
        pc_.keys(keys);
        // 99 is neither 0 nor -1, the two results the tests expect, so a ckmem that did not return
        // cannot pass for one that did.
        int16_t result = 99;
        int status = pc_.run([&] { result = ckmem(); });
        EXPECT_EQ(status, harness::HeadlessPc::returned);
        return result;
    }
    // Addresses change from run to run, and a null pointer prints in the library's own way, so the
    // expected text is formatted from the pointer itself.
    static std::string pointer_text(const char* fmt, void* p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, fmt, p);
        return buf;
    }
    harness::HeadlessPc pc_;
};

TEST_F(AllocLogTest, DecliningAsksNothingMore) {
    EXPECT_EQ(ckmem_with("n"), 0);
    EXPECT_EQ(alloc_log.logging, 0);
    EXPECT_EQ(alloc_log.to_file, 0);
    EXPECT_EQ(alloc_log.to_printer, 0);
    EXPECT_TRUE(pc_.screen_has("Log Memory Allocate and Memory Free Activity [N/Y] ?"));
    EXPECT_FALSE(pc_.screen_has("Log To FILE"));
    // Without logging the routines only allocate.
    void* p = log_malloc(100);
    ASSERT_NE(p, nullptr);
    log_free(p);
    EXPECT_FALSE(pc_.file_exists("prn.out"));
}

TEST_F(AllocLogTest, EachEventAppendsALineToTheFileAndThePrinter) {
    // The answers in order: y to logging, Y to the file, the file name with Enter, y to the
    // printer.
    EXPECT_EQ(ckmem_with("yYmem.log\ry"), 0);
    EXPECT_EQ(alloc_log.logging, 1);
    EXPECT_EQ(alloc_log.to_file, 1);
    EXPECT_EQ(alloc_log.to_printer, 1);
    EXPECT_STREQ(alloc_log.file_name, "mem.log");
    EXPECT_EQ(pc_.read_file("mem.log"), header);
    EXPECT_EQ(pc_.read_file("prn.out"), header);

    void* p = log_malloc(100);
    ASSERT_NE(p, nullptr);
    std::string file = header + pointer_text("NearAllocate %p  (100)\r\n", p);
    std::string printer = file;
    EXPECT_EQ(pc_.read_file("mem.log"), file);
    EXPECT_EQ(pc_.read_file("prn.out"), printer);
    log_free(p);
    file += pointer_text("NearFree %p\r\n", p);
    // The two texts part here: the file says NearFree where the printer says NFree, so they are
    // built separately from this point.
    printer += pointer_text("NFree %p\r\n", p);
    EXPECT_EQ(pc_.read_file("mem.log"), file);
    EXPECT_EQ(pc_.read_file("prn.out"), printer);

    void* q = log_farmalloc(70000);
    ASSERT_NE(q, nullptr);
    log_farfree(q);
    file += pointer_text("                         FarAllocate %p  (70000)\r\n", q);
    file += pointer_text("                         FarFree %p\r\n", q);
    EXPECT_EQ(pc_.read_file("mem.log"), file);
}

TEST_F(AllocLogTest, AFailedAllocationIsLoggedWithItsNullResult) {
    EXPECT_EQ(ckmem_with("yymem.log\rn"), 0);
    // The budget drops to zero after ckmem has returned, so the failure falls on the logged
    // allocation and not on the setup.
    pc::set_near_budget(0);
    EXPECT_EQ(log_malloc(10), nullptr);
    EXPECT_EQ(pc_.read_file("mem.log"),
              header + pointer_text("NearAllocate %p  (10)\r\n", nullptr));
    EXPECT_FALSE(pc_.file_exists("prn.out"));
}

TEST_F(AllocLogTest, ALogFileThatCannotBeCreatedTurnsLoggingOff) {
    // The keys stop after the name because the failed open ends the questions before the printer
    // is offered.
    EXPECT_EQ(ckmem_with("yyNODIR\\MEM.LOG\r"), -1);
    EXPECT_TRUE(pc_.screen_has("File Open error"));
    EXPECT_EQ(alloc_log.logging, 0);
    EXPECT_FALSE(pc_.screen_has("Use printer"));
}

TEST_F(AllocLogTest, TheLogFileNameIsReadAsOneBoundedWord) {
    // Leading Enter is skipped, typing stops at 19 characters with a bell,
    // Backspace edits, a blank ends the word.
    EXPECT_EQ(ckmem_with("yy\rabcdefghijklmnopqrstuvwxyz\b\bXY rest\rn"), 0);
    // Of the 26 letters a to s fit and t to z ring the 7 bells; two Backspaces take s and r away,
    // and XY brings the 17 left back to 19.
    EXPECT_STREQ(alloc_log.file_name, "abcdefghijklmnopqXY");
    EXPECT_TRUE(pc_.file_exists("abcdefgh")); // the DOS name is cut to 8.3
    EXPECT_EQ(pc_.bells(), 7);
}

TEST_F(AllocLogTest, MemleftProbesThePcBudgetAndLeavesItAsFound) {
    pc::set_near_budget(0);
    pc::set_far_budget(100 * 1024);
    uint32_t sum = memleft();
    EXPECT_LT(sum, 100u * 1024);
    EXPECT_GT(sum, 90u * 1024);
    // The total comes in steps of 128 bytes, which is why it can fall short of the budget.
    EXPECT_EQ(sum % 128, 0u);
    EXPECT_EQ(pc::far_free_space(), 100u * 1024);

    pc::memory_reset();
    uint32_t near0 = pc::near_free_space(), far0 = pc::far_free_space();
    sum = memleft();
    EXPECT_LT(sum, near0 + far0);
    EXPECT_GT(sum, near0 + far0 - 2048);
    EXPECT_EQ(pc::near_free_space(), near0);
    EXPECT_EQ(pc::far_free_space(), far0);
    // A block held elsewhere shows as less memory.
    void* p = pc::far_malloc(50000);
    // The block takes at least 50000 bytes; the 1000 less asked for here leaves room for the
    // coarse steps of the probe.
    EXPECT_LT(memleft(), sum - 49000);
    pc::far_free(p);
}

TEST_F(AllocLogTest, MemleftStopsAt198Blocks) {
    // 8 MB would hold 256 blocks of 32768 bytes, more than the 198 the probe can note, so it has
    // to stop early.
    pc::set_far_budget(8u * 1024 * 1024);
    // Answers the wait after the overflow message.
    pc_.key('x');
    uint32_t sum = 0;
    EXPECT_EQ(pc_.run([&] { sum = memleft(); }), harness::HeadlessPc::returned);
    EXPECT_EQ(sum, 198u * 32768);
    EXPECT_TRUE(pc_.screen_has("Array overflow memleft"));
    EXPECT_EQ(pc_.keys_left(), 0);
    // Blocks taken before the overflow are given back too.
    EXPECT_EQ(pc::far_free_space(), 8u * 1024 * 1024);
}

} // namespace
