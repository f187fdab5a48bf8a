// Building the tables from the definition files: each check of the three
// readers against a small bad input, the fields and type rows as the build
// encodes them, the edge cases of the grammar, and the fatal file errors.
#include <cerrno>
#include <cstring>

#include "editor/tables_fixture.h"
#include "pc/files.h"
#include "pc/memory.h"

using namespace tabletest;

namespace {

// Swaps only the first occurrence, so a caller adds neighbouring text to reach a later one: "0
// base\n0 %3d" picks the base of the table whose first string is %3d. If the text is absent, the
// expectation fails without stopping and s comes back unchanged.
std::string replace(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The small set with one field entry of its first type replaced.
std::string ohs_entry(const std::string& a, const std::string& b) {
    // Argument a becomes the entry's first line of eight numbers and b its second. Both old lines
    // must stand in small_ohs() exactly as written here. a_ok and b_ok repeat their text, so
    // passing one of them leaves that line as it was and puts the whole change in the other.
    return replace(replace(small_ohs(), "1 0 4 1 0 0 0 0\n", a + "\n"), "127 0 0 0 0 1 2 0\n",
                   b + "\n");
}

// A table of n one-letter strings.
std::string long_table(int n) {
    // The table is always number 1 with base 0, and the caller supplies the file header and any
    // further tables. Each string costs one entbl word, so n steers the size of the word table.
    std::string s = "1 big\n" + std::to_string(n) + " count\n0 base\n";
    for (int i = 0; i < n; i++)
        s += std::to_string(i) + " a c\n";
    // Indexes run upwards from 0 without a gap, as the reader expects, so only the size of the
    // table can be at fault.
    return s;
}

// One bad set of definitions and the report it must cause. The three texts are complete files,
// number and file make up the expected error line, and what serves both as the test's name and as
// its printed form.
struct BadCase {
    const char* what;
    std::string stn, ext, ohs;
    int number;
    const char* file;
    const char* extra; // the check's extra line, or ""
};

// GoogleTest prints a parameter through this operator when a case fails. Without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.what;
}

// Good texts from which the cases are derived. A case passes these for the files it leaves alone,
// so the error can come only from the text it changes.
const std::string stn = small_stn();
const std::string ext = small_ext();
const std::string ohs = small_ohs();
// The two lines of a valid entry, equal to those that ohs_entry() looks for in the small set.
const std::string a_ok = "1 0 4 1 0 0 0 0";
const std::string b_ok = "127 0 0 0 0 1 2 0";

// A case for a later check must satisfy every check before it, since the build stops at the first
// failure. That is why the second-pass cases of a file still have the right number of tokens: a
// table numbered 5 instead of 2 gets through the first pass, which asks only for a number there,
// and fails when the second compares it with its place.
std::vector<BadCase> bad_cases() {
    // The first record's opening line, shared by the cases that spoil its letter or its number.
    std::string r1 = "1 80 program\n";
    // Missing tokens are reported where the reader loses step, not where they are missing. With
    // the comment gone after "0 Volume", the next index 1 is taken as that comment and Test_Type
    // is then read as an index, so entry 1 is blamed. For the size cases the bytes are counted:
    // 16400 strings make 1 + 2 + 16400 + 2 = 16405 words, or 32810 bytes.
    return {
        // .stn, first pass
        {"StnHeaderNotANumber", replace(stn, "3 tables", "three tables"), ext, ohs, 1, "stn", ""},
        {"StnFewerThanTwoTables", "1 tables\n1 t\n0 count\n0 base\n", ext, ohs, 11, "stn",
         "String tables = 1, 2 needed"},
        {"StnTableNumberNotANumber", replace(stn, "2 table_formats", "two table_formats"), ext, ohs,
         2, "stn", "Table # = 2"},
        {"StnNegativeCount", replace(stn, "2 count\n0 base\n0 %3d", "-2 count\n0 base\n0 %3d"), ext,
         ohs, 2, "stn", "Table # = 2"},
        {"StnLastStringWithoutCommentTakesTheNextTableNumber",
         replace(stn, "2 Mode c\n", "2 Mode\n"), ext, ohs, 2, "stn", "Table # = 2"},
        {"StnStringWithoutCommentTakesTheNextIndex", replace(stn, "0 Volume c\n", "0 Volume\n"),
         ext, ohs, 3, "stn", "Table # = 1, entry number 1"},
        {"StnStringOfHundredCharacters",
         replace(stn, "0 Off c", "0 " + std::string(100, 'x') + " c"), ext, ohs, 3, "stn",
         "Table # = 3, entry number 0"},
        {"StnEndsWithinTheStrings", replace(stn, "1 On c\n", ""), ext, ohs, 3, "stn",
         "Table # = 3, entry number 1"},
        {"StnWordTableTooLarge", "2 t\n" + long_table(16400) + "2 t\n0 count\n0 base\n", ext, ohs,
         10, "stn", "Table too large -entbl=32810"},
        // .stn, second pass
        {"StnBaseNotANumber", replace(stn, "0 base\n0 %3d", "zero base\n0 %3d"), ext, ohs, 8, "stn",
         ""},
        {"StnTableNumberOutOfStep", replace(stn, "2 table_formats", "5 table_formats"), ext, ohs, 9,
         "stn", ""},
        {"StnIndexOutOfStep", replace(stn, "1 Test_Type c", "7 Test_Type c"), ext, ohs, 13, "stn",
         ""},
        // .ext
        {"ExtHeaderNotANumber", stn, "one lists\n", ohs, 17, "ext", ""},
        {"ExtNegativeHeader", stn, "-1 lists\n", ohs, 17, "ext", ""},
        {"ExtListNumberNotANumber", stn, replace(ext, "1 list_one", "one list_one"), ohs, 18, "ext",
         ""},
        {"ExtNegativeCount", stn, replace(ext, "2 count", "-2 count"), ohs, 18, "ext", ""},
        {"ExtEndsBeforeTheLastValue", stn, replace(ext, "1 v\n", ""), ohs, 19, "ext", ""},
        {"ExtListTooLarge", stn,
         "1 lists\n1 list\n16400 count\n" +
             [] {
                 // Position 0 and the list's count take a word each beside the 16400 values: 16402
                 // words, or 32804 bytes, as the extra line reports.
                 std::string v;
                 for (int i = 0; i < 16400; i++)
                     v += "0 v\n";
                 return v;
             }(),
         ohs, 25, "ext", "Table too large -extbl=32804"},
        {"ExtListNumberOutOfStep", stn, replace(ext, "1 list_one", "2 list_one"), ohs, 24, "ext",
         ""},
        {"ExtValueNotANumber", stn, replace(ext, "0 v", "zero v"), ohs, 26, "ext", ""},
        // .ohs, first pass
        {"OhsHeaderNotANumber", stn, ext, replace(ohs, "2 records", "two records"), 28, "ohs", ""},
        {"OhsLetterNotANumber", stn, ext, replace(ohs, r1, "1 P program\n"), 29, "ohs", ""},
        {"OhsFieldCountNotANumber", stn, ext, replace(ohs, "2 16 fields", "two 16 fields"), 29,
         "ohs", ""},
        {"OhsEndsWithinTheEntries", stn, ext, ohs_of({entry(a_ok, b_ok)}, 2), 30, "ohs", ""},
        {"OhsFieldTableTooLarge", stn, ext,
         ohs_of({[] {
                    // With row 0 there are 2048 rows of 16 bytes, 32768 in all, which is one more
                    // than a signed 16-bit size can hold. The entries are joined into one string,
                    // so the count 2047 has to be passed separately.
                    std::string e;
                    for (int i = 0; i < 2047; i++)
                        e += entry(a_ok, b_ok);
                    return e;
                }()},
                2047),
         31, "ohs", "Table too large -OHS=32768"},
        // .ohs, second pass
        {"OhsRecordNumberNotANumber", stn, ext,
         "2 records\n1 80 a\n256 16 f\n1 2 0 w\n60 12 1 w\n- - - - -\n" +
             [] {
                 // Each of the 256 announced fields has sixteen tokens, so the first pass can skip
                 // them all. The type row keeps the count in 8 bits, where 256 becomes 0, so the
                 // second pass looks for record 2 straight away and meets an x.
                 std::string e;
                 for (int i = 0; i < 256 * 16; i++)
                     e += "x ";
                 return e;
             }() +
             "\n2 66 b\n0 0 f\n1 2 0 w\n60 12 1 w\n- - - - -\n",
         35, "ohs", ""},
        {"OhsRecordNumberOutOfStep", stn, ext, replace(ohs, r1, "2 80 program\n"), 36, "ohs", ""},
        {"OhsNameOffsetNotANumber", stn, ext, replace(ohs, "2 16 fields", "2 x16 fields"), 37,
         "ohs", ""},
        {"OhsWindowNotANumber", stn, ext, replace(ohs, "1 2 0 win", "1 2 v0 win"), 37, "ohs", ""},
        {"OhsTypeNameBeyondTheWords", stn, ext, replace(ohs, "60 12 1 win", "60 12 11 win"), 381,
         "ohs", ""},
        {"OhsTypeNameBeforeTheFirstString", stn, ext, replace(ohs, "60 12 1 win", "60 12 -1 win"),
         381, "ohs", ""},
        {"OhsFirstLineNotEightNumbers", stn, ext, ohs_entry("1 0 4 1 0 0 0 x", b_ok), 39, "ohs",
         ""},
        {"OhsNegativeFieldCountRunsOutOfRows", stn, ext,
         ohs_of({entry(a_ok, b_ok), entry(a_ok, b_ok)}, -1), 40, "ohs", ""},
        {"OhsParameterAbove2047", stn, ext, ohs_entry("2048 0 4 1 0 0 0 0", b_ok), 41, "ohs", ""},
        {"OhsLabelBeyondTheWords", stn, ext, ohs_entry("1 50 4 1 0 0 0 0", b_ok), 42, "ohs", ""},
        {"OhsLabelBeforeTheFirstString", stn, ext, ohs_entry("1 -3 4 1 0 0 0 0", b_ok), 42, "ohs",
         ""},
        {"OhsLabelOnANegativeBaseWord", replace(stn, "0 base\n0 %3d", "-5 base\n0 %3d"), ext,
         ohs_entry("1 4 4 1 0 0 0 0", b_ok), 42, "ohs", ""},
        {"OhsOffsetAbove1023", stn, ext, ohs_entry("1 0 1024 1 0 0 0 0", b_ok), 43, "ohs", ""},
        {"OhsStorageAbove7", stn, ext, ohs_entry("1 0 4 8 0 0 0 0", b_ok), 44, "ohs", ""},
        {"OhsTopBitAbove7", stn, ext, ohs_entry("1 0 4 3 8 0 0 0", b_ok), 45, "ohs", ""},
        {"OhsWidthAbove7", stn, ext, ohs_entry("1 0 4 3 0 8 0 0", b_ok), 46, "ohs", ""},
        {"OhsKindAbove7", stn, ext, ohs_entry("1 0 4 1 0 0 8 0", b_ok), 47, "ohs", ""},
        {"OhsSecondLineNotEightNumbers", stn, ext, ohs_entry(a_ok, "127 0 0 0 0 1 2 x"), 48, "ohs",
         ""},
        {"OhsFormatBeyondTheWords", stn, ext, ohs_entry(a_ok, "127 0 9 0 0 1 2 0"), 49, "ohs", ""},
        {"OhsStrideAbove15", stn, ext, ohs_entry(a_ok, "127 0 0 16 0 1 2 0"), 50, "ohs", ""},
        {"OhsChannelStrideBeyondASignedByte", stn, ext, ohs_entry(a_ok, "127 0 0 9 1 1 2 0"), 50,
         "ohs", "Stride 9 too wide for 16 channels"},
        {"OhsLayoutAbove15", stn, ext, ohs_entry(a_ok, "127 0 0 0 16 1 2 0"), 51, "ohs", ""},
        {"OhsColumnAbove127", stn, ext, ohs_entry(a_ok, "127 0 0 0 0 128 2 0"), 52, "ohs", ""},
        {"OhsRowAbove31", stn, ext, ohs_entry(a_ok, "127 0 0 0 0 1 32 0"), 53, "ohs", ""},
        {"OhsHeaderRowAbove63", stn, ext, ohs_entry(a_ok, "127 0 0 0 0 1 2 64"), 54, "ohs", ""},
        {"OhsEnumeratedTableBeyondTheTables", stn, ext, ohs_entry("1 0 4 1 0 0 1 4", b_ok), 55,
         "ohs", ""},
        {"OhsTableReferenceNegativeTable", stn, ext, ohs_entry("1 0 4 1 0 0 3 -1", b_ok), 55, "ohs",
         ""},
        {"OhsEnumeratedListBeyondTheLists", stn, ext,
         ohs_entry("1 0 4 1 0 0 1 3", "2 0 0 0 0 1 2 0"), 56, "ohs", ""},
        {"OhsMinimumBelow4095", stn, ext, ohs_entry("1 0 4 1 0 0 0 -4096", b_ok), 57, "ohs", ""},
        {"OhsMaximumBelow4095", stn, ext, ohs_entry(a_ok, "-4096 0 0 0 0 1 2 0"), 58, "ohs", ""},
        {"OhsMaximumAbove4095", stn, ext, ohs_entry(a_ok, "4096 0 0 0 0 1 2 0"), 58, "ohs", ""},
        {"OhsReferencedTypeAbove255", stn, ext, ohs_entry("1 0 4 1 0 0 2 256", b_ok), 59, "ohs",
         ""},
        {"OhsSubRecordIdAbove255", stn, ext, ohs_entry("1 0 4 1 0 0 2 81", "0 256 0 0 0 1 2 0"), 60,
         "ohs", ""},
        {"OhsTableReferenceLetterAbove255", stn, ext,
         ohs_entry("1 0 4 1 0 0 3 3", "256 0 0 0 0 1 2 0"), 61, "ohs", ""},
    };
}

// Joins the fixture that builds and inspects the tables with one BadCase for each test.
class BadDefinitions : public TablesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDefinitions, StopTheBuildWithTheirCheckAndLeaveNoTables) {
    const BadCase& c = GetParam();
    write_set(5, c.stn, c.ext, c.ohs);
    // Taken after the files are written and before the build, so that the heap figures describe
    // the state a failed build has to restore.
    remember_heaps();
    // A bad definition hands control back to the caller with a null result. This differs from a
    // missing or unreadable file, which ends the program with code 3.
    EXPECT_EQ(build(5), harness::HeadlessPc::returned);
    EXPECT_EQ(result, nullptr);
    // The blanks around the number and after the extension make the match exact: error 1 cannot be
    // satisfied by error 11. The screen is printed on failure to show which check fired instead.
    EXPECT_TRUE(shown("Error #" + std::to_string(c.number) + " file tavro05." + c.file + " "))
        << pc.screen();
    EXPECT_TRUE(shown("Any key to leave"));
    if (*c.extra) {
        EXPECT_TRUE(shown(c.extra)) << pc.screen();
    }
    expect_no_tables();
    // The raw file may appear only after a complete build, otherwise a later load could pick up
    // half-built tables.
    EXPECT_FALSE(pc.file_exists("tavro05.raw"));
}

