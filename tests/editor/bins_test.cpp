// The bins and banks handler and the type-84 handler: what a bin shows by
// what it holds and how its rows follow it, storing through the selector and
// the value, the print form of a bank, the pair fields of the two lists and
// their repeat pairs, the values they refuse, and objects whose bins or pairs
// would lie outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/panel.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/editor_fields.h"
#include "editor/list_context.h"
#include "editor/lookup.h"
#include "editor/tables_fixture.h"
#include "harness/headless_pc.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "shell/chain.h"
#include "shell/params.h"
#include "shell/window.h"
#include "sim/store.h"

using namespace edtest;

namespace {

// A row with its place on the screen and its parameter number.
field_desc placed(Field f, int param, int col, int row) {
    // The three bit fields share two words of the row: parameter number in 11 bits and row in 5
    // bits of the word at byte 0, column in 7 bits of the word at byte 2. A test must therefore
    // stay within parameter 2047, row 31 and column 127.
    field_desc d = make_field(f);
    set_row_bits(d.b, 0, 0, 11, uint16_t(param));
    set_row_bits(d.b, 0, 11, 5, uint16_t(row));
    set_row_bits(d.b, 2, 0, 7, uint16_t(col));
    return d;
}

// The toolkit, the codec and the handlers at rest, a window over the whole
// screen, list_ctx as the lister leaves it for a field.
class HandlerTest : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;
    chain_link* root = nullptr;
    Pool pool;
    // Position 0 is filled in advance, so the first table lands at 1 and no table ever has
    // position 0.
    std::vector<int16_t> entbl = {0};
    // An empty row 0 makes the index into ohs the same as the field number, which counts from 1.
    std::vector<field_desc> ohs = {field_desc{}};
    Bytes data;
    char label[field_text_size] = {};
    char format[field_text_size] = {};
    char text[field_text_size] = {};
    int16_t error = 0, shown = 0;
    int16_t level = 2;
    const char* indent = "  ";

    void SetUp() override {
        params_reset();
        window_reset();
        chain_reset();
        objstore_reset();
        codec_reset();
        lookup_reset();
        front_panel_reset();
        bins_reset();
        list_context_reset(&list_ctx);
        // Handlers read the slot and the first field row from the shared list_ctx, and its reset
        // comes just before; setting them earlier would lose them.
        list_ctx.slot = 1;
        list_ctx.first_field_row = 1;
        ASSERT_NE(open_object_buffer(), nullptr);
    }
    void TearDown() override {
        objstore_reset();
        window_reset();
    }
    // A string table of entbl: its count word's position.
    uint16_t table(const std::vector<std::string>& strings) {
        // A table is its count, a zero word, then one pool position per string, so string i stands
        // at at + 2 + i. With seven strings in a fresh entbl the count is at 1, the strings at 3
        // to 9, and the next table starts at 10.
        uint16_t at = uint16_t(entbl.size());
        entbl.push_back(int16_t(strings.size()));
        entbl.push_back(0);
        for (const std::string& s : strings)
            entbl.push_back(int16_t(pool.add(s)));
        return at;
    }
    void run(const std::function<void()>& body) {
        // The body runs inside the headless PC with a window already open, since the handlers
        // paint relative to it. The assertion on the result leaves only this helper, not the
        // calling test, so checks after a failed run still execute.
        int how = hpc.run([&] {
            win_on(1, 1, 1, 80, 25, 7, 0);
            body();
        });
        ASSERT_EQ(how, harness::HeadlessPc::returned) << hpc.end_reason();
    }
    // What the print stream received during body.
    std::string printed(const std::function<void()>& body) {
        run([&] {
            // Print mode lasts only for the body. Both the depth and the file go back to their
            // idle values before the run ends, so a later run() in the same test paints on the
            // screen again and never meets a closed file.
            list_ctx.print_depth = 1;
            list_ctx.print_file = pc::dos_fopen("OUT.PRN", "w");
            body();
            pc::dos_fclose(list_ctx.print_file);
            list_ctx.print_file = nullptr;
            list_ctx.print_depth = 0;
        });
        std::string out = hpc.read_file("OUT.PRN");
        std::string lines; // the print file is a text file
        for (char ch : out)
            if (ch != '\r') lines += ch;
        return lines;
    }
    // n characters from (col, row) of the test's window (whose frame stands
    // at column 2, next to level 0's left edge).
    std::string at(int col, int row, size_t n) const {
        // The string index counts from 0 while the screen columns counted by hpc.attr start at 1.
        // Window column 27 is thus index 28 here and column 29 in an attribute check.
        return hpc.row(row + 1).substr(size_t(col + 1), n);
    }
    void clear_outs() {
        // Cleared before each handler call, so what a test reads afterwards comes from the last
        // call alone. The format buffer and list_ctx are left as they are.
        std::memset(label, 0, sizeof label);
        std::memset(text, 0, sizeof text);
        error = 0;
        shown = 0;
    }
};

// ---- bins ----

constexpr int table_at = 26; // as the simulated instrument's bin map
constexpr int bins = 10;     // one bank

// One bank of ten bins, described by twenty rows in ohs and backed by a bin map in data. The tests
// change bin bytes with set_bin, send rows through call() or field(), then look at the returned
// code, the output buffers, list_ctx and the bytes. The saved number and the print cells live in
// bins_state and carry over from call to call within a test.
class BinsTest : public HandlerTest {
  protected:
    uint16_t type_label = 0, value_label = 0, fmt_selector = 0, fmt_value = 0;
    uint16_t bin_types_at = 0;

