// The field codec (every storage type, bit fields, signs, the extra offset)
// and the formatters: ranges, enumerated strings, display formats from the
// definition files, and references named from the memory list offline and
// from the simulated instrument's directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/device_fixture.h"
#include "device/panel.h"
#include "editor/codec.h"
#include "editor/editor_fields.h"
#include "editor/list_context.h"
#include "editor/lookup.h"
#include "harness/headless_pc.h"
#include "objects/objstore.h"
#include "pc/files.h"
#include "shell/chain.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"
#include "sim/store.h"

using namespace edtest;

namespace {

// Preloaded into the output before a read, so a storage type that writes nothing leaves this value
// behind. It differs from the real results expected in the read cases.
constexpr int16_t untouched = 12321;

// ---- get_value and put_value ----

// A field at offset with the storage type and bit field of a case.
template <typename Case> field_desc stored_at(const Case& c, int offset) {
    // Reads nothing but storage, top and width from the case, so ReadCase and WriteCase can share
    // it. The other Field members keep their defaults.
    Field f;
    f.storage = c.storage;
    f.top = c.top;
    f.width = c.width;
    f.offset = offset;
    return make_field(f);
}

// For bit fields, top is the number of the highest bit (7 is the leftmost) and width counts
// downward from it.
struct ReadCase {
    const char* what;
    int storage, top, width;
    Bytes bytes; // the field's bytes
    int16_t expected;
};

class GetValueTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GetValueTest, ReadsByStorageType) {
    const ReadCase& c = GetParam();
    // The field sits at offset 5 in a buffer of 0xAA, so a read from a wrong address picks up 0xAA
    // instead of the case's bytes.
    field_desc fd = stored_at(c, 5);
    Bytes data(16, 0xAA);
    std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + 5);
    int16_t out = untouched;
    get_value(&out, &fd, nullptr, nullptr, "", data.data(), 0);
    EXPECT_EQ(out, c.expected) << c.what;
}

// Words are stored high byte first: 01 2C is 1 * 256 + 44 = 300. For bits 5..3 of B5 (1011 0101),
// the three bits are 110, which gives 6. With top 2 and width 5 there are just bits 2..0 to take,
// and F5 ends in 101, so the result is 5.
INSTANTIATE_TEST_SUITE_P(
    Storage, GetValueTest,
    ::testing::Values(
        ReadCase{"signed FF", 0, 0, 0, {0xFF}, -1}, ReadCase{"signed 80", 0, 0, 0, {0x80}, -128},
        ReadCase{"signed 7F", 0, 0, 0, {0x7F}, 127}, ReadCase{"unsigned FF", 1, 0, 0, {0xFF}, 255},
        ReadCase{"word 01 2C", 2, 0, 0, {0x01, 0x2C}, 300},
        ReadCase{"word FF FE", 2, 0, 0, {0xFF, 0xFE}, -2},
        ReadCase{"word 80 00", 2, 0, 0, {0x80, 0x00}, -32768},
        ReadCase{"bits 5..3 of B5", 3, 5, 3, {0xB5}, 6},
        ReadCase{"bit 7 of 80", 3, 7, 1, {0x80}, 1},
        ReadCase{"bits 6..0 of FF", 3, 6, 7, {0xFF}, 127},
        ReadCase{"bit 0 of FE", 3, 0, 1, {0xFE}, 0}, ReadCase{"width 0", 3, 4, 0, {0xFF}, 0},
        // A width above top + 1 stops at bit 0.
        ReadCase{"bits 2..0 of F5 asked 5 wide", 3, 2, 5, {0xF5}, 5},
        ReadCase{"bit 0 of 01 asked 7 wide", 3, 0, 7, {0x01}, 1},
        ReadCase{"type 4 reads nothing", 4, 0, 0, {0x12}, untouched},
        ReadCase{"type 7 reads nothing", 7, 0, 0, {0x12}, untouched}));

