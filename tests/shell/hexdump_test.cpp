// Hex dumps on the screen and into a destination.
#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/hexdump.h"
#include "shell/msgtime.h"
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// The line of bytes first..last (at most 20), padded, with its range.
std::string dump_line(const std::vector<uint8_t>& d, long first, long last) {
    // For 25 bytes, the line from 20 has five bytes of three columns each and fifteen blank
    // groups, so the range starts at the same column as on a full line.
    std::string s;
    char buf[32];
    for (long i = first; i < first + 20; i++) {
        if (i <= last) {
            std::snprintf(buf, sizeof buf, "%02x ", d[(size_t)i]);
            s += buf;
        } else {
            s += "   ";
        }
    }
    std::snprintf(buf, sizeof buf, "  %5ld to %5ld", first, last);
    return s + buf;
}

// The values start at F0 and wrap past FF: F0, F7, FE, 05. The first lines thus hold both bytes
// with the top bit set, which a signed conversion would print wrongly, and one that needs its
// leading zero.
std::vector<uint8_t> bytes(int n) {
    std::vector<uint8_t> d((size_t)n);
    for (int i = 0; i < n; i++)
        d[(size_t)i] = (uint8_t)(i * 7 + 0xF0);
    return d;
}

std::string trimmed(const std::string& s) {
    // On a string of blanks npos plus 1 is 0, so the result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class HexDumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        msgtime_reset();
        // Without the handler the critical error of a failed open would not be recorded for the
        // tests that look for its text.
        install_handler();
    }
    harness::HeadlessPc pc_;
};

TEST_F(HexDumpTest, ScreenLinesOfTwentyWithTheirRanges) {
    std::vector<uint8_t> d = bytes(45);
    struct Case {
        // The index of the last byte, not a count: 19 fills one line, and 20 puts a single byte on
        // a second one.
        int32_t last;
        std::vector<std::pair<long, long>> lines;
    } cases[] = {
        {19, {{0, 19}}},
        {20, {{0, 19}, {20, 20}}},
        {44, {{0, 19}, {20, 39}, {40, 44}}},
        {1, {{0, 1}}},
    };
    for (const Case& c : cases) {
        pc_.reset();
        hex_out(d.data(), c.last);
        EXPECT_EQ(pc_.row_trimmed(1), ""); // the leading line break
        // Line i stands on row i + 2, since row 1 is taken by the leading line break.
        for (size_t i = 0; i < c.lines.size(); i++)
            EXPECT_EQ(pc_.row_trimmed((int)i + 2),
                      trimmed(dump_line(d, c.lines[i].first, c.lines[i].second)))
                << c.last;
        EXPECT_EQ(pc_.row_trimmed((int)c.lines.size() + 2), "") << c.last;
    }
    // The huge form lays out the same.
    pc_.reset();
    fhex_out(d.data(), 20);
    EXPECT_EQ(pc_.row_trimmed(3), trimmed(dump_line(d, 20, 20)));
}

TEST_F(HexDumpTest, NothingAtAllForLastZeroOrBelow) {
    std::vector<uint8_t> d = bytes(4);
    // A last index of 0 counts as nothing to dump, although byte 0 exists.
    for (int32_t last : {0, -1}) {
        pc_.reset();
        pc_.keys("FDUMP.TXT\r");
        EXPECT_EQ(pc_.run([&] {
            hex_out(d.data(), last);
            fhex_out(d.data(), last);
            p_hex_out(d.data(), last);
            fp_hex_out(d.data(), last);
        }),
                  harness::HeadlessPc::returned);
        EXPECT_EQ(pc_.screen().find_first_not_of('\n'), std::string::npos);
        // Not even the leading line break was printed.
        EXPECT_EQ(pc::con_wherey(), 1);
        // FDUMP.TXT and Enter are ten keys, so a count of 10 says that none was read.
        EXPECT_EQ(pc_.keys_left(), 10) << "the destination was asked for";
        EXPECT_FALSE(pc_.file_exists("DUMP.TXT"));
    }
}