    void SetUp() override {
        HandlerTest::SetUp();
        type_label = pool.add("Bin Type");
        value_label = pool.add("Bin Value");
        fmt_selector = pool.add("%s");
        fmt_value = pool.add("%.9s[%03d]");
        bin_types_at = table({"--", "BM", "VM", "PM", "IT", "Sg", "PS"});
        // Rows 2b + 1 and 2b + 2: bin b's selector and value, as the build
        // leaves them (the value in number form).
        for (int b = 0; b < bins; b++) {
            // The selector and the value of a bin start at the same offset, 2b, because a bin is a
            // single two-byte word: read whole it is a number, split it is a type letter and an
            // id.
            Field s;
            s.storage = st_unsigned_byte;
            s.offset = 2 * b;
            s.layout = lc_bins;
            s.kind = fk_enumerated;
            s.kind_extra = bin_types_at;
            s.label = type_label;
            s.format = fmt_selector;
            ohs.push_back(placed(s, 2 * b + 1, 2, 6 + b));
            Field v;
            v.storage = st_be_word;
            v.offset = 2 * b;
            v.layout = lc_bins;
            v.kind = fk_number;
            // The low 13 bits hold the maximum and the top three are set on purpose, giving E3E7h
            // for 999. Had they been zero, a rewrite that cleared them would pass unnoticed.
            v.kind_extra = 0xE000 | bin_number_max; // high bits the rewrite keeps
            v.label = value_label;
            v.format = fmt_value;
            ohs.push_back(placed(v, 2 * b + 2, 5, 6 + b));
        }
        data = bin_map(table_at);
        // Object 77/5 is the only one in the memory list, so a bin holding 4Dh 05h shows a real
        // name, while references to other objects show the n/a text.
        ASSERT_EQ(add_memory_object(&root, 77, 5, 32, "Soft Touch"), 0);
    }
    static Bytes bin_map(int at) {
        Bytes d(size_t(at + 2 * bins), 0);
        d[0] = 95;
        d[1] = 1;
        // The word at byte 2 is the object's length and the word at byte 8 is the distance from
        // byte 8 to the bins. For a table at 26 the object is 46 bytes long and the distance is
        // 18.
        put_word(d, 2, unsigned(d.size()));
        put_word(d, 8, unsigned(at - 8));
        return d;
    }
    void set_bin(int b, uint8_t first, uint8_t second) {
        data[size_t(table_at + 2 * b)] = first;
        data[size_t(table_at + 2 * b + 1)] = second;
    }
    Bytes bin(int b) const {
        return {data[size_t(table_at + 2 * b)], data[size_t(table_at + 2 * b + 1)]};
    }
    int selector_row(int b) const { return 2 * b + 1; }
    int value_row(int b) const { return 2 * b + 2; }
    // bin_bank on one row: h 0 lists it whole, else it is field h.
    int16_t call(int row, int16_t h, int16_t value = no_value) {
        // Pointers into entbl, the pool and ohs are taken anew for every call, because a test may
        // add strings or rows after SetUp and so move the vectors. A value other than no_value
        // asks field mode to store it; no_value only shows the field.
        clear_outs();
        list_ctx.value = value;
        return bin_bank(&level, -1, entbl.data(), pool.STN(), nullptr, param_table, h, &list_ctx,
                        int16_t(row), 1, data.data(), &ohs[size_t(row)], text, label, format,
                        &error, &shown, indent, bins_state.bin_saved_number,
                        bins_state.bin_print_cells, root);
    }
    int16_t field(int row, int16_t value = no_value) { return call(row, int16_t(row), value); }
    // Every field of the bank listed whole, as the lister does.
    void list_whole() {
        // Rows go in ascending order, so each selector is handled just before its own value, and
        // the number saved at the end is that of the last bin holding one. A failed assertion ends
        // the listing at that row.
        for (int r = 1; r <= 2 * bins; r++)
            ASSERT_EQ(call(r, 0), bins_go_on) << r;
    }
};

// The bytes of one bin with what both of its rows must report, and the form the value row must
// have taken on by then. ref_type is compared only for a reference; in the number cases it is a
// filler 0.
struct BinCase {
    const char* what;
    uint8_t first, second;
    int16_t selector;                        // the selector's value
    const char* type_text;                   // the selector's value text
    int16_t value;                           // the value field's value
    const char* value_text;                  // its value text
    int16_t storage, kind, offset, ref_type; // the value row afterwards
};

class BinShowTest : public BinsTest, public ::testing::WithParamInterface<BinCase> {};

// Bin 3 is described by rows 7 and 8. Its value row moves between offset 6, where the whole word
// is a number, and offset 7, where the second byte is an id. So 01h 2Ch gives 300 as a word, while
// 4Dh 05h gives type 77 from the first byte and id 5 from the second.
TEST_P(BinShowTest, SelectorAndValueFollowWhatTheBinHolds) {
    const BinCase& c = GetParam();
    set_bin(3, c.first, c.second);
    run([&] {
        EXPECT_EQ(call(selector_row(3), 0), bins_go_on);
        EXPECT_EQ(list_ctx.value, c.selector);
        EXPECT_STREQ(text, c.type_text);
        EXPECT_EQ(std::string(label).substr(1), "3 ") << "the label's first character";
        EXPECT_EQ(call(value_row(3), 0), bins_go_on);
        EXPECT_EQ(list_ctx.value, c.value);
        // Only the start of the text is compared, because the screen form is filled with blanks up
        // to 22 characters; the length is checked separately.
        EXPECT_EQ(std::string(text).substr(0, std::strlen(c.value_text)), c.value_text);
        EXPECT_EQ(std::strlen(text), 22u) << "padded on the screen";
    });
    const field_desc* v = &ohs[size_t(value_row(3))];
    EXPECT_EQ(fd_storage(v), c.storage);
    EXPECT_EQ(fd_kind(v), c.kind);
    EXPECT_EQ(fd_offset(v), c.offset);
    if (c.kind == fk_object_ref) {
        EXPECT_EQ(fd_ref_type(v), c.ref_type);
    }
    if (c.kind == fk_number) {
        EXPECT_EQ(fd_minimum(v), 0);
        EXPECT_EQ(fd_maximum(v), 999);
    }
    // The error and shown flags are those of the value row, the last call made. Even the 4095 case
    // expects no error here, since whole mode lets a number above the maximum pass.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(bin(3), (Bytes{c.first, c.second})) << "listing changes no byte";
}

