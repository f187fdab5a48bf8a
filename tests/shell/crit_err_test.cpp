// The critical-error capture, fed by the PC's files.
#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Feeds error words to handler, directly or through file errors injected into the PC, and checks
// the text left in crit_err_msg and what print_error shows of it. The message is shared state that
// stays until clear_error, so the handler is installed and the message cleared before a test.
// print_error returns -2 while an error is recorded and 0 when there is none.
class CritErrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_handler();
        clear_error();
    }
    harness::HeadlessPc pc_;
};

TEST_F(CritErrTest, HandlerRecordsTheMessageAndPrintErrorShowsIt) {
    struct Case {
        uint16_t word;
        const char* message;
    } cases[] = {
        {0x0001, "Disk error, drive B\r\n\a"}, {0x0000, "Disk error, drive A\r\n\a"},
        {0x1A02, "Disk error, drive C\r\n\a"}, // only the low byte names the drive
        {0x8001, "Device error -32767\r\n\a"}, {0xFFFF, "Device error -1\r\n\a"},
        {0x8000, "Device error -32768\r\n\a"},
    };
    // The top bit chooses the form. With it clear, the low byte counts drives from A, so 0x1A02
    // gives 2, drive C. With it set, the whole word is shown as a signed number: 0x8001 is -32767.
    for (const Case& c : cases) {
        EXPECT_EQ(handler(c.word), 0);
        EXPECT_STREQ(crit_err_msg, c.message);
    }
    EXPECT_EQ(clear_error(), 0);
    // The whole buffer must be zero, not just its first byte.
    for (char b : crit_err_msg)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(print_error(), 0);
    EXPECT_EQ(pc_.bells(), 0);
}

TEST_F(CritErrTest, OnlyTheLaterOfTwoErrorsIsShown) {
    handler(0x0001);
    // No clear_error comes between the two, so the second message takes the place of the first.
    handler(0x0002);
    EXPECT_EQ(print_error(), -2);
    EXPECT_TRUE(pc_.screen_has("Disk error, drive C"));
    EXPECT_FALSE(pc_.screen_has("drive B"));
    EXPECT_EQ(pc_.bells(), 1);
    EXPECT_EQ(print_error(), -2); // recorded until the next clear_error
    clear_error();
    EXPECT_EQ(print_error(), 0);
}

TEST_F(CritErrTest, InjectedErrorsOfTheFilesReachPrintError) {
    pc_.write_file("TAVRO.PAR", "0\r\n");
    struct Case {
        const char* name;
        const char* mode;
        int err;
        const char* shown;
    } cases[] = {
        {"TAVRO.PAR", "r", EIO, "Disk error, drive C"},
        {"NEW.TAV", "wb", EROFS, "Disk error, drive C"},
        {"PRN", "w", EIO, "Device error -32767"},
        {"LPT2", "w", ENXIO, "Device error -32766"},
    };
    // EIO and EROFS on a file both arrive as an error of drive C, the current drive. Printers
    // arrive as device words: -32767 is 0x8001 for PRN and -32766 is 0x8002 for LPT2.
    for (const Case& c : cases) {
        pc_.reset();
        // The handler and an empty message are set up again after the reset, so a case does not
        // see the error of the one before.
        install_handler();
        clear_error();
        pc::inject_file_error(c.name, c.err, 1);
        EXPECT_EQ(pc::dos_fopen(c.name, c.mode), nullptr) << c.name;
        EXPECT_EQ(print_error(), -2) << c.name;
        EXPECT_TRUE(pc_.screen_has(c.shown)) << c.name;
        clear_error();
        EXPECT_EQ(print_error(), 0);
    }
}

TEST_F(CritErrTest, AFullDiskIsNoCriticalError) {
    pc::inject_file_error("OUT.DAT", ENOSPC, 1);
    pc::DosFile* f = pc::dos_fopen("OUT.DAT", "wb");
    ASSERT_NE(f, nullptr);
    // The open succeeds and the full disk shows as a count of 0 written, which the caller has to
    // check because print_error will report nothing.
    EXPECT_EQ(pc::dos_fwrite("abc", 1, 3, f), 0u);
    pc::dos_fclose(f);
    EXPECT_EQ(print_error(), 0);
}

} // namespace
