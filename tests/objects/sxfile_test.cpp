// SysEx files.
#include <cerrno>
#include <cstring>

#include "objects/objtest.h"
#include "objects/sxfile.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/params.h"

using namespace objtest;

namespace {

// Bytes run from 0xF0 to 0xFF and repeat. None is the character '1', so such data cannot be taken
// for a file that starts with the "11" of an info header, and none equals the 0xEE filler.
std::string data_bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(0xF0 + i % 16);
    return s;
}

class SxTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // The disk error tests expect the critical error message on the screen, which needs the
        // handler in place.
        install_handler();
        small.assign(65536, 0xEE);
        large.assign(70000, 0xEE);
    }
    // last is the index of the last byte to write, not a count, so 0 writes one byte and -1 means
    // there is nothing. The 99 survives if the run ends before file_out returns.
    int16_t out(const std::string& name, const std::string& answers, int32_t last,
                int16_t mode = sx_small_buffer) {
        type_name(name);
        pc.keys(answers);
        int16_t r = 99;
        pc.run([&] { r = file_out(level, mode, small.data(), large.data(), last, param_table); });
        return r;
    }
    // The result is an index as well: ten stored bytes give 9, and an empty file gives -1.
    int32_t in(const std::string& name, const std::string& answers, int32_t limit,
               int16_t mode = sx_small_buffer) {
        type_name(name);
        pc.keys(answers);
        int32_t r = 99;
        pc.run([&] { r = file_in(level, mode, small.data(), large.data(), limit, param_table); });
        return r;
    }
    std::vector<uint8_t> small, large;
};

TEST_F(SxTest, FileOutOfOneByteWithItsHeader) {
    small[0] = 0xF0;
    ASSERT_EQ(out("S.SXC", "first\rsecond\r", 0), 0);
    EXPECT_EQ(pc.read_file("S.SXC"), info_header("first", "second") + "\xf0");
}

TEST_F(SxTest, FileOutWithoutHeaderFromEitherBuffer) {
    param_table[par_sysex_info].value = 0;
    std::string d = data_bytes(10);
    std::memcpy(small.data(), d.data(), d.size());
    ASSERT_EQ(out("S.SXC", "", 9), 0);
    EXPECT_EQ(pc.read_file("S.SXC"), d);

    // The ten bytes lie at 65530 to 65539, across the 64 KB boundary, so an offset cut to 16 bits
    // would write the wrong data.
    std::memcpy(large.data() + 65530, d.data(), d.size());
    ASSERT_EQ(out("L.SXC", "", 65539, sx_large_buffer), 0);
    EXPECT_EQ(pc.read_file("L.SXC").substr(65530), d);
}

TEST_F(SxTest, FileOutWithNothingToWriteAsksNothing) {
    EXPECT_EQ(out("S.SXC", "", -1), -1);
    EXPECT_EQ(pc.keys_left(), 6) << "the dialog ran"; // "S.SXC\r" untouched
    EXPECT_FALSE(pc.file_exists("S.SXC"));
}

TEST_F(SxTest, FileOutOverwriteDeclined) {
    pc.write_file("OLD.SXC", "old");
    // An answer other than Y declines. No header lines are queued, as the refusal comes before
    // those questions.
    EXPECT_EQ(out("OLD.SXC", "x", 5), -2);
    EXPECT_TRUE(pc.screen_has("File: C:\\OLD.SXC Exists!"));
    EXPECT_TRUE(pc.screen_has("No Action"));
    EXPECT_EQ(pc.read_file("OLD.SXC"), "old");
}

TEST_F(SxTest, FileOutShortWriteLeavesTheOldFile) {
    param_table[par_sysex_info].value = 0;
    pc.write_file("OLD.SXC", "old");
    pc::inject_file_error("OLD.SXC", ENOSPC, 1);
    EXPECT_EQ(out("OLD.SXC", "Y", 20), -6);
    EXPECT_TRUE(pc.screen_has("ERROR -fwrite() wrote wrong length data"));
    // The old contents must survive until the new data has been written completely, even though
    // the overwrite was confirmed.
    EXPECT_EQ(pc.read_file("OLD.SXC"), "old");
}