INSTANTIATE_TEST_SUITE_P(
    Bins, BinShowTest,
    ::testing::Values(
        // "Soft Touch" cut to the 8 characters left beside the label.
        BinCase{"VM 5", 0x4D, 0x05, 2, "VM", 5, "Soft Tou[005]", st_unsigned_byte, fk_object_ref, 7,
                77},
        BinCase{"number 300", 0x01, 0x2C, 0, "--", 300, "300", st_be_word, fk_number, 6, 0},
        BinCase{"number 0", 0x00, 0x00, 0, "--", 0, "  0", st_be_word, fk_number, 6, 0},
        BinCase{"BM 1", '_', 1, 1, "BM", 1, "** n/a *[001]", st_unsigned_byte, fk_object_ref, 7,
                95},
        BinCase{"PS 4", '\\', 4, 6, "PS", 4, "** n/a *[004]", st_unsigned_byte, fk_object_ref, 7,
                92},
        // A letter outside the table keeps its code: out of range, forgiven.
        BinCase{"type F", 'F', 2, 70, " 70", 2, "** n/a *[002]", st_unsigned_byte, fk_object_ref, 7,
                70},
        // A number above 999 is shown as it is.
        BinCase{"number 4095", 0x0F, 0xFF, 0, "--", 4095, "4095", st_be_word, fk_number, 6, 0}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "VM 5"
        // becomes VM_5. The names must also stay distinct after this change.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(BinsTest, TheValueRowKeepsEveryBitButTheForm) {
    // A copy, not a reference: the handler rewrites the row in place, and the final comparison
    // needs its bytes from before the first call.
    field_desc before = ohs[size_t(value_row(0))];
    set_bin(0, 0x4D, 5);
    run([&] { call(value_row(0), 0); });
    field_desc& v = ohs[size_t(value_row(0))];
    EXPECT_EQ(fd_param(&v), fd_param(&before));
    EXPECT_EQ(fd_row(&v), fd_row(&before));
    EXPECT_EQ(fd_col(&v), fd_col(&before));
    EXPECT_EQ(v.b[6], before.b[6]) << "layout class and stride";
    EXPECT_EQ(fd_label(&v), fd_label(&before));
    EXPECT_EQ(fd_format(&v), fd_format(&before));
    EXPECT_EQ(fd_kind_value(&v), 0);
    // The type letter takes the place of the maximum in the low 13 bits, so the word goes from
    // E3E7h to E04Dh, and the number form later restores E3E7h.
    EXPECT_EQ(fd_kind_extra(&v), 0xE000 | 77) << "low 13 bits cleared, then the letter";
    set_bin(0, 0x01, 0x2C);
    run([&] { call(value_row(0), 0); });
    EXPECT_EQ(fd_kind_extra(&v), 0xE000 | 999);
    EXPECT_EQ(fd_offset(&v), 0);
    EXPECT_EQ(std::memcmp(v.b, before.b, field_desc_size), 0) << "back to the number form";
}

TEST_F(BinsTest, NumbersAboveTheRangeFailOnlyInFieldMode) {
    // 0Fh FFh is 4095, a number above 999 that a bin can hold. Listing must get past it so that
    // the rest of the bank still appears, whereas editing that very field reports the failure.
    set_bin(2, 0x0F, 0xFF);
    run([&] {
        EXPECT_EQ(call(value_row(2), 0), bins_go_on);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(field(value_row(2)), bins_failed);
        EXPECT_EQ(error, -1);
    });
}

TEST_F(BinsTest, SelectorToNumberWritesTheLastNumberSeen) {
    set_bin(0, 0x4D, 5);
    run([&] {
        EXPECT_EQ(field(selector_row(0), 0), bins_go_on);
        EXPECT_EQ(bin(0), (Bytes{0, 0})) << "no number seen yet in the run";
        // The first store turned bin 0 into a number, so it is made a reference again here. With
        // bins 0 to 8 all references, the 300 in bin 9 is the only number the listing can
        // remember.
        for (int b = 0; b < bins - 1; b++)
            set_bin(b, 0x4D, 5);
        set_bin(bins - 1, 0x01, 0x2C); // the last number of the listing
        list_whole();
        EXPECT_EQ(field(selector_row(0), 0), bins_go_on);
        EXPECT_EQ(bin(0), (Bytes{0x01, 0x2C}));
        EXPECT_EQ(list_ctx.value, 0);
        EXPECT_EQ(list_ctx.extra_offset, table_at);
        // The value field, painted next, finds the number.
        EXPECT_EQ(field(value_row(0)), bins_go_on);
        EXPECT_EQ(list_ctx.value, 300);
    });
}

// A selector value may be an index into the string table, 1 to 6, or the type code itself, such as
// 77 or 95. Each bin starts as 00h 07h, the number 7, and its second byte must survive as the id
// 7.
TEST_F(BinsTest, SelectorToAReferenceWritesTheLetterAndKeepsTheId) {
    struct Case {
        int16_t value;
        uint8_t letter;
    } cases[] = {{1, 95}, {2, 77}, {3, 78}, {4, 75}, {5, 91}, {6, 92}, {77, 77}, {95, 95}};
    for (const Case& c : cases) {
        set_bin(4, 0x00, 0x07);
        run([&] { EXPECT_EQ(field(selector_row(4), c.value), bins_go_on) << c.value; });
        EXPECT_EQ(bin(4), (Bytes{c.letter, 0x07})) << c.value;
    }
}

TEST_F(BinsTest, SelectorValuesThatNameNoTypeAreRefused) {
    // 7 is the first index past the table, and 40 and 63 are neither an index nor a type. 256 and
    // 333 do not fit in a byte: cut to one, 333 would become 77 and pass for a VM reference, so
    // the range has to be judged before the value is narrowed.
    for (int16_t value : {7, 40, 63, -1, 256, 333}) {
        set_bin(4, 0x4D, 0x07);
        run([&] { EXPECT_EQ(field(selector_row(4), value), bins_failed) << value; });
        EXPECT_EQ(error, -1);
        EXPECT_EQ(bin(4), (Bytes{0x4D, 0x07})) << value;
    }
}

// The two refused extremes show why the range check matters in number form: -5 is FFFBh and 16400
// is 4010h, so their high bytes would read as type letters. In reference form the same field
// writes the second byte alone, and 4Dh stays.
TEST_F(BinsTest, ValueStoresTheNumberOrTheId) {
    struct Case {
        uint8_t first, second;
        int16_t value, result;
        Bytes after;
    } cases[] = {
        {0x01, 0x2C, 999, bins_go_on, {0x03, 0xE7}},
        {0x01, 0x2C, 0, bins_go_on, {0x00, 0x00}},
        {0x01, 0x2C, 1000, bins_failed, {0x01, 0x2C}},
        // Stored, these would make the bin a reference to type FFh or 40h.
        {0x01, 0x2C, -5, bins_failed, {0x01, 0x2C}},
        {0x01, 0x2C, 16400, bins_failed, {0x01, 0x2C}},
        {0x4D, 0x05, 9, bins_go_on, {0x4D, 0x09}},
    };
    for (const Case& c : cases) {
        set_bin(5, c.first, c.second);
        run([&] {
            call(value_row(5), 0); // the row takes the bin's form, as the editor paints first
            EXPECT_EQ(field(value_row(5), c.value), c.result) << c.value;
        });
        EXPECT_EQ(bin(5), c.after) << c.value;
    }
}

TEST_F(BinsTest, ABankPrintsTenLinesAndAnEmptyOne) {
    set_bin(0, 0x4D, 5);
    for (int b = 1; b < bins; b++)
        set_bin(b, uint8_t(b / 4), uint8_t(b * 7));
    std::string out = printed([&] { list_whole(); });
    std::string want = "  B0 VM  Soft Tou[005]\n";
    for (int b = 1; b < bins; b++) {
        char line[40];
        std::snprintf(line, sizeof line, "  B%d --  %3d\n", b, (b / 4) * 256 + b * 7);
        want += line;
    }
    // One empty line closes the bank, printed after the tenth bin.
    want += "\n";
    EXPECT_EQ(out, want);
}

TEST_F(BinsTest, ThePrintCellHoldsElevenCharacters) {
    // The word at byte 14 of a row names its string table, so this swaps in a longer name for
    // index 2. "B0 " takes three of the eleven characters and leaves eight, which cuts "Velo_Maps"
    // to "Velo_Map".
    set_row_word(ohs[size_t(selector_row(0))].b, 14, table({"--", "BM", "Velo_Maps"}));
    set_bin(0, 0x4D, 5);
    printed([&] { call(selector_row(0), 0); });
    EXPECT_STREQ(bins_state.bin_print_cells[0], "B0 Velo_Map");
}

TEST_F(BinsTest, TheScreenShowsCaptionsDigitAndPaddedValue) {
    set_bin(1, 0x01, 0x2C);
    run([&] {
        // Thirty marks are put where bin 1's value will go. The value field covers 22 columns, so
        // a read of 26 must end in four surviving marks; that shows both that old text is wiped
        // and that the padding stops in time.
        pc::con_gotoxy(5, 7);
        pc::con_puts("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
        list_whole();
    });
    EXPECT_EQ(at(10, 4, 6), "Bank A");
    EXPECT_EQ(at(35, 4, 6), "Bank B");
    EXPECT_EQ(at(60, 4, 6), "Bank C");
    EXPECT_EQ(at(1, 3, 1) + at(1, 4, 1) + at(1, 5, 1), "Bin");
    EXPECT_EQ(at(27, 3, 1) + at(27, 4, 1) + at(27, 5, 1), "Bin");
    // Bin 1 on row 7: its digit at column 2, "--" after it, the value at 5
    // padded to 22 columns over what stood there.
    EXPECT_EQ(at(2, 7, 3), "1--");
    EXPECT_EQ(at(5, 7, 26), "300                   XXXX");
}

// The table's place comes from the object's own bytes, so it can point anywhere. With FFF0h, which
// is -16, the bins would begin at 8 - 16 = -8; with 00F0h they would begin at 248, which does not
// fit the signed byte that holds the extra offset.
TEST_F(BinsTest, BinsOutsideTheObjectShowNothing) {
    struct Case {
        const char* what;
        unsigned word; // at byte 8
        size_t length; // of the object
        int bin;
    } cases[] = {
        {"table before the object", 0xFFF0, 46, 0}, // extra offset -8
        {"table past its end", 40, 46, 0},          // bins from 48
        {"last bin cut off", 18, 45, 9},            // bin 9 at 44 and 45
        {"a signed byte", 0x00F0, 46, 0},           // 248 is -8
    };
    for (const Case& c : cases) {
        Bytes d(c.length, 0);
        d[0] = 95;
        put_word(d, 2, unsigned(c.length));
        put_word(d, 8, c.word);
        data = d;
        for (int row : {selector_row(c.bin), value_row(c.bin)})
            for (int16_t h : {int16_t(0), int16_t(row)})
                run([&] {
                    // Field mode passes the value 5 here so that a store attempted outside the
                    // object would show up; the comparison of the whole object after the loops
                    // relies on it.
                    EXPECT_EQ(call(row, h, h ? int16_t(5) : no_value), bins_go_on) << c.what;
                    EXPECT_EQ(list_ctx.field_shown, 0) << c.what;
                    EXPECT_EQ(shown, h ? 1 : 0) << c.what << ": in field mode it counts as done";
                });
        EXPECT_EQ(data, d) << c.what;
    }
    data = {95, 1, 0, 8, 0, 0, 0, 0}; // too short for the table's word
    run([&] { EXPECT_EQ(call(selector_row(0), 0), bins_go_on); });
    EXPECT_EQ(list_ctx.field_shown, 0);
}

TEST_F(BinsTest, ANotValidTypeStringPassesTheFieldOverWhileStoring) {
    // A string of "?" marks index 2 as not valid. The letter is written first and the text is
    // formatted afterwards, so the caller gets bins_return and a hidden field although the byte
    // has already changed to 77.
    set_row_word(ohs[size_t(selector_row(0))].b, 14, table({"--", "BM", "?"}));
    set_bin(0, 0x00, 0x00);
    run([&] { EXPECT_EQ(field(selector_row(0), 2), bins_return); });
    EXPECT_EQ(list_ctx.field_shown, 0);
    EXPECT_EQ(bin(0)[0], 77) << "stored before the formatter judged it";
}

// ---- type-84 objects ----

class Type84Test : public HandlerTest {
  protected:
    uint16_t repeats_at = 0;

    // The rows of one type-84 type, numbered as its fields 1 to 34: the two
    // counts (0 to 8), the pairs of list 1, its repeat pair (a repeat of the
    // table and a level), the pairs of list 2 and its repeat pair.
    void SetUp() override {
        HandlerTest::SetUp();
        repeats_at =
            table({"Inf", "Rep 1", "Rep 2", "Rep 3", "Rep 4", "Rep 5", "Rep 6", "Rep 7", "No Rep"});
        uint16_t fmt_number = pool.add("%3d"), fmt_string = pool.add("%s");
        for (int n = 1; n <= 34; n++) {
            Field f;
            f.storage = st_unsigned_byte;
            f.layout = lc_type84;
            // Rows 1 and 2 point at the count bytes 4 and 5. All other rows point at the first
            // pair, odd fields at byte 6 and even ones at byte 7; the handler must add the
            // distance to the right pair from the counts.
            f.offset = n <= 2 ? 3 + n : 6 + (n + 1) % 2;
            f.format = fmt_number;
            f.kind_extra = n <= 2 ? 8 : 127;
            // Only 17 and 33, the first halves of the two repeat pairs, take their text from the
            // string table. Their levels, 18 and 34, remain plain numbers.
            bool repeat = n == 17 || n == 33;
            if (repeat) {
                f.kind = fk_enumerated;
                f.kind_extra = repeats_at;
                f.format = fmt_string;
            }
            std::string lab = n <= 2   ? "Points " + std::to_string(n)
                              : repeat ? "Repeat Mode"
                              : n % 2  ? "Time " + std::to_string(n)
                                       : "Level " + std::to_string(n);
            f.label = pool.add(lab);
            ohs.push_back(placed(f, 100 + n, n % 2 ? 1 : 27, 2 + n / 2));
        }
    }
    // A record of the pair counts and these pairs' bytes.
    void record(int c1, int c2, const Bytes& pairs) {
        // Six header bytes come before the pairs: type, id, the length word and the two counts.
        // The counts are written as given and need not match the pairs supplied, which lets a test
        // build a record that contradicts itself.
        data = {84, 1, 0, 0, uint8_t(c1), uint8_t(c2)};
        data.insert(data.end(), pairs.begin(), pairs.end());
        put_word(data, 2, unsigned(data.size()));
    }
    int16_t call(int n, int16_t h, int16_t variant = 1, int16_t value = no_value) {
        // The variant is an argument of its own and is not taken from the record, whose id byte is
        // 1 throughout these tests. It selects the row of bins_state.pair_counts in use.
        clear_outs();
        list_ctx.value = value;
        return obj_84(entbl.data(), pool.STN(), nullptr, param_table, h, &list_ctx, int16_t(n),
                      data.data(), &ohs[size_t(n)], text, label, format, &error, &shown, indent,
                      variant);
    }
    int16_t field(int n, int16_t value = no_value, int16_t variant = 1) {
        return call(n, int16_t(n), variant, value);
    }
    void list_whole(int16_t variant = 1) {
        // Fields 1 and 2 must come first, because whole mode saves the counts there and the pair
        // fields are located by them. Tests call this before field() for the same reason.
        for (int n = 1; n <= 34; n++)
            ASSERT_EQ(call(n, 0, variant), ob84_go_on) << n;
    }
};

// With c1 = 3 the repeat pair is the last of list 1, at 6 + 2 * (3 - 1) = 10, where the 2 stands.
// List 2 begins at 6 + 2 * 3 = 12 with 16, and its own repeat pair is at 14. Field 7 would be pair
// 2, but that pair belongs to fields 17 and 18, so it stays hidden.
TEST_F(Type84Test, ThreePairsInListOneShowPairsZeroAndOneAndTheRepeatPair) {
    // List 1: (10,11) (12,13) and the repeat pair (2,15); list 2: (16,17), (3,19).
    record(3, 2, {10, 11, 12, 13, 2, 15, 16, 17, 3, 19});
    struct Case {
        int field;
        bool shown;
        int16_t value;
    } cases[] = {{3, true, 10},  {4, true, 11},  {5, true, 12},  {6, true, 13},  {7, false, 0},
                 {16, false, 0}, {17, true, 2},  {18, true, 15}, {19, true, 16}, {20, true, 17},
                 {21, false, 0}, {32, false, 0}, {33, true, 3},  {34, true, 19}, {1, false, 0},
                 {2, false, 0},  {35, false, 0}};
    run([&] {
        list_whole();
        for (const Case& c : cases) {
            // Field 35 needs a row to be passed at all, so the last one is copied; the handler
            // must refuse it by its number, not by what the row says.
            if (c.field > 34) ohs.push_back(ohs[34]);
            EXPECT_EQ(field(c.field), ob84_go_on) << c.field;
            EXPECT_EQ(list_ctx.field_shown, c.shown ? 1 : 0) << c.field;
            EXPECT_EQ(shown, 1) << c.field << " counts as done in field mode";
            if (c.shown) {
                EXPECT_EQ(list_ctx.value, c.value) << c.field;
            }
        }
    });
}

TEST_F(Type84Test, WholeModeShowsTheCountsAndKeepsThemForTheFields) {
    record(2, 1, {5, 6, 0, 1, 0, 1});
    run([&] {
        EXPECT_EQ(call(1, 0), ob84_go_on);
        EXPECT_EQ(list_ctx.field_shown, 1);
        EXPECT_EQ(list_ctx.value, 2);
        EXPECT_EQ(call(2, 0), ob84_go_on);
        EXPECT_EQ(list_ctx.value, 1);
    });
    EXPECT_EQ(bins_state.pair_counts[1][0], 2);
    EXPECT_EQ(bins_state.pair_counts[1][1], 1);
    // Another variant's counts stay as they were.
    EXPECT_EQ(bins_state.pair_counts[2][0], 0);
}

// "Inf" and "No Rep" both store a repeat byte of 0, and only the next byte tells them apart: 1 for
// Inf, 0 for No Rep. Values 1 to 7 store themselves and clear that byte. That is why writing 8
// leaves 0, 0 and still reads back as 8.
TEST_F(Type84Test, RepeatFieldSeventeenStoresItsFlagInTheNextByte) {
    struct Case {
        int16_t value;
        uint8_t repeat, flag;
        int16_t shown_as;
    } cases[] = {{0, 0, 1, 0}, {8, 0, 0, 8}, {3, 3, 0, 3}, {7, 7, 0, 7}};
    for (const Case& c : cases) {
        record(1, 1, {0, 0, 5, 5}); // list 1's repeat pair at 6, the byte before it 0
        run([&] {
            list_whole();
            EXPECT_EQ(field(17, c.value), ob84_go_on) << c.value;
            EXPECT_EQ(list_ctx.length, 2);
            EXPECT_EQ(list_ctx.extra_offset, 0);
            EXPECT_EQ(list_ctx.byte_offset, 6);
        });
        EXPECT_EQ(data[6], c.repeat) << c.value;
        EXPECT_EQ(data[7], c.flag) << c.value;
        EXPECT_EQ(list_ctx.value, c.shown_as) << c.value;
    }
}

// With two pairs in each list, fields 17 and 18 lie at bytes 8 and 9. Behind a repeat byte of 0,
// the zero or nonzero state of byte 9 separates No Rep from Inf, so changing 4 to 0 through field
// 18 would silently change the repeat. 4 to 9 keeps that state, and behind a repeat of 2 the level
// is free.
TEST_F(Type84Test, RefusedValuesStoreNothingAndPassTheFieldOver) {
    struct Case {
        const char* what;
        int field;
        int16_t value;
        Bytes pairs; // with c1 = 2, c2 = 2
        bool refused;
    } cases[] = {
        {"0 in a pair field", 4, 0, {1, 1, 1, 1, 1, 1, 1, 1}, true},
        {"0 in field 3", 3, 0, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"0 in field 18", 18, 0, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"0 in field 34", 34, 0, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"8 in field 33", 33, 8, {1, 1, 1, 1, 1, 1, 1, 1}, true},
        {"8 in field 17", 17, 8, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        // Field 18 behind a repeat byte of 0 keeps its level zero or not.
        {"18 nonzero to 0", 18, 0, {1, 1, 0, 4, 1, 1, 1, 1}, true},
        {"18 0 to nonzero", 18, 5, {1, 1, 0, 0, 1, 1, 1, 1}, true},
        {"18 nonzero to nonzero", 18, 9, {1, 1, 0, 4, 1, 1, 1, 1}, false},
        {"18 behind a repeat", 18, 0, {1, 1, 2, 4, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        record(2, 2, c.pairs);
        Bytes before;
        run([&] {
            list_whole();
            // Taken after the listing and right before the store, so any difference found later
            // was made by the field call.
            before = data;
            EXPECT_EQ(field(c.field, c.value), c.refused ? ob84_return : ob84_go_on) << c.what;
        });
        EXPECT_EQ(list_ctx.field_shown, c.refused ? 0 : 1) << c.what;
        if (c.refused) {
            EXPECT_EQ(data, before) << c.what;
            EXPECT_EQ(list_ctx.value, c.value) << c.what << ": the editor steps on from it";
        } else {
            EXPECT_NE(data, before) << c.what;
        }
    }
}

// The byte before a repeat pair is the level of the pair ahead of it. When it is not 0 the field
// uses the " Rep" wording and a parameter number two higher, 117 to 119 or 133 to 135. In list 2
// that byte is the level of list 1's repeat pair, here 7 or 0.
TEST_F(Type84Test, ARepeatAfterANonzeroByteShowsAsRep) {
    struct Case {
        int field;
        Bytes pairs; // c1 = 2, c2 = 1
        const char* text;
        int param;
    } cases[] = {
        {17, {9, 4, 3, 0, 0, 1}, " Rep   3", 119},
        {17, {9, 4, 0, 1, 0, 1}, " Rep Inf", 119},
        {17, {9, 4, 0, 0, 0, 1}, " Rep   8", 119},
        {17, {9, 0, 3, 0, 0, 1}, "Rep 3", 117}, // the byte before is 0: the string
        {33, {9, 4, 3, 7, 0, 1}, " Rep Inf", 135},
        {33, {9, 4, 3, 0, 0, 1}, "Inf", 133},
    };
    for (const Case& c : cases) {
        record(2, 1, c.pairs);
        run([&] {
            list_whole();
            EXPECT_EQ(field(c.field), ob84_go_on);
        });
        EXPECT_STREQ(text, c.text) << c.field;
        char want[16];
        std::snprintf(want, sizeof want, "%04d ", c.param);
        EXPECT_EQ(at(1, fd_row(&ohs[size_t(c.field)]), 5), want) << c.text;
        if (c.param != 100 + c.field) {
            EXPECT_EQ(std::strlen(label), 9u) << "cut to 9";
        }
    }
}

TEST_F(Type84Test, PrintsParameterLabelAndValue) {
    // The level in pair 0 is 0 on purpose: it keeps field 17 in its plain form, with the string
    // "Rep 2" and number 0117 instead of 0119.
    record(2, 1, {4, 0, 2, 3, 0, 1});
    std::string out = printed([&] {
        for (int n : {1, 2, 17, 18})
            call(n, 0);
    });
    // Label and value text 17 together, as the formatters fill them.
    std::string gap(9, ' ');
    EXPECT_EQ(out, "  0101 Points 1" + gap + "2\n" + "  0102 Points 2" + gap + "1\n" +
                       "  0117 Repeat Mode  Rep 2\n" + "  0118 Level 18" + gap + "3\n");
}

TEST_F(Type84Test, NumbersOutOfRangeFailInFieldModeOnly) {
    record(2, 1, {200, 1, 1, 1, 0, 1});
    run([&] {
        // Fields 1 and 2 go through whole mode first so that the counts are known when field 3
        // looks for its pair. The 200 there exceeds the maximum of 127.
        EXPECT_EQ(call(1, 0), ob84_go_on);
        EXPECT_EQ(call(2, 0), ob84_go_on);
        EXPECT_EQ(call(3, 0), ob84_go_on);
        EXPECT_STREQ(label, "Out of Range\a");
        EXPECT_EQ(field(3), ob84_failed);
        EXPECT_EQ(error, -1);
    });
}

TEST_F(Type84Test, ANotValidRepeatWhileStoringPassesTheFieldOver) {
    std::vector<std::string> s = {"Inf",   "?",     "Rep 2", "Rep 3", "Rep 4",
                                  "Rep 5", "Rep 6", "Rep 7", "No Rep"};
    uint16_t t = table(s);
    // Only row 17 gets the new table, in which index 1 is "?". Storing 1 therefore reaches the
    // formatter with a string that is not valid.
    set_row_word(ohs[17].b, 14, t);
    record(1, 1, {0, 0, 0, 1});
    run([&] {
        list_whole();
        EXPECT_EQ(field(17, 1), ob84_return);
    });
    EXPECT_EQ(list_ctx.field_shown, 0);
    EXPECT_EQ(data[6], 1) << "stored before the formatter judged it";
}

// A repeat pair of an empty list would lie on the counts; counts that the
// record cannot hold would reach past it.
TEST_F(Type84Test, PairsOutsideTheListsOrTheRecordAreNotShown) {
    // An empty list puts its repeat pair at 6 + 2 * (0 - 1) = 4, on top of the counts. With counts
    // of 8 but only three pairs, the record ends at 12, exactly where field 9 would start. With
    // 100 pairs the record does hold the repeat pair at 204, but its extra offset of 198 is more
    // than a signed byte can carry.
    struct Case {
        const char* what;
        int c1, c2;
        size_t pairs;
        std::vector<int> hidden;
    } cases[] = {
        {"empty list 1", 0, 1, 1, {17, 18}},
        {"both empty", 0, 0, 0, {17, 18, 33, 34}},
        {"negative count", 0xFF, 1, 1, {3, 17, 18}},
        {"counts past the record", 8, 8, 3, {9, 17, 18, 19, 33, 34}},
        {"past the extra offset's reach", 100, 0, 100, {17, 18}},
    };
    for (const Case& c : cases) {
        record(c.c1, c.c2, Bytes(2 * c.pairs, 1));
        Bytes before = data;
        run([&] {
            list_whole();
            for (int n : c.hidden) {
                // The value 3 differs from the 1 in every pair byte, so a store that slipped
                // through would alter the record and fail the comparison below.
                EXPECT_EQ(field(n, 3), ob84_go_on) << c.what << " " << n;
                EXPECT_EQ(list_ctx.field_shown, 0) << c.what << " " << n;
            }
        });
        EXPECT_EQ(data, before) << c.what;
    }
}

// The same record is handled as variant 3 while its id byte says 1. Its counts must land in row 3
// of pair_counts and leave row 1 at zero, otherwise listing one record would misplace the pairs of
// another.
TEST_F(Type84Test, EveryVariantKeepsItsOwnCounts) {
    record(2, 1, {5, 6, 1, 1, 0, 1});
    run([&] {
        list_whole(3);
        EXPECT_EQ(field(3, no_value, 3), ob84_go_on);
        EXPECT_EQ(list_ctx.field_shown, 1);
        EXPECT_EQ(list_ctx.value, 5);
        EXPECT_EQ(field(17, 2, 3), ob84_go_on);
    });
    EXPECT_EQ(data[4], 2) << "the counts stay";
    EXPECT_EQ(data[8], 2);
    EXPECT_EQ(bins_state.pair_counts[3][0], 2);
    EXPECT_EQ(bins_state.pair_counts[1][0], 0);
}

TEST_F(Type84Test, TheScreenLineOfAField) {
    record(1, 1, {4, 9, 2, 3});
    run([&] {
        list_whole();
        list_ctx.highlight = 1;
        EXPECT_EQ(field(18), ob84_go_on);
    });
    int row = fd_row(&ohs[18]);
    EXPECT_EQ(at(27, row, 23), "0118 Level 18" + std::string(9, ' ') + "9");
    // The printed field is 23 characters wide from window column 27, so its single digit stands 22
    // columns further on. The parameter number at the start serves as the unhighlighted sample.
    EXPECT_NE(hpc.attr(27 + 2 + 22, row + 1), hpc.attr(27 + 2, row + 1)) << "the value highlighted";
}

// ---- the shipped set 05 over the simulated instrument's bank ----

class ShippedBank : public tabletest::TablesTest {
  protected:
    sim::Store store;
    int16_t level = 2;
    char label[field_text_size] = {}, format[field_text_size] = {}, text[field_text_size] = {};
    int16_t error = 0, shown = 0;

    void SetUp() override {
        TablesTest::SetUp();
        copy_shipped(5);
        // The tables must be built before any field can be looked up, and the handlers' state is
        // reset after the build so that each test starts without saved counts or numbers.
        ASSERT_EQ(build(5), harness::HeadlessPc::returned);
        ASSERT_NE(result, nullptr) << pc.screen();
        bins_reset();
        codec_reset();
        front_panel_reset();
        list_context_reset(&list_ctx);
        list_ctx.slot = 1;
        sim::store_clear(store);
        sim::store_default_bank(store, 0);
    }
    const type_desc* type_row(int type, int variant) const {
        const type_desc* x = struct_tables.ohsidx;
        // Row 0 of the index carries the count, so the search runs from 1 up to and including it.
        // A type and variant pair without a row gives nullptr, which the tests assert on before
        // printing.
        for (int i = 1; i <= td_count(x); i++)
            if (td_type(&x[i]) == type && td_variant(&x[i]) == variant) return &x[i];
        return nullptr;
    }
    Bytes object(int type, int id) const {
        // The caller gets its own copy, so a handler working on the bytes cannot alter the store.
        // An unknown object comes back empty.
        for (const sim::StoredObject& o : store.objects)
            if (o.type == type && o.id == id) return o.data;
        return {};
    }
    // The print form of every field of data under its type row.
    std::string print(const type_desc* t, Bytes& data, int16_t variant) {
        pc::script_clear();
        // Here pc is the fixture's headless PC, while pc:: still means the namespace: a name
        // before :: is looked up among namespaces and types only, so the member does not hide it.
        int how = pc.run([&] {
            win_on(1, 1, 1, 80, 25, 7, 0);
            list_ctx.print_depth = 1;
            list_ctx.print_file = pc::dos_fopen("OUT.PRN", "w");
            int16_t first = int16_t(td_first_row(t));
            list_ctx.first_field_row = first;
            // Fields run in table order because later ones depend on earlier ones: a pair field
            // needs the counts its first two fields saved, and a bin's value line needs its
            // selector.
            for (int k = 0; k < td_field_count(t); k++) {
                int16_t row = int16_t(first + k);
                field_desc* fd = &struct_tables.OHS[row];
                list_ctx.value = no_value;
                // Each row's layout class picks the handler, with everything that is not lc_bins
                // going to obj_84. This helper is therefore fit only for bin maps and type-84
                // records.
                int16_t r =
                    fd_layout(fd) == lc_bins
                        ? bin_bank(&level, -1, entbl, struct_tables.STN, extbl, param_table, 0,
                                   &list_ctx, row, first, data.data(), fd, text, label, format,
                                   &error, &shown, "  ", bins_state.bin_saved_number,
                                   bins_state.bin_print_cells, nullptr)
                        : obj_84(entbl, struct_tables.STN, extbl, param_table, 0, &list_ctx, row,
                                 data.data(), fd, text, label, format, &error, &shown, "  ",
                                 variant);
                EXPECT_EQ(r, 1) << "field " << k + 1;
            }
            pc::dos_fclose(list_ctx.print_file);
            list_ctx.print_file = nullptr;
        });
        EXPECT_EQ(how, harness::HeadlessPc::returned) << pc.end_reason();
        std::string lines;
        for (char ch : pc.read_file("OUT.PRN"))
            if (ch != '\r') lines += ch;
        return lines;
    }
};

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    // Each newline closes one entry, so empty lines are kept as empty strings and a last piece
    // without a newline would be dropped. "a\n\n" gives "a" and "".
    for (size_t at; (at = s.find('\n', from)) != std::string::npos; from = at + 1)
        out.push_back(s.substr(from, at - from));
    return out;
}

TEST_F(ShippedBank, TheBinMapPrintsThreeBanks) {
    const type_desc* t = type_row(95, 0);
    ASSERT_NE(t, nullptr);
    Bytes data = object(95, 1);
    ASSERT_EQ(data.size(), 90u);
    std::vector<std::string> lines = split_lines(print(t, data, 0));
    // Three banks of ten bins, each closed by an empty line, make 33. Bin b of bank k is therefore
    // at index 11k + b: index 16 is B5 of the second bank and 31 is B9 of the third.
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "  B0 VM  ** n/a *[001]") << "offline, the memory list empty";
    EXPECT_EQ(lines[1], "  B1 --  300");
    EXPECT_EQ(lines[2], "  B2 BM  ** n/a *[001]");
    EXPECT_EQ(lines[6], "  B6 PS  ** n/a *[001]");
    EXPECT_EQ(lines[7], "  B7 --    0");
    EXPECT_EQ(lines[8], "  B8 --  999");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "  B0 --  170");
    EXPECT_EQ(lines[16], "  B5 Sg  ** n/a *[002]");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[31], "  B9 VM  ** n/a *[001]");
    EXPECT_EQ(lines[32], "");
}

// Programs hold an ENV record for each layer: two pairs in list 1 (the
// second its repeat pair), list 2 only its repeat pair.
TEST_F(ShippedBank, EveryEnvRecordShowsItsPairsAndRepeats) {
    Bytes program = object(80, 10);
    ASSERT_FALSE(program.empty());
    int envs = 0;
    for (size_t at = 0; at + 4 <= program.size();) {
        // The walk has to know the size of every record in order to find the next one. Eight bytes
        // is the default; P and Q end in a name, T carries its length in bytes 2 and 3, and U
        // takes 16.
        uint8_t letter = program[at];
        size_t n = 8;
        auto named = [&](size_t name_at) {
            size_t len = std::strlen(reinterpret_cast<const char*>(program.data() + at + name_at));
            // The name counts with its terminator and is padded to an even length. At position 16
            // a name of five letters ends at 22, and one of four letters also ends at 22 after a
            // filler byte.
            return name_at + len + 1 + ((len + 1) & 1);
        };
        if (letter == 'P') n = named(16);
        if (letter == 'Q') n = named(32);
        if (letter == 'T') n = size_t(program[at + 2] << 8 | program[at + 3]);
        if (letter == 'U') n = 16;
        if (letter == 'T') {
            Bytes env(program.begin() + long(at), program.begin() + long(at + n));
            int16_t variant = env[1];
            const type_desc* t = type_row(84, variant);
            ASSERT_NE(t, nullptr) << int(variant);
            std::vector<std::string> lines = split_lines(print(t, env, variant));
            // Two counts, one plain pair and the two repeat pairs give eight printed fields;
            // hidden fields print nothing. Both repeats follow a nonzero level, so 17 and 33
            // appear as 0019 and 0035 while their levels keep 0018 and 0034.
            ASSERT_EQ(lines.size(), 8u) << int(variant);
            std::vector<std::string> params = {"0001", "0002", "0003", "0004",
                                               "0019", "0018", "0035", "0034"};
            for (size_t i = 0; i < lines.size(); i++)
                EXPECT_EQ(lines[i].substr(2, 4), params[i]) << lines[i];
            char rep[16];
            std::snprintf(rep, sizeof rep, " Rep %3d", variant);
            EXPECT_NE(lines[4].find(rep), std::string::npos) << lines[4];
            EXPECT_NE(lines[6].find(" Rep Inf"), std::string::npos) << lines[6];
            EXPECT_EQ(bins_state.pair_counts[variant][0], 2);
            EXPECT_EQ(bins_state.pair_counts[variant][1], 1);
            envs++;
        }
        at += n;
    }
    EXPECT_EQ(envs, 3);
}

} // namespace