// The name generator turns what into part of the test name, so each must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Checks, BadDefinitions, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.what); });

// Helpers for sets that are expected to load, with access to single fields and strings of the
// result.
class Build : public TablesTest {
  protected:
    // Builds set 05 from the small set with the given .ohs; true when it loaded.
    bool build_with(const std::string& ohs_text, const std::string& stn_text = small_stn()) {
        // The .ext text is fixed to the small set, which has one list. Both a build that ends the
        // program and one that returns null give false, so callers assert the result before they
        // read any table.
        write_set(5, stn_text, small_ext(), ohs_text);
        return build(5) == harness::HeadlessPc::returned && result != nullptr;
    }
    // Row 0 is not a field, so the first field of the first record is row 1. The pointer leads
    // into the loaded table and must not be kept across another build.
    const field_desc* field(int row) const { return &struct_tables.OHS[row]; }
    // Copies up to the terminating zero, so an offset into the middle of a string gives its tail.
    std::string string_at(uint16_t off) const { return struct_tables.STN + off; }
};

TEST_F(Build, TheSmallSetGivesItsTablesAndTheirHeaders) {
    ASSERT_TRUE(build_with(small_ohs()));
    const StructTables& t = struct_tables;
    EXPECT_EQ(t.tables_loaded, 1);
    EXPECT_EQ(result, t.STN);
    EXPECT_EQ(entbl, t.entbl);
    EXPECT_EQ(extbl, t.extbl);
    EXPECT_EQ(ohsidx, t.ohsidx);
    // The pool: the empty string, then every string with its zero.
    EXPECT_EQ(std::string(t.STN, t.stn_bytes),
              std::string("\0Volume\0Test Type\0Mode\0%3d\0%s\0Off\0On\0", 37));
    // Position 0 stands for table 0 and holds a count of 0. Each real table follows as its count,
    // its base and one pool offset for each string. Table 1 starts at 1, table 2 at 1 + 2 + 3 = 6
    // and table 3 at 6 + 2 + 2 = 10. The offsets follow from the pool: Volume at 1 takes seven
    // bytes with its zero, so Test Type starts at 8.
    std::vector<int16_t> words = {0, 3, 0, 1, 8, 18, 2, 0, 23, 27, 2, 1, 30, 34};
    EXPECT_EQ(std::vector<int16_t>(t.entbl, t.entbl + t.entbl_words), words);
    // Lists are laid out like string tables but without a base: position 0 holds 0, then list 1
    // has its count 2 and the values 0 and 1.
    EXPECT_EQ(std::vector<int16_t>(t.extbl, t.extbl + t.extbl_words),
              (std::vector<int16_t>{0, 2, 0, 1}));
    // Built only for the build.
    EXPECT_EQ(t.tblidx, nullptr);
    EXPECT_EQ(t.entblidx, nullptr);
    // Row 0 of each table.
    EXPECT_EQ(td_count(t.ohsidx), 2);
    EXPECT_EQ(t.ohsidx[0].b[0], 0);
    EXPECT_EQ(t.ohsidx[0].b[3], 0);
    EXPECT_EQ(t.OHS[0].b[0], 0x01);
    EXPECT_EQ(t.OHS[0].b[1], 0x08);
    EXPECT_EQ(fd_col(&t.OHS[0]), 1);
    // Row 0 and the three field rows of the two records.
    EXPECT_EQ(t.ohs_rows, 4);
    EXPECT_TRUE(tables_consistent());
    EXPECT_TRUE(pc.file_exists("tavro05.raw"));
    EXPECT_TRUE(shown(" Building tavro05.raw"));
}

