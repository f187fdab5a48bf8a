// The cache file: what a build writes, that reading it gives the same
// tables, and that a short, corrupt or unreadable cache, or a heap without
// room, ends the load with its message and leaves no tables.
#include <cerrno>
#include <cstring>

#include "editor/rawcache.h"
#include "editor/tables_fixture.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"

using namespace tabletest;

namespace {

// The small set's images: OHS 64, STN 37, entbl 28, extbl 8, ohsidx 33.
constexpr size_t at_ohs = 27, at_stn = 91, at_entbl = 128, at_extbl = 156, at_ohsidx = 164,
                 cache_end = 197;

// The small set with its enumeration's two strings 99 characters long: a
// pool (230 bytes) larger than the field table.
std::string big_pool_stn() {
    // Each name grows to 99 characters: "Off" gains 96 and "On" gains 97, which takes the 37-byte
    // pool to 230. The patterns include the number before and the " c" after, so the replace hits
    // the enumeration line. If small_stn() loses either line, find gives npos and replace throws.
    std::string s = small_stn();
    std::string a(99, 'a'), b(99, 'b');
    s.replace(s.find("0 Off c"), 7, "0 " + a + " c");
    s.replace(s.find("1 On c"), 6, "1 " + b + " c");
    return s;
}

// Each test starts from make_cache, which leaves tavro05.raw on disk and no tables in memory, so
// whatever a later load holds came from the file. The images kept in built are what that load is
// compared with.
class Cache : public TablesTest {
  protected:
    // Builds the small set's cache and forgets the tables, as a new run would.
    std::string make_cache(const std::string& stn = small_stn()) {
        // The checks in this function have to be EXPECT, because gtest's ASSERT macros only work
        // in functions that return void.
        write_set(5, stn, small_ext(), small_ohs());
        EXPECT_EQ(build(5), harness::HeadlessPc::returned);
        EXPECT_NE(result, nullptr);
        // Must come before release_tables, while the tables are still held.
        built = held_images();
        pc.run([] { release_tables(); });
        return pc.read_file("tavro05.raw");
    }
    // Mode 2 for set 05, with keys for the messages.
    int read_cache() { return load(gs_read_cache, "      "); }
    // Overwritten by each make_cache call, so it matches the latest build only.
    TableImages built;
};

TEST_F(Cache, ReadingTheCacheGivesTheTablesTheBuildMade) {
    std::string bytes = make_cache();
    ASSERT_EQ(bytes.size(), cache_end);
    // The five widths are 6, 6, 5, 5 and 5, 27 characters in all, with no line end before the
    // field table.
    EXPECT_EQ(bytes.substr(0, at_ohs), "    64    37   28    8   33");
    EXPECT_EQ(read_cache(), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(held_images(), built);
    EXPECT_EQ(struct_tables.tables_loaded, 1);
    // get_struct returns the string pool, and the other three tables come back through its pointer
    // arguments. All four must be the very blocks that struct_tables holds, not copies.
    EXPECT_EQ(result, struct_tables.STN);
    EXPECT_EQ(entbl, struct_tables.entbl);
    EXPECT_EQ(extbl, struct_tables.extbl);
    EXPECT_EQ(ohsidx, struct_tables.ohsidx);
    EXPECT_TRUE(tables_consistent());
    EXPECT_FALSE(shown("Error #"));
}

TEST_F(Cache, TheImagesAreTheTablesLittleEndianAndRewriteByteForByte) {
    std::string bytes = make_cache();
    EXPECT_EQ(bytes.substr(at_ohs, 64), built.ohs);
    EXPECT_EQ(bytes.substr(at_stn, 37), built.stn);
    // Without a length, substr runs to the end of the file, so this also proves that nothing
    // follows the last table.
    EXPECT_EQ(bytes.substr(at_ohsidx), built.ohsidx);
    // entbl word 4 is 8, the offset of "Test Type"; extbl word 1 the count 2.
    EXPECT_EQ(bytes.substr(at_entbl + 8, 2), std::string("\x08\x00", 2));
    // The explicit length 2 keeps the zero byte, at which a string made from the bare literal
    // would end.
    EXPECT_EQ(bytes.substr(at_extbl + 2, 2), std::string("\x02\x00", 2));
    ASSERT_EQ(read_cache(), harness::HeadlessPc::returned);
    pc.run([] { write_raw_cache("copy.raw"); });
    EXPECT_EQ(pc.read_file("copy.raw"), bytes);
}

// Uses tables filled in by hand, without a build, so that the sizes have two and three digits.
// Bytes and counts must agree: 160 bytes are 10 rows of 16, 402 are 201 words, 10 are 5 words and
// 44 are 4 rows of 11.
TEST_F(Cache, TheHeaderRightAlignsTheSizesAndTheFieldTableFollowsIt) {
    pc.run([] {
        StructTables& t = struct_tables;
        t.OHS = static_cast<field_desc*>(log_malloc(160));
        t.STN = static_cast<char*>(log_malloc(812));
        t.entbl = static_cast<int16_t*>(log_malloc(402));
        t.extbl = static_cast<int16_t*>(log_malloc(10));
        t.ohsidx = static_cast<type_desc*>(log_malloc(44));
        std::memset(t.OHS, 0, 160);
        std::memset(t.STN, 0, 812);
        std::memset(t.entbl, 0, 402);
        std::memset(t.extbl, 0, 10);
        std::memset(t.ohsidx, 0, 44);
        t.ohs_rows = 10;
        t.stn_bytes = 812;
        t.entbl_words = 201;
        t.extbl_words = 5;
        t.ohsidx_rows = 4;
        // Marks the first bytes of the field table. 0x0801 is written low byte first, so 01 08
        // must follow directly after the 27 header characters.
        set_row_word(t.OHS[0].b, 0, 0x0801);
        t.entbl[200] = -2;
        write_raw_cache("tavro05.raw");
        release_tables();
    });
    std::string bytes = pc.read_file("tavro05.raw");
    ASSERT_EQ(bytes.size(), 27u + 160 + 812 + 402 + 10 + 44);
    EXPECT_EQ(bytes.substr(0, 29), std::string("   160   812  402   10   44\x01\x08"));
    // Word 200 is the last of entbl and starts at its byte 400. The value -2 is FFFE, stored as FE
    // FF.
    EXPECT_EQ(bytes.substr(27 + 160 + 812 + 400, 2), "\xFE\xFF");
}

// A cache cut or damaged somewhere, and the failure it gives.
struct CacheFault {
    const char* what;
    // Takes the good cache by value and returns the damaged bytes, so one row cannot affect
    // another.
    std::string (*damage)(std::string);
    // The number expected after "Error #".
    int number;
    // Further text the screen must show; an empty string skips that check.
    const char* extra;
};

// gtest prints a failing parameter with this; without it the struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const CacheFault& c) {
    return os << c.what;
}

// A length past the end returns the string whole, so a wrong offset would leave the cache
// undamaged.
std::string cut(std::string s, size_t n) {
    return s.substr(0, n);
}

// Numbers follow the stage that fails: 199 header, 200 field table, 201 pool, 203 to 205 the three
// small tables, 198 impossible sizes, 206 tables that contradict each other. "slad" counts what
// was read: 20 header characters hold the first three numbers (6+6+5) and three blanks, hence 3.
// Replacements keep the field width, so the later tables stay in place. A size of 63 fails because
// rows are 16 bytes. A type count of 3 fails because 33 bytes hold three 11-byte rows, and row 0
// carries the count.
const CacheFault cache_faults[] = {
    {"Empty", [](std::string) { return std::string(); }, 199, "fscan slad = 0"},
    {"CutInTheHeader", [](std::string s) { return cut(s, 20); }, 199, "fscan slad = 3"},
    {"HeaderOfFourNumbers", [](std::string s) { return s.erase(22, 5); }, 199, "fscan slad = 4"},
    {"HeaderNotDigits", [](std::string s) { return s.replace(6, 6, "   x37"); }, 199,
     "fscan slad = 1"},
    {"CutInTheFieldTable", [](std::string s) { return cut(s, at_ohs + 10); }, 200,
     " slad = 10\r\n len_ohs = 64"},
    {"CutInThePool", [](std::string s) { return cut(s, at_stn + 5); }, 201, ""},
    {"CutInEntbl", [](std::string s) { return cut(s, at_entbl + 27); }, 203, ""},
    {"CutInExtbl", [](std::string s) { return cut(s, at_extbl + 1); }, 204, ""},
    {"CutInOhsidx", [](std::string s) { return cut(s, at_ohsidx + 12); }, 205, ""},
    {"OneByteShort", [](std::string s) { return cut(s, cache_end - 1); }, 205, ""},
    {"FieldTableNotWholeRows", [](std::string s) { return s.replace(0, 6, "    63"); }, 198,
     "Bad table sizes 63 37 28 8 33"},
    {"NegativeSize", [](std::string s) { return s.replace(6, 6, "   -37"); }, 198,
     "Bad table sizes 64 -37 28 8 33"},
    {"OddWordTable", [](std::string s) { return s.replace(12, 5, "   27"); }, 198,
     "Bad table sizes 64 37 27 8 33"},
    {"SizeOfNoTable", [](std::string s) { return s.replace(0, 6, "999999"); }, 198,
     "Bad table sizes 999999"},
    {"LabelPastThePool",
     [](std::string s) {
         s[at_ohs + 16 + 10] = '\x40'; // row 1's label offset 64 in a pool of 37
         return s;
     },
     206, "Tables do not fit together"},
    {"TypeRowCountWrong",
     [](std::string s) {
         s[at_ohsidx + 1] = 3;
         return s;
     },
     206, "Tables do not fit together"},
    {"FieldsPastTheFieldTable",
     [](std::string s) {
         s[at_ohsidx + 11 + 3] = 9; // type 1 claims 9 fields
         return s;
     },
     206, ""},
    {"StringTablePastEntbl",
     [](std::string s) {
         s[at_ohs + 32 + 14] = 13; // row 2's enumeration at the last word
         return s;
     },
     206, ""},
    {"PoolNotEnded", [](std::string s) { return s.replace(at_stn + 36, 1, "x"); }, 206, ""},
};

class DamagedCache : public Cache, public ::testing::WithParamInterface<CacheFault> {};

TEST_P(DamagedCache, EndsTheLoadWithItsNumberAndLeavesNoTables) {
    const CacheFault& c = GetParam();
    pc.write_file("tavro05.raw", c.damage(make_cache()));
    // Placed after make_cache has released its tables and before the load, so the baseline
    // contains no tables.
    remember_heaps();
    EXPECT_EQ(read_cache(), harness::HeadlessPc::returned);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown("Error #" + std::to_string(c.number) + " file tavro05.raw ")) << pc.screen();
    if (*c.extra) {
        std::string text = pc.screen();
        std::string want = c.extra;
        // The expected texts carry the program's CR LF, while the screen text is compared with
        // plain newlines.
        for (size_t p; (p = want.find("\r\n")) != std::string::npos;)
            want.replace(p, 2, "\n");
        EXPECT_NE(text.find(want), std::string::npos) << text;
    }
    expect_no_tables();
}