// The extra offset is signed and is added to the field's own offset: 20 + 127 = 147 in the first
// call.
TEST(GetValue, ExtraOffsetMovesTheAddressBothWays) {
    Field f;
    f.storage = st_unsigned_byte;
    f.offset = 20;
    field_desc fd = make_field(f);
    Bytes data(200);
    // Each byte holds its own index, so the value read back is the address that was used. The
    // buffer stays below 256 bytes to keep the indexes distinct.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i);
    int16_t out = 0;
    get_value(&out, &fd, nullptr, nullptr, "", data.data(), 127);
    EXPECT_EQ(out, 147);
    // The base is moved up by 128 to keep the sum inside the buffer: 128 + 20 - 128 = 20. If the
    // extra were taken as +128, the read would land at 276, past the 200 bytes.
    get_value(&out, &fd, nullptr, nullptr, "", data.data() + 128, -128);
    EXPECT_EQ(out, 20);
    // The largest byte offset a row can hold.
    f.offset = 1023;
    fd = make_field(f);
    Bytes big(1100, 0);
    // The field offset and the extra together reach 1038, which is why the buffer is larger than
    // 1023 bytes.
    big[1023 + 15] = 9;
    get_value(&out, &fd, nullptr, nullptr, "", big.data(), 15);
    EXPECT_EQ(out, 9);
}

// The before and after bytes cover the same span, starting at the field's offset. A case that must
// change nothing has them equal.
struct WriteCase {
    const char* what;
    int storage, top, width;
    Bytes before;
    int16_t value;
    Bytes after;
};

class PutValueTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PutValueTest, StoresByStorageTypeAndKeepsTheNeighbours) {
    const WriteCase& c = GetParam();
    field_desc fd = stored_at(c, 3);
    Bytes data(8, 0x5A);
    std::copy(c.before.begin(), c.before.end(), data.begin() + 3);
    put_value(c.value, &fd, data.data(), 0);
    // The whole buffer is compared, not just the field, so a store that spills into the 0x5A bytes
    // on either side fails the case.
    Bytes want(8, 0x5A);
    std::copy(c.after.begin(), c.after.end(), want.begin() + 3);
    EXPECT_EQ(data, want) << c.what;
}

// A bit field write replaces its own bits and keeps the rest: B5 is 10 110 101, and writing 1 into
// bits 5..3 gives 10 001 101, or 8D. Excess high bits are dropped: 9 is 1001, three bits keep 001,
// and shifted up by 3 that is 08. The same happens to 300 (0x12C) in one byte, which leaves 2C.
INSTANTIATE_TEST_SUITE_P(
    Storage, PutValueTest,
    ::testing::Values(WriteCase{"signed -1", 0, 0, 0, {0}, -1, {0xFF}},
                      WriteCase{"unsigned 300 keeps the low 8 bits", 1, 0, 0, {0}, 300, {0x2C}},
                      WriteCase{"word 300", 2, 0, 0, {0, 0}, 300, {0x01, 0x2C}},
                      WriteCase{"word -2", 2, 0, 0, {0, 0}, -2, {0xFF, 0xFE}},
                      WriteCase{"bits 5..3 of B5 := 1", 3, 5, 3, {0xB5}, 1, {0x8D}},
                      WriteCase{"too wide a value loses its high bits", 3, 5, 3, {0x00}, 9, {0x08}},
                      WriteCase{"bit 7 := 1", 3, 7, 1, {0x01}, 1, {0x81}},
                      WriteCase{"bits 6..0 := 0", 3, 6, 7, {0xFF}, 0, {0x80}},
                      WriteCase{"width 0 changes nothing", 3, 3, 0, {0xFF}, 0, {0xFF}},
                      WriteCase{"bits 2..0 := 6 asked 5 wide", 3, 2, 5, {0xF8}, 0x1E, {0xFE}},
                      WriteCase{"bit 0 := 1 asked 7 wide", 3, 0, 7, {0xF0}, 0x7F, {0xF1}},
                      WriteCase{"type 5 changes nothing", 5, 0, 0, {0x33}, 7, {0x33}}));

// Runs through the values that fit for widths 1 to 7 at each top bit. Width stops at top + 1,
// because a wider field would run below bit 0 and could not return the full value.
TEST(Bits, ReadBackWhatWasWritten) {
    for (int top = 0; top < 8; top++) {
        for (int width = 1; width <= 7 && width <= top + 1; width++) {
            for (int v = 0; v < (1 << width); v++) {
                // Starts from a mixed pattern for each value, so both wrongly set and wrongly
                // cleared neighbouring bits can show.
                uint8_t b = 0xA5;
                put_bits(&b, int16_t(top), int16_t(width), int16_t(v));
                ASSERT_EQ(get_bits(b, int16_t(top), int16_t(width)), v)
                    << "top " << top << " width " << width;
                // Mask of the bits that do not belong to the field. For top 5 and width 3 the
                // field mask is 7 << 3 = 0x38, so the outside mask is 0xC7.
                int outside = 0xFF & ~(((1 << width) - 1) << (top + 1 - width));
                ASSERT_EQ(b & outside, 0xA5 & outside);
            }
        }
    }
}