TEST_F(Build, EveryValueOfAnEntryLandsInItsBits) {
    // The first line gives parameter, label, offset, storage, top bit, width, kind and the kind's
    // argument, here the minimum. The second gives the maximum, sub-record id, format, stride,
    // layout, column, row and header row. Most values sit at their upper limits, so a value
    // spilling into its neighbour's bits would show.
    ASSERT_TRUE(build_with(ohs_of({entry("2047 1 1023 3 5 3 0 -4095", "4095 0 1 8 1 127 31 63"),
                                   entry("-1 0 -1 1 0 0 0 0", "0 0 0 0 0 1 2 0")})));
    const field_desc* f = field(1);
    EXPECT_EQ(fd_param(f), 2047);
    EXPECT_EQ(string_at(fd_label(f)), "Test Type");
    EXPECT_EQ(fd_offset(f), 1023);
    EXPECT_EQ(fd_storage(f), st_bit_field);
    EXPECT_EQ(fd_top_bit(f), 5);
    EXPECT_EQ(fd_width(f), 3);
    EXPECT_EQ(fd_kind(f), fk_number);
    EXPECT_EQ(fd_minimum(f), -4095);
    EXPECT_EQ(fd_maximum(f), 4095);
    EXPECT_EQ(string_at(fd_format(f)), "%s");
    EXPECT_EQ(fd_stride(f), 8);
    EXPECT_EQ(fd_layout(f), lc_channels);
    EXPECT_EQ(fd_col(f), 127);
    EXPECT_EQ(fd_row(f), 31);
    EXPECT_EQ(fd_header_row(f), 63);
    EXPECT_EQ(f->b[7], 0);
    EXPECT_EQ(f->b[15] & 0xE0, 0); // the maximum's reserved bits
    // Values below 0 pass the upper-limit checks and are cut to their widths.
    EXPECT_EQ(fd_param(field(2)), 2047);
    // The entry's -1 keeps all its low bits set: eleven of them make 2047 for the parameter, ten
    // make 1023 for the offset.
    EXPECT_EQ(fd_offset(field(2)), 1023);
}