// The suffix becomes part of the test name, so each "what" must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedCache, ::testing::ValuesIn(cache_faults),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Cache, TheHeaderAndTheFieldTableCutWaitForAKeyTwice) {
    for (size_t n : {size_t(20), at_ohs + 10}) {
        pc.write_file("tavro05.raw", cut(make_cache(), n));
        // Drops keys left over from the build, so that the single space below is the only one the
        // load can take.
        pc::script_clear();
        pc.keys(" ");
        int end = pc.run([&] { get_struct(gs_read_cache, &entbl, &extbl, &ohsidx, device_info); });
        // One key does not bring the load back: the script runs out at a second wait.
        EXPECT_EQ(end, harness::HeadlessPc::script_ended) << n;
        EXPECT_TRUE(shown("Any key to leave")) << n;
        tables_reset(); // the run ended inside the load
    }
}

TEST_F(Cache, AMissingCacheSaysSoWithoutANumber) {
    // The load takes the set number from here, so it looks for set 03, for which this test has
    // written no cache.
    device_info[6] = 3;
    remember_heaps();
    EXPECT_EQ(load(gs_read_cache, " "), harness::HeadlessPc::returned);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown("Tavro03.raw open error")) << pc.screen();
    EXPECT_TRUE(shown("(Missing,Low Mem,...?)"));
    EXPECT_TRUE(shown("Any key"));
    EXPECT_FALSE(shown("Error #"));
    expect_no_tables();
}