// ---- labels and formats ----

TEST(GetValue, CopiesLabelAndFormatCutAt19Characters) {
    Pool pool;
    uint16_t label = pool.add("Filter Cutoff");
    uint16_t longer = pool.add("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    uint16_t format = pool.add("%3d");
    field_desc fd = number_field(0, 127, label, format);
    char l[field_text_size], f[field_text_size];
    // Filling the buffers with x makes a missing terminator visible as stray characters after the
    // text.
    std::memset(l, 'x', sizeof l);
    std::memset(f, 'x', sizeof f);
    uint8_t data[4] = {};
    int16_t out = 0;
    EXPECT_EQ(get_value(&out, &fd, l, f, pool.STN(), data, 0), 0);
    EXPECT_STREQ(l, "Filter Cutoff");
    EXPECT_STREQ(f, "%3d");
    // The second field has a 26-letter label and format 0. The label must stop after S, the 19th
    // letter, and the format must become empty instead of keeping the "%3d" from the first call.
    fd = number_field(0, 127, longer, 0);
    get_value(&out, &fd, l, f, pool.STN(), data, 0);
    EXPECT_STREQ(l, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(f, "");
}

// ---- psub_00_00 ----

struct NumberCase {
    const char* what;
    int min, max, layout;
    const char* format;
    int16_t value;
    // 0 when the value lies within min and max, -1 when it does not. The text is still filled in
    // on -1, so the user can see the rejected value.
    int16_t result;
    const char* label;
    const char* text;
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, FormatsOrRefuses) {
    const NumberCase& c = GetParam();
    field_desc fd = number_field(c.min, c.max, 0, 0, c.layout);
    // The label goes in as plain text and is changed in place: it comes back padded with blanks,
    // or replaced by the error message.
    char label[field_text_size] = "Volume";
    char text[field_text_size];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(psub_00_00(&fd, label, text, c.format, c.value), c.result) << c.what;
    EXPECT_STREQ(label, c.label) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
}

// On success the label is padded until label and text fill 17 columns: "Volume" is 6 and " 64" is
// 3, so 8 blanks are added, while "-4096" leaves room for 6. When the two are already longer,
// nothing is added. Layout 1 shows "Bad " for 1000 but still shows 999, and layout 0 prints 1000
// in full.
INSTANTIATE_TEST_SUITE_P(
    Kind0, NumberTest,
    ::testing::Values(
        NumberCase{"in range", 0, 127, 0, "%3d", 64, 0, "Volume        ", " 64"},
        NumberCase{"at the maximum", 0, 127, 0, "%3d", 127, 0, "Volume        ", "127"},
        NumberCase{"at the minimum", -64, 63, 0, "%+d", -64, 0, "Volume        ", "-64"},
        NumberCase{"above", 0, 127, 0, "%3d", 128, -1, "Out of Range\a", "128"},
        NumberCase{"below", 0, 127, 0, "%3d", -5, -1, "Out of Range\a", " -5"},
        NumberCase{"channels above 999", 0, 127, 1, "%3d", 1000, -1, "Out of Range\a", "Bad "},
        NumberCase{"channels at 999", 0, 127, 1, "%3d", 999, -1, "Out of Range\a", "999"},
        NumberCase{"single above 999", 0, 127, 0, "%3d", 1000, -1, "Out of Range\a", "1000"},
        NumberCase{"13-bit limits", -4096, 4095, 0, "%d", -4096, 0, "Volume      ", "-4096"},
        NumberCase{"text of 17 gets no blanks", 0, 127, 0, "%3d ms and some more", 5, 0, "Volume",
                   "  5 ms and some more"},
        NumberCase{"literal text", 0, 127, 0, "Off", 0, 0, "Volume        ", "Off"}));

// A display format comes from a definition file: a conversion that does not
// fit the value shows as written instead of reading what is not there.
struct FormatCase {
    const char* format;
    int16_t value;
    const char* text;
};

class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, TakesOneNumber) {
    const FormatCase& c = GetParam();
    // The limits are wide enough for the values of all the cases, so a result other than 0 can't
    // come from the range check.
    field_desc fd = number_field(-4095, 4095, 0, 0);
    char label[field_text_size] = "";
    char text[field_text_size];
    EXPECT_EQ(psub_00_00(&fd, label, text, c.format, c.value), 0) << c.format;
    EXPECT_STREQ(text, c.text) << c.format;
}

// The value is treated as 16 bits, so -1 under %x gives ffff and -2 under %u gives 65534. The
// first conversion takes the number, and a second one stays as written, as in "3/%d". A conversion
// that is refused also stops the ones after it: "%n%d" comes out whole. %n and %s would need a
// pointer, and %*d a second argument, which a single number cannot supply.
INSTANTIATE_TEST_SUITE_P(
    Formats, NumberFormatTest,
    ::testing::Values(FormatCase{"%03d", 7, "007"}, FormatCase{"%-4d|", 7, "7   |"},
                      FormatCase{"%x", -1, "ffff"}, FormatCase{"%u", -2, "65534"},
                      FormatCase{"%c", 65, "A"}, FormatCase{"%ld", 12, "12"},
                      FormatCase{"50%%", 0, "50%"}, FormatCase{"%s", 3, "%s"},
                      FormatCase{"%d/%d", 3, "3/%d"}, FormatCase{"%n%d", 3, "%n%d"},
                      FormatCase{"%*d", 3, "%*d"}, FormatCase{"%999d", 3, "%999d"},
                      FormatCase{"%", 3, "%"}));

// ---- psub_01_00 ----

class EnumTest : public ::testing::Test {
  protected:
    Pool pool;
    // A table is its count, its base, then one string position per value. Value 2 less base 1 is
    // index 1, which is word 3 + 1 = 4, "Square".
    std::vector<int16_t> entbl;
    field_desc fd{};

    void SetUp() override {
        // Table 1 at position 1: count 3, base 1.
        entbl = {0,
                 3,
                 1,
                 int16_t(pool.add("Saw")),
                 int16_t(pool.add("Square")),
                 int16_t(pool.add("?None"))};
        Field f;
        f.kind = fk_enumerated;
        f.kind_extra = 1;
        fd = make_field(f);
    }
    // Restores the label before each call, because psub_01_00 pads or replaces it in place.
    int16_t format(int16_t value, const char* fmt, char* label, char* text) {
        std::strcpy(label, "Wave");
        return psub_01_00(&fd, label, text, fmt, value, entbl.data(), pool.STN(), nullptr);
    }
};

// Values 1 to 3 are inside the table. Value 3 names "?None", and the leading question mark turns
// it into -111 with the bare number as text. Value 4 less base 1 equals the count of 3, so it is
// out of range. For -32768, subtracting the base does not fit in 16 bits and would wrap to 32767,
// yet it must still be refused.
TEST_F(EnumTest, ValueLessBaseNamesTheString) {
    struct Case {
        int16_t value;
        int16_t result;
        const char* label;
        const char* text;
    } cases[] = {
        {0, -1, "Out of Range\a", "  0"}, {1, 0, "Wave          ", "Saw"},
        {2, 0, "Wave       ", "Square"},  {3, -111, "Not Valid-->", "  3"},
        {4, -1, "Out of Range\a", "  4"}, {-32768, -1, "Out of Range\a", "-32768"},
    };
    for (const Case& c : cases) {
        char label[field_text_size], text[field_text_size];
        EXPECT_EQ(format(c.value, "%s", label, text), c.result) << c.value;
        EXPECT_STREQ(label, c.label) << c.value;
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// An enumerated format gets a string and no number, so %d is shown as written. With "(%s)" the
// result starts with a parenthesis, so the question mark inside it no longer makes the value
// invalid.
TEST_F(EnumTest, FormatTakesOneString) {
    char label[field_text_size], text[field_text_size];
    EXPECT_EQ(format(2, "[%-7s]", label, text), 0);
    EXPECT_STREQ(text, "[Square ]");
    EXPECT_EQ(format(2, "%d", label, text), 0);
    EXPECT_STREQ(text, "%d");
    // The string read is what the format shows; a '?' in front of it only counts there.
    EXPECT_EQ(format(3, "(%s)", label, text), 0);
    EXPECT_STREQ(text, "(?None)");
}

TEST_F(EnumTest, TableZeroHasNoStrings) {
    Field f;
    f.kind = fk_enumerated;
    f.kind_extra = 0;
    fd = make_field(f);
    std::vector<int16_t> empty = {0}; // no table at all: nothing past word 0 is read
    char label[field_text_size] = "Wave", text[field_text_size];
    EXPECT_EQ(psub_01_00(&fd, label, text, "%s", 0, empty.data(), pool.STN(), nullptr), -1);
    EXPECT_STREQ(label, "Out of Range\a");
}

// ---- psub_02_00 offline, the memory list ----

class ReferenceTest : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;
    // Head of the memory list that add() extends and psub_02_00 searches for names.
    chain_link* root = nullptr;
    Pool pool;
    char label[field_text_size] = {};
    char text[field_text_size] = {};
    int16_t ref_type = 0, ref_id = 0;

    // These modules keep global state between tests. The reset of the codec matters most here: a
    // name cached by an earlier test would otherwise answer a lookup that this one expects to
    // miss.
    void SetUp() override {
        params_reset();
        window_reset();
        chain_reset();
        slots_reset();
        objstore_reset();
        codec_reset();
        lookup_reset();
        front_panel_reset();
        list_context_reset(&list_ctx);
        list_ctx.slot = 1;
        ASSERT_NE(open_object_buffer(), nullptr);
        win_on(1, 1, 1, 80, 25, 7, 0);
    }
    void TearDown() override {
        objstore_reset();
        window_reset();
    }
    void add(int type, int id, const char* name) {
        ASSERT_EQ(add_memory_object(&root, type, id, 32, name), 0);
    }
    // Device id -1 selects the offline path, where names come from the list at root.
    // InstrumentReferenceTest passes 0 and a null list instead.
    int16_t format(int type, int16_t value, const char* lab, const char* fmt,
                   int16_t device_id = -1) {
        field_desc fd = reference_field(type, 0, 0);
        std::strcpy(label, lab);
        // A value psub_02_00 is not expected to return, so a run that ends early is not mistaken
        // for success.
        int16_t r = 9999;
        int how = hpc.run([&] {
            r = psub_02_00(&fd, label, text, fmt, value, 2, device_id, nullptr, pool.STN(), nullptr,
                           param_table, &ref_type, &ref_id, &list_ctx, root);
        });
        EXPECT_EQ(how, harness::HeadlessPc::returned) << hpc.end_reason();
        return r;
    }
};

TEST_F(ReferenceTest, NamesTheMemoryObject) {
    add(80, 5, "Choir");
    add(80, 10, "Bright Piano");
    EXPECT_EQ(format(80, 10, "Prog", "%s[%03d]"), 0);
    EXPECT_STREQ(text, "Bright Piano[010]");
    EXPECT_STREQ(label, "Prog  "); // label and text 23 together
    EXPECT_EQ(ref_type, 80);
    EXPECT_EQ(ref_id, 10);
}

// The list holds another object, so the miss comes from the search and not from an empty list. The
// result is still 0, and type and id are reported as asked. With an instrument connected, types 70
// and 71 get names of their own instead.
TEST_F(ReferenceTest, AMissingObjectIsNotAvailableOfflineWhateverItsType) {
    add(80, 5, "Choir");
    struct Case {
        int type;
        int16_t value;
    } cases[] = {{80, 11}, {71, 0}, {70, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.type, c.value, "Ref", "%s"), 0);
        EXPECT_STREQ(text, "** n/a ** ") << c.type;
        EXPECT_EQ(ref_type, c.type);
        EXPECT_EQ(ref_id, c.value);
    }
}

TEST_F(ReferenceTest, ASixteenCharacterNameEndsAtItsField) {
    add(80, 7, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(format(80, 7, "", "%s"), 0);
    EXPECT_STREQ(text, "ABCDEFGHIJKLMNOP");
}

// Value 250 belongs to list 3 and value 99 to list 1, which fits blocks of a hundred counted from
// 1. The slot shown in the label comes from list_ctx, not from the value.
TEST_F(ReferenceTest, ProgramListEntryNamesItsListAndSlot) {
    add(94, 3, "Third List");
    list_ctx.slot = 7;
    EXPECT_EQ(format(94, 250, "List", "%s[%03d]"), 0);
    EXPECT_EQ(ref_type, 94);
    EXPECT_EQ(ref_id, 3);
    // A width of 13: 13 - 1 - 4 characters of the name.
    EXPECT_STREQ(text, "Third Li[003]");
    // The added ",ch07" makes the label 9 long, and one blank brings it to 10, which with the 13
    // of the text makes 23.
    EXPECT_STREQ(label, "List,ch07 ");
    EXPECT_EQ(format(94, 99, "L", "%d"), 0);
    EXPECT_EQ(ref_id, 1);
}

// The room for the name is 22 less the label, less 1 and 4 more: 22 - 14 - 5 = 3, hence "Bri". The
// cache keeps the shortened name, so the second call returns "Bri" although its one-letter label
// would leave room for all of it.
TEST_F(ReferenceTest, NameIsCutToTheWidthLeftByTheLabelAndStaysCut) {
    add(80, 10, "Bright Piano");
    EXPECT_EQ(format(80, 10, "Program Number", "%s"), 0);
    EXPECT_STREQ(text, "Bri");
    EXPECT_STREQ(ref_name_cache.name, "Bri");
    EXPECT_EQ(format(80, 10, "P", "%s"), 0);
    EXPECT_STREQ(text, "Bri");
}

// Here the same sum is 22 - 19 - 5 = -2. A negative width must count as no name at all, while the
// number is still printed.
TEST_F(ReferenceTest, ALabelOf19LeavesNoName) {
    add(80, 10, "Bright Piano");
    EXPECT_EQ(format(80, 10, "ABCDEFGHIJKLMNOPQRS", "%s[%d]"), 0);
    EXPECT_STREQ(text, "[10]");
    EXPECT_STREQ(label, "ABCDEFGHIJKLMNOPQRS");
}

// The cache holds one reference, matched by type and id. Asking for id 11 displaces id 10 even
// though 11 is not found, so the next call for 10 searches again and sees the new name.
TEST_F(ReferenceTest, SameReferenceAgainUsesTheCacheWithoutLookingUp) {
    add(80, 10, "Bright Piano");
    EXPECT_EQ(format(80, 10, "P", "%s"), 0);
    std::strcpy(entry_of(root)->name, "Renamed");
    EXPECT_EQ(format(80, 10, "P", "%s"), 0);
    EXPECT_STREQ(text, "Bright Piano");
    EXPECT_EQ(format(80, 11, "P", "%s"), 0);
    EXPECT_STREQ(text, "** n/a ** ");
    EXPECT_EQ(format(80, 10, "P", "%s"), 0);
    EXPECT_STREQ(text, "Renamed");
}

// The order is fixed: a string first, then a number. When the first conversion is numeric it is
// refused, and the rest of the format is shown as written with it.
TEST_F(ReferenceTest, FormatTakesAStringThenANumber) {
    add(80, 10, "Bass");
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {{"%s %d", "Bass 10"}, {"%d %s", "%d %s"}, {"%s%s", "Bass%s"}, {"#%3d", "#%3d"}};
    for (const Case& c : cases) {
        EXPECT_EQ(format(80, 10, "", c.format), 0);
        EXPECT_STREQ(text, c.text) << c.format;
    }
}

// ---- psub_02_00 against the simulated instrument ----

class InstrumentReferenceTest : public DeviceTest {
  protected:
    char label[field_text_size] = {};
    char text[field_text_size] = {};
    int16_t ref_type = 0, ref_id = 0;

    // The base class must run first, since it prepares the instrument whose store is then filled
    // with the default bank that these tests look names up in.
    void SetUp() override {
        DeviceTest::SetUp();
        sim::store_default_bank(inst.store, 0);
        params_reset();
        window_reset();
        codec_reset();
        front_panel_reset();
        list_context_reset(&list_ctx);
        list_ctx.slot = 1;
        win_on(1, 1, 1, 80, 25, 7, 0);
    }
    void TearDown() override {
        window_reset();
        DeviceTest::TearDown();
    }
    int16_t format(int type, int16_t value, const char* lab, const char* fmt) {
        field_desc fd = reference_field(type, 0, 0);
        std::strcpy(label, lab);
        return run_code([&] {
            return psub_02_00(&fd, label, text, fmt, value, 2, 0, nullptr, "", nullptr, param_table,
                              &ref_type, &ref_id, &list_ctx, nullptr);
        });
    }
    // The presses that reached the instrument once the wire has carried them.
    std::vector<int> buttons() {
        // Simulated time has to pass before the messages are counted, or presses still on the wire
        // would be missed.
        advance_us(20000);
        std::vector<int> codes;
        for (const auto* m : received(sim::MsgKind::button))
            codes.push_back(m->bytes[5]);
        return codes;
    }
};

// After the lookup two buttons are sent, code 25 for N and then 24 for Y, in that order.
TEST_F(InstrumentReferenceTest, NamesTheObjectFromTheDirectoryThenPressesNAndY) {
    EXPECT_EQ(format(80, 10, "Prog", "%s[%03d]"), 0);
    EXPECT_STREQ(text, "Bright Piano[010]");
    EXPECT_STREQ(label, "Prog  ");
    EXPECT_EQ(ref_type, 80);
    EXPECT_EQ(ref_id, 10);
    EXPECT_EQ(buttons(), (std::vector<int>{25, 24}));
}

TEST_F(InstrumentReferenceTest, MasterTableIsMT) {
    EXPECT_EQ(format(66, 16, "Table", "%s"), 0);
    EXPECT_STREQ(text, "MT");
    EXPECT_EQ(ref_type, 66);
    EXPECT_EQ(ref_id, 16);
}

// The results are still 0, as absent objects are not errors. With "Prog" the name may take 22 - 4
// - 5 = 13 characters, which is exactly "No Sound File" without its bell. With "P" there is room
// for 16, so the bell stays.
TEST_F(InstrumentReferenceTest, AbsentObjectsShowTheDefaultNames) {
    struct Case {
        int type;
        int16_t value;
        const char* label_in;
        const char* text;
        const char* label;
    } cases[] = {
        // The bell takes no column: the line is one character longer.
        {80, 99, "Prog", "No Object\a[099]", "Prog     "},
        {70, 4, "P", "No Sound File\a", "P         "},
        // Cut to fit beside a longer label, the name loses its bell.
        {70, 4, "Prog", "No Sound File", "Prog      "},
        {71, 0, "Prog", "OFF", "Prog                "},
    };
    for (const Case& c : cases) {
        // Two of the cases ask for the same object under different labels. Without this reset the
        // second could be answered from the cache, with the name as it was cut for the first.
        codec_reset();
        EXPECT_EQ(format(c.type, c.value, c.label_in, c.type == 80 ? "%s[%03d]" : "%s"), 0);
        EXPECT_STREQ(text, c.text) << c.type;
        EXPECT_STREQ(label, c.label) << c.type;
        EXPECT_EQ(ref_type, c.type);
        EXPECT_EQ(ref_id, c.value);
    }
}

TEST_F(InstrumentReferenceTest, SameReferenceTwiceAsksOnceButPressesTwice) {
    EXPECT_EQ(format(80, 11, "P", "%s"), 0);
    // An unchanged packet count after the second call shows that the name came from the cache. The
    // button presses are not cached and are sent again.
    size_t packets = received(sim::MsgKind::packet).size();
    EXPECT_EQ(format(80, 11, "P", "%s"), 0);
    EXPECT_STREQ(text, "Warm Pad");
    EXPECT_EQ(received(sim::MsgKind::packet).size(), packets);
    EXPECT_EQ(buttons(), (std::vector<int>{25, 24, 25, 24}));
    // The presses are more than 4 ticks apart.
    auto presses = received(sim::MsgKind::button);
    // A PC timer tick lasts about 54925 microseconds, so the gap must exceed 219700.
    for (size_t i = 1; i < presses.size(); i++)
        EXPECT_GT(presses[i]->us - presses[i - 1]->us, 4 * 54925u);
}

TEST_F(InstrumentReferenceTest, FailedRequestKeepsTheCacheAndPressesNothing) {
    AnsweringPeer silent;
    // Replaces the instrument with a peer that is given no answers, so the directory request
    // fails.
    start("peer", &silent);
    // The cache is filled by hand with a different id, so the call for 12 cannot be answered from
    // it and has to ask. A failed request must leave this entry as it is.
    ref_name_cache.type = 80;
    ref_name_cache.id = 5;
    std::strcpy(ref_name_cache.name, "Earlier");
    // Key presses have to be queued before the call, ready for the code to read while it runs.
    hpc.keys("  ");
    EXPECT_EQ(format(80, 12, "Prog", "%s"), -1);
    EXPECT_STREQ(label, "Abort/Error?\a");
    EXPECT_STREQ(text, " 12");
    EXPECT_EQ(ref_name_cache.type, 80);
    EXPECT_EQ(ref_name_cache.id, 5);
    EXPECT_STREQ(ref_name_cache.name, "Earlier");
    for (const Bytes& m : silent.heard)
        EXPECT_FALSE(m.size() == 7 && m[3] == 0x64) << "a button was pressed";
}

// ---- captions and display ----

class CaptionTest : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;
    // The tests look at fixed screen positions, so they need the full 80 by 25 window and a blank
    // screen to start from.
    void SetUp() override {
        params_reset();
        window_reset();
        list_context_reset(&list_ctx);
        pc::con_window(1, 1, 80, 25);
        pc::con_clrscr();
    }
};

// Rows and columns on the screen count from 1 but substr counts from 0, so index 9 is column 10.
TEST_F(CaptionTest, ZoneCaptions) {
    ptsub01();
    EXPECT_EQ(hpc.row(8).substr(9, 9), "Left Zone");
    EXPECT_EQ(hpc.row(8).substr(35, 11), "Middle Zone");
    EXPECT_EQ(hpc.row(8).substr(61, 10), "Right Zone");
}

TEST_F(CaptionTest, BankAndBinCaptions) {
    ptsub02();
    EXPECT_EQ(hpc.row(4).substr(9, 6), "Bank A");
    EXPECT_EQ(hpc.row(4).substr(34, 6), "Bank B");
    EXPECT_EQ(hpc.row(4).substr(59, 6), "Bank C");
    // The word is written downward, one letter per row from 3 to 5, at the left of each of the
    // three banks.
    for (int col : {1, 27, 53}) {
        EXPECT_EQ(hpc.ch(col, 3), 'B') << col;
        EXPECT_EQ(hpc.ch(col, 4), 'i') << col;
        EXPECT_EQ(hpc.ch(col, 5), 'n') << col;
    }
}

// Nine offsets give six words of seven columns, so three of them print nothing. The output fits 24
// and 28 as Left, 8 and 12 as Center, and 16 and 20 as Right, with 0, 13 and 23 silent.
TEST_F(CaptionTest, ZoneWordsByByteOffset) {
    pc::DosFile* f = pc::dos_fopen("ZONES.TXT", "w");
    ASSERT_NE(f, nullptr);
    list_ctx.print_file = f;
    for (int offset : {24, 8, 16, 0, 28, 13, 20, 12, 23}) {
        Field fl;
        fl.offset = offset;
        field_desc fd = make_field(fl);
        ptsub03(&fd, &list_ctx);
    }
    // The file is closed before it is read back, so that text still buffered reaches it.
    pc::dos_fclose(f);
    EXPECT_EQ(hpc.read_file("ZONES.TXT"), " Left   Center Right  Left   Right  Center");
}

// Highlighting replaces the low four bits of the current attribute with the selected colour and
// keeps the background: 0x1E with colour 12 becomes 0x1C. Afterwards both the attribute and the
// cursor must be as they were, since the caller goes on writing from there.
TEST_F(CaptionTest, HighlightedTextInTheSelectedColourCursorStays) {
    param_table[par_list_back].value = 1;
    param_table[par_list_text].value = 14;
    param_table[par_list_select].value = 12;
    pc::con_textattr(0x1E);
    pc::con_gotoxy(5, 6);
    list_ctx.highlight = 1;
    disp_sub(3, &list_ctx, "abc", param_table);
    EXPECT_EQ(pc::con_wherex(), 5);
    EXPECT_EQ(pc::con_wherey(), 6);
    EXPECT_EQ(hpc.row(6).substr(4, 3), "abc");
    EXPECT_EQ(hpc.attr(5, 6), 0x1C);
    EXPECT_EQ(pc::con_attr(), 0x1E);
    // Not highlighted, or the whole object: the current colour.
    pc::con_textattr(0x17);
    // The highlight is still on here. The first argument of 0 is what keeps the current colour,
    // and because the cursor did not move, this text overwrites the previous one.
    disp_sub(0, &list_ctx, "def", param_table);
    EXPECT_EQ(hpc.attr(5, 6), 0x17);
    list_ctx.highlight = 0;
    // Moves to a fresh row, so the attribute checked there comes from this call and not from the
    // earlier text.
    pc::con_gotoxy(1, 7);
    disp_sub(3, &list_ctx, "ghi", param_table);
    EXPECT_EQ(hpc.attr(1, 7), 0x17);
}

} // namespace