TEST_F(Build, EachKindKeepsItsArguments) {
    // The last number of the first line and the first number of the second change their meaning
    // with the kind, and so do their limits: 300 is accepted as an object reference's value, while
    // a table reference's letter may not pass 255.
    ASSERT_TRUE(build_with(ohs_of({entry("1 0 4 1 0 0 1 3", "1 0 1 0 0 1 2 0"),
                                   entry("2 0 5 1 0 0 2 81", "300 7 2 0 4 1 3 0"),
                                   entry("3 0 6 1 0 0 3 3", "77 0 1 0 0 1 4 0"),
                                   entry("4 0 7 1 0 0 1 0", "0 0 1 0 0 1 5 0"),
                                   entry("5 0 8 1 0 0 5 99", "99 99 0 0 0 1 6 0")})));
    // Enumerated: the number list's extbl position and the string table's entbl position.
    EXPECT_EQ(fd_kind_value(field(1)), 1);
    // The string table is given by number and stored by position. Table 3 has its count at entbl
    // position 10, just as list 1 has its count at extbl position 1.
    EXPECT_EQ(fd_kind_extra(field(1)), 10);
    // Object reference: its value, the type letter and the sub-record id.
    EXPECT_EQ(fd_kind(field(2)), fk_object_ref);
    EXPECT_EQ(fd_kind_value(field(2)), 300);
    EXPECT_EQ(fd_ref_type(field(2)), 81);
    EXPECT_EQ(fd_ref_id(field(2)), 7);
    EXPECT_EQ(fd_layout(field(2)), lc_subrecord);
    // Reference with a string table: the letter in the kind value.
    EXPECT_EQ(fd_kind_value(field(3)), 77);
    EXPECT_EQ(fd_kind_extra(field(3)), 10);
    // Table 0 names entbl position 0, whose count is 0.
    EXPECT_EQ(fd_kind_extra(field(4)), 0);
    EXPECT_EQ(struct_tables.entbl[0], 0);
    // Kinds 4 to 7 set nothing.
    EXPECT_EQ(fd_kind(field(5)), 5);
    // The arguments 99 would be out of range as a table or list number here, yet the entry loads
    // because they are neither checked nor stored.
    EXPECT_EQ(fd_kind_value(field(5)), 0);
    EXPECT_EQ(fd_kind_extra(field(5)), 0);
}