TEST_F(Cache, ADriveProblemOpeningTheCacheEndsTheProgram) {
    make_cache();
    // The file exists by now, so the failure comes from the injected error and not from a missing
    // cache, which would only return null.
    pc::inject_file_error("TAVRO05.RAW", EIO, 1);
    EXPECT_EQ(read_cache(), 3);
    EXPECT_TRUE(shown("Drive problem file"));
}

TEST_F(Cache, ACacheFromOtherFilesLoadsWithoutComplaint) {
    std::string bytes = make_cache();
    copy_shipped(5); // the text files change; the cache stays
    EXPECT_EQ(read_cache(), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    // The old tables come back: loading does not compare the cache with the text files.
    EXPECT_EQ(held_images(), built);
}

TEST_F(Cache, AFailedWriteKeepsTheOldCacheAndSaysSo) {
    write_small_set(5);
    pc.write_file("tavro05.raw", "old cache");
    pc.keys("5 ");
    pc.run([&] {
        pc::inject_file_error("TAVRO05.RAW", ENOSPC, 100);
        result = get_struct(gs_build, &entbl, &extbl, &ohsidx, device_info);
    });
    EXPECT_NE(result, nullptr); // the tables themselves are good
    EXPECT_EQ(struct_tables.tables_loaded, 1);
    EXPECT_TRUE(shown("tavro05.raw not written")) << pc.screen();
    // The old bytes survive whole, so a failed write must not truncate or replace the existing
    // file.
    EXPECT_EQ(pc.read_file("tavro05.raw"), "old cache");
}

// Heaps with room for only part of a load: which allocation fails, and its
// message with the free bytes and the size asked for.
struct HeapCase {
    const char* what;
    // Selects the 230-byte pool instead of the 37-byte one.
    bool big_pool;
    int32_t far_free; // -1: as it is
    // Bytes left free in the near heap before the load; -1 leaves it as it is.
    int32_t near_free;
    int mode;
    int number;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const HeapCase& c) {
    return os << c.what;
}

// Blocks cost more than their size. In the far heap 64 bytes take 80, so 80 + 38 leaves 38, too
// few for a pool of 37. In the near heap the field table and pool take 110, entbl 32 and extbl 12:
// from 140, 150 and 160 that leaves 30, 8 and 6. Far room smaller than a table sends it to the
// near heap, while 65 for 64 is tried and refused. A far table also needs a temporary near copy.
// When a build writes its cache, the three small tables already hold 82 near bytes, so 120 leaves
// 38.
const HeapCase heap_cases[] = {
    {"FarRefusesTheFieldTable", false, 65, -1, gs_read_cache, 133,
     "Insufficient memory -Fmem=65,OHS=64"},
    {"NearRefusesTheFieldTable", false, 0, 40, gs_read_cache, 134,
     "Insufficient memory -Nmem=40,OHS=64"},
    {"NoNearCopyOfTheFieldTable", false, -1, 40, gs_read_cache, 162,
     "Insufficient memory -Nmem=40,tptOHS=64"},
    {"FarRefusesThePool", false, 80 + 38, -1, gs_read_cache, 106,
     "Insufficient memory -Fmem=38,Stngs=37"},
    {"NearRefusesThePool", true, 90, 100, gs_read_cache, 107,
     "Insufficient memory -Nmem=100,Stngs=230"},
    {"NoNearCopyOfThePool", true, -1, 100, gs_read_cache, 163,
     "Insufficient memory -Nmem=100,tptSTN=230"},
    {"NoRoomForEntbl", false, 0, 140, gs_read_cache, 105, "Insufficient memory -Nmem=30,ENT=28"},
    {"NoRoomForExtbl", false, 0, 150, gs_read_cache, 121, "Insufficient memory -Nmem=8,EXT=8"},
    {"NoRoomForOhsidx", false, 0, 160, gs_read_cache, 122, "Insufficient memory -Nmem=6,ohi=33"},
    {"NoNearCopyToWriteTheFieldTable", false, -1, 120, gs_build, 62,
     "Insufficient memory -Nmem=38,tptohs=64"},
    {"NoNearCopyToWriteThePool", true, -1, 200, gs_build, 63,
     "Insufficient memory -Nmem=118,tptstn=230"},
};

class CacheHeaps : public Cache, public ::testing::WithParamInterface<HeapCase> {};

TEST_P(CacheHeaps, StopTheLoadAtTheTableThatDoesNotFit) {
    const HeapCase& c = GetParam();
    // Runs with the heaps unrestricted, and leaves the text files in place for the rows that build
    // again.
    make_cache(c.big_pool ? big_pool_stn() : small_stn());
    remember_heaps();
    pc::script_clear();
    pc.keys("5       ");
    pc.run([&] {
        if (c.far_free >= 0) {
            // A known budget makes the bytes in use measurable: budget minus free space. Setting
            // the budget to that plus far_free leaves exactly far_free bytes. With 1000 in use and
            // 65 wanted, it becomes 1065.
            pc::set_far_budget(600000);
            uint32_t used = 600000 - pc::far_free_space();
            pc::set_far_budget(used + uint32_t(c.far_free));
        }
        if (c.near_free >= 0) {
            pc::set_near_budget(60000);
            uint32_t used = 60000 - pc::near_free_space();
            pc::set_near_budget(used + uint32_t(c.near_free));
        }
        // Taken again because the new budgets have changed the free space since remember_heaps.
        near_before = pc::near_free_space();
        far_before = pc::far_free_space();
        result = get_struct(int16_t(c.mode), &entbl, &extbl, &ohsidx, device_info);
    });
    // Holds for the build rows too: running out of memory while writing the cache drops the
    // finished tables, whereas a file error on that write keeps them.
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown(c.message)) << pc.screen();
    EXPECT_TRUE(shown("Error #" + std::to_string(c.number) + " file tavro05.raw")) << pc.screen();
    expect_no_tables();
}