TEST_F(HexDumpTest, EscBetweenLinesStopsAndOtherKeysDoNot) {
    // 200 bytes make ten lines, on rows 2 to 11.
    std::vector<uint8_t> d = bytes(200);
    pc::key_ungetch(27 | 0x80); // bit 7 does not matter
    hex_out(d.data(), 199);
    // The key was waiting before the dump began, but it is looked at between lines, so the first
    // line still comes out whole.
    EXPECT_EQ(pc_.row_trimmed(2), trimmed(dump_line(d, 0, 19)));
    EXPECT_EQ(pc_.row_trimmed(3), "");
    EXPECT_EQ(pc_.row_trimmed(4), "Aborted");
    EXPECT_EQ(pc_.bells(), 1);

    pc_.reset();
    pc::key_ungetch('x');
    hex_out(d.data(), 199);
    EXPECT_EQ(pc_.row_trimmed(11), trimmed(dump_line(d, 180, 199)));
    EXPECT_FALSE(pc_.screen_has("Aborted"));
    EXPECT_FALSE(pc::key_hit()); // the key was taken

    // An extended key is taken whole, and its scan code 1Bh (Alt+]) is no Esc.
    pc_.reset();
    pc_.ext(0x1B);
    // If just the first half of the key were taken, the 1Bh left over would be read as Esc and
    // stop the dump.
    EXPECT_EQ(pc_.run([&] { hex_out(d.data(), 199); }), harness::HeadlessPc::returned);
    EXPECT_EQ(pc_.keys_left(), 0);
    EXPECT_FALSE(pc::key_hit());
    EXPECT_EQ(pc_.row_trimmed(11), trimmed(dump_line(d, 180, 199)));
    EXPECT_FALSE(pc_.screen_has("Aborted"));
}

// Runs a destination dump of d[0..last] on the scripted keys that answer
// print_to.
int dest_dump(harness::HeadlessPc& pc, bool huge, const std::vector<uint8_t>& d, int32_t last,
              const std::string& keys) {
    pc.keys(keys);
    return pc.run([&] { (huge ? fp_hex_out : p_hex_out)(d.data(), last); });
}

TEST_F(HexDumpTest, DestinationGetsTextLinesAndTheAbortText) {
    std::vector<uint8_t> d = bytes(25);
    // Line breaks are CR LF in the output, with one before the first line as on the screen.
    std::string want = "\r\n" + dump_line(d, 0, 19) + "\r\n" + dump_line(d, 20, 24) + "\r\n";
    struct Case {
        bool huge;
        const char* keys;
        const char* file;
    } cases[] = {
        {false, "FDUMP.TXT\r", "DUMP.TXT"},  {true, "Fdump2.txt\r", "dump2.txt"},
        {false, "FDUMP.TXT\ry", "DUMP.TXT"}, // an existing file, overwritten
        {false, "p", "printed.txt"},         // a printer takes the same text
        {true, "1", "printed.txt"},          {false, "2", "second.txt"},
    };
    // The order of the cases matters: the third finds the DUMP.TXT that the first one left and so
    // gets the overwrite question, which its y answers. The second uses another name and is not
    // asked.
    for (const Case& c : cases) {
        pc_.reset();
        // Set after the reset in each round, so that both printer ports lead to files that can be
        // read back.
        pc::cfg_set("lpt1", "printed.txt");
        pc::cfg_set("lpt2", "second.txt");
        if (c.keys[0] != 'F') pc_.write_file(c.file, "");
        EXPECT_EQ(dest_dump(pc_, c.huge, d, 24, c.keys), harness::HeadlessPc::returned) << c.keys;
        EXPECT_EQ(pc_.read_file(c.file), want) << c.keys;
        EXPECT_EQ(pc_.keys_left(), 0) << c.keys;
        EXPECT_TRUE(pc_.screen_has("Enter Choice [P/1/2/F]")) << c.keys;
        EXPECT_FALSE(pc_.screen_has("Output Error")) << c.keys;
    }
}

TEST_F(HexDumpTest, EscStopsADestinationDumpWithTheAbortTexts) {
    // Twenty lines, enough for the dump to be cut short well before its end.
    std::vector<uint8_t> d = bytes(400);
    std::string head = "\r\n" + dump_line(d, 0, 19) + "\r\n";
    std::string tail = "\r\n\r\nAborted\r\n";
    pc_.keys("FDUMP.TXT\r");
    pc_.key(27);
    EXPECT_EQ(pc_.run([&] { p_hex_out(d.data(), 399); }), harness::HeadlessPc::returned);
    std::string got = pc_.read_file("DUMP.TXT");
    // Where exactly the dump stops is left open: the first line must be complete, the abort text
    // must come last, and the last line of data must be missing.
    EXPECT_EQ(got.substr(0, head.size()), head);
    // Guards the subtraction below, which is unsigned and would wrap if the file were shorter than
    // the tail.
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    EXPECT_EQ(got.find(dump_line(d, 380, 399)), std::string::npos) << "the dump went on";
    EXPECT_TRUE(pc_.screen_has("Aborted"));
    EXPECT_EQ(pc_.bells(), 1);
}