TEST_F(Build, TheTypeRowTakesItsValuesCutToTheirWidths) {
    // The window lines give left, top and variant, then right, bottom and the index of the type's
    // name. Each number of the first record is chosen just too large for its bits, and the build
    // cuts it instead of stopping.
    std::string o = "2 records\n"
                    "1 336 a\n1 272 f\n129 33 22 w\n200 40 2 w\n- - - - -\n" +
                    entry(a_ok, b_ok) + "2 66 b\n0 0 f\n5 3 6 w\n70 20 1 w\n- - - - -\n";
    ASSERT_TRUE(build_with(o));
    // Types start at row 1 as well, because row 0 of this table holds the number of types.
    const type_desc* t = &struct_tables.ohsidx[1];
    EXPECT_EQ(td_type(t), 80);        // 336 cut to 8 bits
    EXPECT_EQ(td_name_offset(t), 16); // 272 cut to 8 bits
    EXPECT_EQ(td_field_count(t), 1);
    EXPECT_EQ(td_first_row(t), 1);
    EXPECT_EQ(td_left(t), 1);     // 129 in 7 bits
    EXPECT_EQ(td_top(t), 1);      // 33 in 5 bits
    EXPECT_EQ(td_variant(t), 6);  // 22 in 4 bits
    EXPECT_EQ(td_right(t), 72);   // 200 in 7 bits
    EXPECT_EQ(td_bottom(t), 8);   // 40 in 5 bits
    EXPECT_EQ(t->b[7] & 0xF0, 0); // reserved
    EXPECT_EQ(string_at(td_name(t)), "Mode");
    // No fields: the first row is the next free one.
    const type_desc* u = &struct_tables.ohsidx[2];
    EXPECT_EQ(td_field_count(u), 0);
    EXPECT_EQ(td_first_row(u), 2);
    EXPECT_EQ(td_variant(u), 6);
    EXPECT_EQ(string_at(td_name(u)), "Test Type");
}