INSTANTIATE_TEST_SUITE_P(Heaps, CacheHeaps, ::testing::ValuesIn(heap_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Cache, WithoutFarRoomTheCacheLoadsIntoTheNearHeapWithWarnings) {
    make_cache();
    pc.keys("  ");
    pc.run([&] {
        // With no far room at all, both the field table and the pool go to the near heap, and the
        // load still succeeds.
        pc::set_far_budget(0);
        result = get_struct(gs_read_cache, &entbl, &extbl, &ohsidx, device_info);
    });
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(struct_tables.stn_far);
    EXPECT_FALSE(struct_tables.ohs_far);
    EXPECT_TRUE(shown("Near Mem. - OHS table"));
    EXPECT_TRUE(shown("Near Mem. - STN table"));
    EXPECT_EQ(held_images(), built);
}

TEST_F(Cache, ANearPoolCutGivesItsOwnNumber) {
    // The same cut as CutInThePool, which reports 201 when the pool is in the far heap; in the
    // near heap it is 202.
    pc.write_file("tavro05.raw", cut(make_cache(), at_stn + 5));
    pc.keys("      ");
    pc.run([&] {
        pc::set_far_budget(0);
        result = get_struct(gs_read_cache, &entbl, &extbl, &ohsidx, device_info);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown("Error #202 file tavro05.raw")) << pc.screen();
}

} // namespace