TEST_F(HexDumpTest, FailedOpenShowsTheOutputErrorAndWaits) {
    std::vector<uint8_t> d = bytes(25);
    // The two forms word the message differently: p_hex_out puts a blank before the exclamation
    // mark and fp_hex_out does not. With inject 0 the open fails because the folder is missing,
    // and that case names no critical error to look for.
    struct Case {
        bool huge;
        const char* keys;
        const char* dest;
        int inject;
        const char* shown;
        const char* crit;
    } cases[] = {
        {false, "FDUMP.TXT\r", "DUMP.TXT", EIO, "Output Error check DUMP.TXT !",
         "Disk error, drive C"},
        {true, "FDUMP.TXT\r", "DUMP.TXT", EIO, "Output Error check DUMP.TXT!",
         "Disk error, drive C"},
        {false, "FNODIR\\DUMP.TXT\r", "NODIR\\DUMP.TXT", 0, "Output Error check NODIR\\DUMP.TXT !",
         nullptr},
        {false, "P", "PRN", ENXIO, "Output Error check PRN !", "Device error -32767"},
    };
    for (const Case& c : cases) {
        pc_.reset();
        install_handler();
        if (c.inject) pc::inject_file_error(c.dest, c.inject, 1);
        uint64_t t0 = pc_.now_us();
        EXPECT_EQ(dest_dump(pc_, c.huge, d, 24, c.keys), harness::HeadlessPc::returned) << c.shown;
        EXPECT_TRUE(pc_.screen_has(c.shown)) << c.shown;
        if (c.crit) {
            EXPECT_TRUE(pc_.screen_has(c.crit)) << c.shown;
        }
        // The message must stay for at least one second of the PC's clock, which counts in
        // microseconds.
        EXPECT_GE(pc_.now_us() - t0, 1000000u) << c.shown;
        EXPECT_FALSE(pc_.file_exists("DUMP.TXT"));
    }
}

// Esc at the choice, or an existing file kept, writes nothing and waits.
TEST_F(HexDumpTest, DeclinedChoiceWaitsAndWritesNothing) {
    std::vector<uint8_t> d = bytes(25);
    // The four ways to decline: Esc at the choice, n to overwriting, Esc while typing the name,
    // and Enter without a name. print_to answers them with -1, -2, -1 and 0.
    for (const char* keys : {"\x1b", "FKEEP.TXT\rn", "F\x1b", "F\r"}) {
        pc_.reset();
        pc_.write_file("KEEP.TXT", "old");
        uint64_t t0 = pc_.now_us();
        EXPECT_EQ(dest_dump(pc_, false, d, 24, keys), harness::HeadlessPc::returned);
        EXPECT_GE(pc_.now_us() - t0, 1000000u) << keys;
        EXPECT_EQ(pc_.read_file("KEEP.TXT"), "old") << keys;
        EXPECT_FALSE(pc_.screen_has("Output Error")) << keys;
        // Esc leaves PRN as the destination, so a dump that ignored the negative result would
        // write there.
        EXPECT_FALSE(pc_.file_exists("PRN")) << keys;
    }
}

TEST_F(HexDumpTest, AShortWriteIsReportedNotPassedAsComplete) {
    // On Linux /dev/full can be opened but refuses writes for lack of space, so the failure comes
    // after the open. The link already exists as a file, hence the y in the keys.
    ASSERT_EQ(symlink("/dev/full", (pc_.dir() + "/FULL.TXT").c_str()), 0);
    std::vector<uint8_t> d = bytes(25);
    EXPECT_EQ(dest_dump(pc_, false, d, 24, "FFULL.TXT\ry"), harness::HeadlessPc::returned);
    EXPECT_TRUE(pc_.screen_has("Output Error check FULL.TXT !"));
}

// A dump that a full disk stopped leaves no file of its own making behind.
TEST_F(HexDumpTest, AFullDiskLeavesNoFileBehind) {
    std::vector<uint8_t> d = bytes(25);
    // The injected full disk lets the open succeed and fails the writes, so DUMP.TXT has been
    // created by the time the dump gives up and has to be removed again.
    pc::inject_file_error("DUMP.TXT", ENOSPC, 100);
    EXPECT_EQ(dest_dump(pc_, false, d, 24, "FDUMP.TXT\r"), harness::HeadlessPc::returned);
    EXPECT_TRUE(pc_.screen_has("Output Error check DUMP.TXT !"));
    EXPECT_FALSE(pc_.file_exists("DUMP.TXT"));
}

} // namespace