TEST_F(Build, UnderscoresBecomeBlanksEverywhereInThePool) {
    // A blank would split a string into two tokens, so the definition files write an underscore
    // instead. The doubled and the trailing one check that every underscore turns into its own
    // blank.
    std::string s =
        replace(replace(small_stn(), "0 %3d c", "0 %3d_dB c"), "2 Mode c", "2 Key__Low_ c");
    ASSERT_TRUE(build_with(ohs_of({entry("1 2 4 1 0 0 0 0", b_ok)}), s));
    EXPECT_EQ(string_at(fd_label(field(1))), "Key  Low ");
    EXPECT_EQ(string_at(fd_format(field(1))), "%3d dB");
    // The pool has zeros between its strings, so a string search would stop at the first. The
    // search by length covers all of it.
    EXPECT_EQ(std::memchr(struct_tables.STN, '_', struct_tables.stn_bytes), nullptr);
}

TEST_F(Build, LabelIndexesNameEntblPositionsNotTheirOwnTable) {
    // 0 is table 1's first string; table 1's count (3) lands on table 2's count
    // word, 2, which is accepted as an offset into the pool.
    ASSERT_TRUE(
        build_with(ohs_of({entry("1 0 4 1 0 0 0 0", b_ok), entry("2 3 4 1 0 0 0 0", b_ok)})));
    EXPECT_EQ(fd_label(field(1)), 1);
    EXPECT_EQ(string_at(fd_label(field(1))), "Volume");
    // Label index 0 is entbl position 3, so index 3 is position 6, where table 2 keeps its count
    // of 2. Pool offset 2 lies inside Volume.
    EXPECT_EQ(fd_label(field(2)), 2);
    EXPECT_TRUE(tables_consistent());
}