TEST_F(SxTest, FileOutCriticalErrorAtTheOpen) {
    pc.write_file("OLD.SXC", "old");
    pc::inject_file_error("OLD.SXC", EIO, 1);
    // No answer is queued: the error ends the operation before the overwrite question.
    EXPECT_EQ(out("OLD.SXC", "", 20), -2);
    EXPECT_TRUE(pc.screen_has("Disk error, drive C"));
    EXPECT_EQ(pc.read_file("OLD.SXC"), "old");
}

// file_in at its size limit: limit L stores at most L + 1 bytes.
struct InCase {
    const char* what;
    std::string bytes;
    std::string answers;
    // Index of the last stored byte, -1 when no data was stored, or -2 when the user refused the
    // file.
    int32_t result;
    size_t stored; // data bytes that reach the buffer
    const char* message;
};

// GoogleTest prints the parameter with this, which gives the case's name in place of a dump of its
// bytes.
std::ostream& operator<<(std::ostream& os, const InCase& c) {
    return os << c.what;
}

constexpr int32_t limit = 9;
// Must stay above in_cases, whose initializers use it: objects in one source file are initialized
// in the order of their definition.
const std::string header = info_header("captured", "bank A");

// A file past the limit is not rejected: the first ten bytes are kept, 9 is returned and the
// message tells of the loss. A file that starts with "11" but is shorter than 124 bytes counts as
// data in full.
const InCase in_cases[] = {
    {"AtTheLimit", data_bytes(10), "", 9, 10, "No File Info Header"},
    {"OnePastTheLimit", data_bytes(11), "", 9, 10, "Sorry, out of memory"},
    {"HeaderAtTheLimit", header + data_bytes(10), "Y", 9, 10, "File Info=> captured"},
    {"HeaderOnePastTheLimit", header + data_bytes(11), "Y", 9, 10, "Sorry, out of memory"},
    {"OnlyAHeader", header, "Y", -1, 0, "Correct File ? [Y/N]"},
    {"Empty", "", "", -1, 0, "Opened"},
    {"ShortElevenIsData", "11" + data_bytes(5), "", 6, 7, "No File Info Header"},
    {"HeaderRefused", header + data_bytes(4), "N", -2, 0, "Correct File ? [Y/N]"},
};

// SxTest already derives from testing::Test, so the parameter comes in through the interface class
// and not through TestWithParam.
class FileIn : public SxTest, public ::testing::WithParamInterface<InCase> {};

TEST_P(FileIn, StoresWhatFits) {
    const InCase& c = GetParam();
    pc.write_file("IN.SXC", c.bytes);
    EXPECT_EQ(in("IN.SXC", c.answers, limit), c.result);
    EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    EXPECT_EQ(pc.keys_left(), 0) << "a question was not asked";
    // The same header rule as the table expects: at least 124 bytes, starting with "11".
    std::string data =
        c.bytes.size() >= 124 && c.bytes.substr(0, 2) == "11" ? c.bytes.substr(124) : c.bytes;
    EXPECT_EQ(std::string(small.begin(), small.begin() + long(c.stored)), data.substr(0, c.stored));
    EXPECT_EQ(small[c.stored], 0xEE); // nothing past what was stored
    // The case names carry meaning here: those containing Past are the ones allowed to show the
    // message. They also become test name suffixes, so they must be unique and alphanumeric.
    if (std::string(c.what).find("Past") == std::string::npos) {
        EXPECT_FALSE(pc.screen_has("Sorry, out of memory"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FileIn, ::testing::ValuesIn(in_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SxTest, FileInIntoTheLargeBuffer) {
    pc.write_file("IN.SXC", data_bytes(66000));
    EXPECT_EQ(in("IN.SXC", "", 69000, sx_large_buffer), 65999);
    // The last byte lies beyond 64 KB. An index that wrapped at 16 bits would leave the 0xEE
    // filler here.
    EXPECT_EQ(large[65999], uint8_t(data_bytes(66000).back()));
    EXPECT_EQ(small[0], 0xEE);
}

TEST_F(SxTest, FileInReadErrorGivesUp) {
    pc.write_file("IN.SXC", data_bytes(50));
    pc::inject_file_error("IN.SXC", EIO, 1);
    EXPECT_EQ(in("IN.SXC", "", 100), -2);
    EXPECT_TRUE(pc.screen_has("Disk error, drive C"));
}

TEST_F(SxTest, FileInWithoutFile) {
    EXPECT_EQ(in("NONE.SXC", "", 100), -2);
    EXPECT_TRUE(pc.screen_has("CAN NOT OPEN C:\\NONE.SXC"));
}

} // namespace