TEST_F(Build, TheWidestKindZeroRangeLoads) {
    // The second entry has its minimum above its maximum: each limit is checked only against the
    // range -4095 to 4095, not against the other.
    ASSERT_TRUE(build_with(ohs_of({entry("1 0 4 1 0 0 0 -4095", "4095 0 0 0 0 1 2 0"),
                                   entry("2 0 4 1 0 0 0 4095", "-4095 0 0 0 0 1 2 0")})));
    EXPECT_EQ(fd_minimum(field(1)), -4095);
    EXPECT_EQ(fd_maximum(field(1)), 4095);
    EXPECT_EQ(fd_minimum(field(2)), 4095);
    EXPECT_EQ(fd_maximum(field(2)), -4095);
}

TEST_F(Build, ARecordOf255FieldsLoadsThemAll) {
    // 255 is the largest count that fits the type row's 8 bits, and row 0 brings the table to 256
    // rows.
    std::vector<std::string> e(255, entry(a_ok, b_ok));
    ASSERT_TRUE(build_with(ohs_of(e)));
    EXPECT_EQ(td_field_count(&struct_tables.ohsidx[1]), 255);
    EXPECT_EQ(struct_tables.ohs_rows, 256);
}

TEST_F(Build, TheStrideOfASignedByteIsTheWidestForChannels) {
    // Sixteen channels put the last one 15 strides from the first: 15 * 8 = 120 fits a signed
    // byte, 15 * 9 = 135 does not.
    ASSERT_TRUE(
        build_with(ohs_of({entry(a_ok, "127 0 0 8 1 1 2 0"), entry(a_ok, "127 0 0 15 0 1 2 0")})));
    EXPECT_EQ(fd_stride(field(1)), 8);
    EXPECT_EQ(fd_stride(field(2)), 15); // a single value has no channel offsets
}

TEST_F(Build, TokensNeedNoLineBreaks) {
    std::string s = small_stn(), o = small_ohs();
    // With every line break turned into a blank, and a tab in the .ext text, only the order of the
    // tokens is left to guide the readers.
    for (std::string* t : {&s, &o})
        for (char& c : *t)
            if (c == '\n') c = ' ';
    write_set(5, s, "1\tlists 1 l 2 c 0 v 1 v", o);
    EXPECT_EQ(build(5), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(struct_tables.ohs_rows, 4);
}

TEST_F(Build, AFailedBuildAfterALoadLeavesNoTablesAndTheNextStartsFromNothing) {
    ASSERT_TRUE(build_with(small_ohs()));
    remember_heaps();
    uint32_t near_empty = 0, far_empty = 0;
    // The heap figures remembered above include loaded tables. These are taken with nothing loaded
    // and serve as the baseline for the failed build further down.
    release_tables();
    near_empty = pc::near_free_space();
    far_empty = pc::far_free_space();
    ASSERT_TRUE(build_with(small_ohs()));
    // Loading again after a release must cost exactly the same near memory, otherwise something
    // was left allocated.
    EXPECT_EQ(pc::near_free_space(), near_before);
    // A failing build releases the tables it replaced and its own.
    EXPECT_FALSE(build_with(ohs_entry("1 0 4 9 0 0 0 0", b_ok)));
    // The failing build began with tables loaded, so the earlier figures no longer apply. It must
    // end at the level measured while nothing was loaded.
    near_before = near_empty;
    far_before = far_empty;
    expect_no_tables();
    ASSERT_TRUE(build_with(small_ohs()));
    EXPECT_EQ(struct_tables.tables_loaded, 1);
}

TEST_F(Build, AMissingDefinitionFileEndsTheProgram) {
    write_small_set(5);
    // Removed after the whole set is written, so the .stn file is still there and the .ext file is
    // the only one missing.
    std::remove(pc.host_path("tavro05.ext").c_str());
    EXPECT_EQ(build(5), 3);
    EXPECT_TRUE(shown("Error reading setup file"));
    EXPECT_TRUE(shown(" tavro05.ext"));
    EXPECT_TRUE(shown("Program Will Be ABORTED!! [Any Key]"));
}

TEST_F(Build, ADriveProblemOpeningADefinitionFileEndsTheProgram) {
    write_small_set(5);
    // The file exists, so the failure is a drive error rather than a missing file and takes a
    // different message, though the program still ends with code 3.
    pc::inject_file_error("TAVRO05.OHS", EIO, 1);
    EXPECT_EQ(build(5), 3);
    EXPECT_TRUE(shown("Disk error, drive C"));
    EXPECT_TRUE(shown("Drive problem file"));
    EXPECT_TRUE(shown(" tavro05.ohs"));
}

class BuildHeaps : public Build {
  protected:
    // Leaves free bytes in the near heap (all else charged as it is now).
    static void near_room(uint32_t free) {
        // The space in use is not given directly, so a generous budget is set first and the free
        // space subtracted from it. If 500 bytes are in use, 59500 are free, and near_room(4) sets
        // the budget to 504. At most 60000 bytes may be in use when this is called.
        pc::set_near_budget(60000);
        uint32_t used = 60000 - pc::near_free_space();
        pc::set_near_budget(used + free);
    }
};

TEST_F(BuildHeaps, ThePoolAndTheFieldTablePreferTheFarHeap) {
    ASSERT_TRUE(build_with(small_ohs()));
    EXPECT_TRUE(struct_tables.stn_far);
    EXPECT_TRUE(struct_tables.ohs_far);
    EXPECT_FALSE(shown("Near Mem."));
}

TEST_F(BuildHeaps, WithoutFarRoomTheyGoNearWithAWarning) {
    // Too little for either table: the pool needs 37 bytes and the four field rows 64.
    pc::set_far_budget(20);
    uint64_t before = pc.now_us();
    ASSERT_TRUE(build_with(small_ohs()));
    EXPECT_FALSE(struct_tables.stn_far);
    EXPECT_FALSE(struct_tables.ohs_far);
    EXPECT_TRUE(shown("Near Mem. - STN table"));
    EXPECT_TRUE(shown("Near Mem. - OHS table"));
    EXPECT_GE(pc.now_us() - before, 2 * 500000u); // two waits of 500 units
}

TEST_F(BuildHeaps, NoNearRoomForTheFirstIndexStopsAtOnce) {
    write_small_set(5);
    remember_heaps();
    pc.keys("5 ");
    // The budget has to be narrowed inside the run, just before the build, so build() cannot be
    // used and get_struct() is called directly. The keys are queued beforehand.
    pc.run([&] {
        near_room(4);
        // Changing the budget changes the free space, so the near figure is taken again for the
        // comparison at the end.
        near_before = pc::near_free_space();
        result = get_struct(gs_build, &entbl, &extbl, &ohsidx, device_info);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown("Insufficient memory -Nmem=4,tblidx=8")) << pc.screen();
    EXPECT_TRUE(shown("Error #4 file tavro05.stn"));
    expect_no_tables();
}

TEST_F(BuildHeaps, ANearPoolThatDoesNotFitIsNotTriedFar) {
    write_small_set(5);
    pc.keys("5 ");
    pc.run([&] {
        // 30 bytes are too few for the 37-byte pool, which sends it to the near heap. Of the 60
        // bytes there, 44 are already in use when the pool is requested, and the remaining 16 are
        // too few as well. The build then stops instead of turning back to the far heap.
        pc::set_far_budget(30);
        near_room(60);
        result = get_struct(gs_build, &entbl, &extbl, &ohsidx, device_info);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(shown("Near Mem. - STN table"));
    EXPECT_TRUE(shown("Insufficient memory -Nmem=16,Stngs=37")) << pc.screen();
    EXPECT_TRUE(shown("Insufficient memory -Nmem="));
    EXPECT_TRUE(shown("Error #6 file tavro05.stn"));
}

} // namespace
