// The object lister over the shipped definition set 05 and the simulated
// bank: the screen form and its end, the print form with its headers,
// 16-channel rows and byte lists with and without program names, what is not
// supported, All Objects nesting and where it stops, the failures that end a
// listing, storing in field mode, and objects whose image is shorter than
// their fields.
#include "editor/list_fixture.h"

#include <algorithm>

#include "pc/headless.h"
#include "pc/keyboard.h"
#include "shell/slots.h"

using namespace listtest;

namespace {

// A program list of type 94 (or the MIDI program list, type 71): the last
// index at 6, the entries from 26 on, the name at 10.
Bytes program_list(int type, int id, int last, const std::vector<uint8_t>& entries) {
    Bytes d(size_t(26 + last + 1), 0);
    d[0] = uint8_t(type);
    d[1] = uint8_t(id);
    d[2] = uint8_t(d.size() >> 8);
    d[3] = uint8_t(d.size());
    d[6] = uint8_t(last >> 8);
    d[7] = uint8_t(last);
    d[9] = 18; // the entries start 8 bytes past this word's value
    std::memcpy(d.data() + 10, "Test List", 9);
    for (size_t i = 0; i < entries.size() && 26 + i < d.size(); i++)
        d[26 + i] = entries[i];
    return d;
}

class ListerTest : public ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        load_set(5);
    }
    // The first type row of a type letter and variant.
    type_desc* type_row_of(int type, int variant = 0) {
        for (int i = 1; i <= td_count(ohsidx); i++)
            if (td_type(&ohsidx[i]) == type && td_variant(&ohsidx[i]) == variant) return &ohsidx[i];
        return nullptr;
    }
    // Field n (from 1) of a type's row.
    field_desc* field_of(int type, int variant, int n) {
        type_desc* t = type_row_of(type, variant);
        return t ? &OHS[td_first_row(t) + n - 1] : nullptr;
    }
    // The printed lines, without the date of a top object's header.
    std::vector<std::string> printed_lines() {
        std::vector<std::string> v;
        std::string s = printed();
        for (size_t at = 0; at < s.size();) {
            size_t nl = s.find('\n', at);
            if (nl == std::string::npos) nl = s.size();
            std::string line = s.substr(at, nl - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            v.push_back(line);
            at = nl + 1;
        }
        return v;
    }
    static bool has_line(const std::vector<std::string>& v, const std::string& line) {
        for (const std::string& l : v)
            if (l == line) return true;
        return false;
    }
};

// ---- the screen form

struct NumberingCase {
    int type, id;
    const char* first; // the first two cells' numbers
};

TEST_F(ListerTest, ByteListEntriesAreNumberedByTypeAndId) {
    const NumberingCase cases[] = {
        {94, 1, "000- 001-"},
        {94, 3, "200- 201-"},
        {71, 1, "001- 002-"},
    };
    for (const NumberingCase& c : cases) {
        memory = nullptr;
        add_memory(program_list(c.type, c.id, 20, {7, 8}), "Test List");
        clear_frames();
        hpc.keys(" ");
        EXPECT_EQ(list(memory_data(0)), 0) << c.type;
        EXPECT_TRUE(shown(c.first)) << c.type << "/" << c.id;
        EXPECT_TRUE(shown("008  000  000")) << "the values one row below";
        EXPECT_EQ(level, 1) << "the object window is closed again";
    }
}

TEST_F(ListerTest, AScreenListingWaitsForAKeyAndEscEndsIt) {
    add_memory(program_list(94, 2, 3, {10, 11}), "Test List");
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_EQ(hpc.keys_left(), 0);
    EXPECT_TRUE(shown("Prog List = Test List[002] "));
    EXPECT_EQ(level, 1);
    hpc.keys("\x1b");
    EXPECT_EQ(list(memory_data(0)), list_abort);
    EXPECT_EQ(level, 1) << "closed on Esc too";
    EXPECT_FALSE(hpc.screen_has("Prog List")) << "the screen under the window is back";
}

// ---- the print form

TEST_F(ListerTest, PrintFormOfATopObjectWithItsHeaderAndIndent) {
    add_memory(bank(80, 12), "Bass");
    print_into();
    list_ctx.all_objects = 0;
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_EQ(list_ctx.print_indent, -2) << "raised by 4, lowered by 4";
    std::vector<std::string> v = printed_lines();
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], "");
    EXPECT_EQ(v[1], "");
    // The local date and time as the standard library writes them.
    EXPECT_EQ(v[2].substr(0, 30), "###### Program = Bass[012]    ") << v[2];
    EXPECT_EQ(v[2].size(), std::string("###### Program = Bass[012]    ").size() + 24 + 8);
    EXPECT_EQ(v[2].substr(v[2].size() - 8), "  ######");
    EXPECT_EQ(v[3].substr(0, 20), "  0001 Volume       ");
    EXPECT_EQ(std::count_if(v.begin(), v.end(),
                            [](const std::string& l) { return l.rfind("  00", 0) == 0; }),
              12);
    EXPECT_EQ(v[10].substr(0, 16), "  0008 Priority ");
    EXPECT_FALSE(has_line(v, "    ###### Layer = Main[001]    ")) << "top object only";
    EXPECT_EQ(level, 1);
}

TEST_F(ListerTest, SixteenChannelRowsPrintUnderOneChannelLine) {
    Bytes mt = bank(66, 16);
    // Channel 1's entry number out of range shows as five characters.
    mt[160] = 0xFC;
    mt[161] = 0x18;
    add_memory(mt, "Master Table");
    // A label of 14 characters on the first row.
    field_desc* program = field_of(66, 7, 1);
    ASSERT_NE(program, nullptr);
    const char* long_label = "MIDI Prog List";
    const char* at = static_cast<const char*>(memmem(STN, struct_tables.stn_bytes, long_label, 15));
    ASSERT_NE(at, nullptr);
    set_row_word(program->b, 10, uint16_t(at - STN));
    common('w', 2, 1); // the Master Table's channel view
    print_into();
    EXPECT_EQ(list(memory_data(0)), 0);
    common('w', 2, 0);
    std::vector<std::string> v = printed_lines();
    EXPECT_EQ(std::count(v.begin(), v.end(),
                         "  Channel       01  02  03  04  05  06  07  08  09  10  11  12  13  14  "
                         "15  16"),
              1);
    EXPECT_TRUE(has_line(v, "  MIDI Prog List    1   2  10   1   1   1   1   1   1   1   1   1   1"
                            "   1   1   1"));
    EXPECT_TRUE(has_line(v, "  Volume         64  71  78  85  92  99 106 113 120 127   6  13  20  "
                            "27  34  41"));
    EXPECT_TRUE(has_line(v, "  Receive       Off  On Off  On Off  On Off  On Off  On Off  On Off  "
                            "On Off  On"));
    EXPECT_TRUE(has_line(v, "  Entry        -1000   1 100   0   0   0   0   0   0   0   0   0   0"
                            "   0   0   0"));
    EXPECT_TRUE(shown("CHANNEL-->    01  02  03"));
}

struct NamesCase {
    int last;
    int rows;         // lines of the two-column table
    int first_right;  // the entry beside entry 1
    int right_column; // entries in the right column
};

TEST_F(ListerTest, ProgramNamesPrintInTwoColumns) {
    const NamesCase cases[] = {{9, 5, 6, 5}, {10, 6, 7, 5}, {0, 1, 0, 0}};
    for (const NamesCase& c : cases) {
        memory = nullptr;
        add_memory(program_list(71, 1, c.last, {}), "Test List");
        print_into();
        frame_record().answers.clear();
        answer(" Print Program Names [N/Y] ? ", 'y');
        EXPECT_EQ(list(memory_data(0)), 0) << c.last;
        EXPECT_EQ(list_ctx.program_names, 1);
        EXPECT_TRUE(shown(" Print Program Names [N/Y] ? "));
        std::vector<std::string> v = printed_lines();
        auto head = std::find(v.begin(), v.end(),
                              "  PL#  NAME[ID#]" + std::string(26, ' ') + "PL#  NAME[ID#]");
        ASSERT_NE(head, v.end()) << c.last;
        std::string first = "  001  ***  n/a *** [000]";
        if (c.right_column > 0) {
            char right[40];
            std::snprintf(right, sizeof right, "%03d  ***  n/a *** [000]", c.first_right);
            first += std::string(35 - 18, ' ') + right;
        }
        EXPECT_EQ(head[1], first) << c.last;
        int rows = 0, rights = 0;
        for (auto l = head + 1; l != v.end() && !l->empty(); ++l, ++rows)
            if (l->size() > 45) rights++;
        EXPECT_EQ(rows, c.rows) << c.last;
        EXPECT_EQ(rights, c.right_column) << c.last;
    }
}

TEST_F(ListerTest, ProgramNamesComeFromTheInstrument) {
    add_memory(program_list(94, 2, 3, {10, 0, 99, 5}), "Test List");
    print_into();
    answer(" Print Program Names [N/Y] ? ", 'Y');
    EXPECT_EQ(list(memory_data(0), 0, 0), 0);
    std::vector<std::string> v = printed_lines();
    std::string pad17(35 - 17, ' '), pad15(35 - 15, ' ');
    EXPECT_TRUE(has_line(v, "  100  Bright Piano[010]" + pad17 + "102  No Program[099]"))
        << printed();
    EXPECT_TRUE(has_line(v, "  101  Non Assigned[000]" + pad17 + "103  My Choir[005]"));
    (void)pad15;
}

TEST_F(ListerTest, EscStopsTheProgramNamesAndOtherKeysDoNot) {
    add_memory(program_list(71, 1, 9, {}), "Test List");
    print_into();
    answer(" Print Program Names [N/Y] ? ", 'y');
    answer(" Print Program Names [N/Y] ? ", ';', 1);
    answer(" Print Program Names [N/Y] ? ", 27, 2);
    EXPECT_EQ(list(memory_data(0)), list_abort);
    EXPECT_EQ(level, 1);
    std::string s = printed();
    EXPECT_EQ(count_of(s, "***  n/a ***"), 1u) << s;
    EXPECT_EQ(s.substr(s.size() - 26), "\n  001  ***  n/a *** [000]");
}

TEST_F(ListerTest, EntriesWithoutNamesPrintInGroupsOfSixteen) {
    std::vector<uint8_t> e(20);
    for (size_t i = 0; i < e.size(); i++)
        e[i] = uint8_t(i + 1);
    add_memory(program_list(71, 1, 19, e), "Test List");
    print_into();
    answer(" Print Program Names [N/Y] ? ", 'n');
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_EQ(list_ctx.program_names, 0);
    std::vector<std::string> v = printed_lines();
    // Each value stands under its number, a blank apart, as on the screen.
    std::string numbers = "  ", values = "  ";
    for (int i = 1; i <= 16; i++) {
        char b[8];
        std::snprintf(b, sizeof b, "%03d-", i);
        numbers += b;
        std::snprintf(b, sizeof b, i < 16 ? "%03d " : "%03d", i);
        values += b;
    }
    EXPECT_TRUE(has_line(v, numbers)) << printed();
    EXPECT_TRUE(has_line(v, values)) << printed();
    EXPECT_TRUE(has_line(v, "  017-018-019-020-"));
    EXPECT_TRUE(has_line(v, "  017 018 019 020"));
}

// A formatter's bell sounds on the speaker; the print form holds none.
TEST_F(ListerTest, BellsOfThePrintFormGoToTheSpeaker) {
    Bytes p = bank(80, 12);
    const field_desc* volume = field_of(80, 0, 1);
    ASSERT_NE(volume, nullptr);
    p[size_t(fd_offset(volume))] = 200; // beyond its maximum
    add_memory(p, "Bass");
    print_into();
    int bells = hpc.bells();
    EXPECT_EQ(list(memory_data(0)), 0);
    std::string s = printed();
    ASSERT_NE(s.find("Out of Range"), std::string::npos) << s;
    EXPECT_EQ(s.find('\a'), std::string::npos) << s;
    EXPECT_GT(hpc.bells(), bells);
}

// ---- what is not supported

TEST_F(ListerTest, ATypeNotInTheTablesIsSkippedWithItsMessage) {
    Bytes odd = {90, 1, 0, 8, 0, 0, 0, 0};
    add_memory(odd, "Odd");
    print_into();
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), list_not_supported);
    EXPECT_TRUE(shown("Object 90  ID 1 not supported!"));
    EXPECT_TRUE(shown("Press Any Key"));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(list_ctx.print_indent, -2) << "later objects keep their margin";
    EXPECT_EQ(printed(), "\n\n###### Object Not supported  ######\n");
}

// ---- All Objects

TEST_F(ListerTest, WithoutAnInstrumentOnlyTheChannelViewIsNested) {
    add_memory(bank(66, 16), "Master Table");
    print_into();
    list_ctx.all_objects = 1;
    EXPECT_EQ(list(memory_data(0)), 0);
    std::string s = printed();
    EXPECT_EQ(count_of(s, "######"), 3u) << s; // the top header and the channel view's
    EXPECT_NE(s.find("\n    ###### MT Channels = # [016]    \n"), std::string::npos);
    EXPECT_NE(s.find("\n      Channel       01"), std::string::npos) << "indented twice";
    EXPECT_EQ(common('r', 2, 0), 0);
    EXPECT_EQ(lister.hold_count, 0);
}

TEST_F(ListerTest, ReferencedObjectsAreReadFromTheInstrumentAndNested) {
    add_memory(bank(80, 10), "Bright Piano");
    Bytes mt = bank(66, 16);
    add_memory(mt, "Master Table");
    print_into();
    list_ctx.all_objects = 1;
    hpc.keys("          ");
    EXPECT_EQ(list(memory_data(1), 0, 0), 0);
    std::string s = printed();
    EXPECT_NE(s.find("\n    ###### MIDI Prog List = MIDI Prog Map[001]    \n"), std::string::npos)
        << s;
    EXPECT_EQ(lister.hold_count, 0);
    // Programs nest their records; references to types 68 and 69 are not read.
    print_into();
    EXPECT_EQ(list(memory_data(0), 0, 0), 0);
    s = printed();
    EXPECT_NE(s.find("    ###### Layer = Attack[001]    "), std::string::npos);
    EXPECT_EQ(s.find("LFO Shape ="), std::string::npos);
    EXPECT_EQ(s.find("Sound Block ="), std::string::npos);
    EXPECT_EQ(level, 1);
}

TEST_F(ListerTest, AReferencedTypeNotInTheTablesLeavesTheOuterListingGoing) {
    type_desc* midi_list = type_row_of(71);
    ASSERT_NE(midi_list, nullptr);
    midi_list->b[0] = 0;
    add_memory(bank(66, 16), "Master Table");
    print_into();
    list_ctx.all_objects = 1;
    hpc.keys("          ");
    EXPECT_EQ(list(memory_data(0), 0, 0), 0);
    EXPECT_TRUE(shown("Object 71  ID 1 not supported!"));
    std::string s = printed();
    EXPECT_NE(s.find("###### Object Not supported  ######"), std::string::npos);
    EXPECT_NE(s.find("  0038 Channels"), std::string::npos) << "fields after it still print";
}

TEST_F(ListerTest, AnEmbeddedRecordNotInTheTablesEndsTheListing) {
    type_desc* asr = type_row_of(82, 1);
    ASSERT_NE(asr, nullptr);
    asr->b[0] = 0;
    add_memory(bank(80, 12), "Bass");
    list_ctx.all_objects = 1;
    hpc.keys("    ");
    EXPECT_EQ(list(memory_data(0)), 766);
    EXPECT_TRUE(shown("Object 82  ID 1 not supported!"));
    EXPECT_TRUE(shown(" Err 766 Any Key"));
    EXPECT_EQ(level, 1);
}

TEST_F(ListerTest, AReferenceCycleEndsWhereTheWindowLevelsEnd) {
    // The setup's song reference made a reference to the setup itself, its
    // last field.
    field_desc* song = field_of(92, 0, 4);
    ASSERT_NE(song, nullptr);
    song->b[14] = 92;
    type_row_of(92)->b[3] = 4;
    sim::StoredObject* setup = sim::store_find(inst.store, 92, 1, sim::ram_zone);
    ASSERT_NE(setup, nullptr);
    setup->data[30] = 1;
    add_memory(setup->data, "Split Setup");
    print_into();
    list_ctx.all_objects = 1;
    for (int n = 2; n < win_levels; n++)
        answer("Holdbuffill-unload = " + std::to_string(n), ' ');
    EXPECT_EQ(list(memory_data(0), 0, 0), 0);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(lister.hold_count, 0);
    EXPECT_TRUE(shown("Holdbuffill-unload = 2"));
    size_t nested = count_of(printed(), "###### Perf Setup = Split Setup[001]");
    EXPECT_GE(nested, 3u);
    EXPECT_LE(nested, size_t(win_levels));
}

// ---- failures

TEST_F(ListerTest, AByteListEntryOutOfRange) {
    field_desc* entries = field_of(94, 0, 2);
    ASSERT_NE(entries, nullptr);
    fd_set_kind_extra(entries, 100); // the maximum
    add_memory(program_list(94, 2, 3, {10, 120}), "Test List");
    // On the screen the listing stops at once and leaves its window.
    EXPECT_EQ(list(memory_data(0)), list_out_of_range);
    EXPECT_TRUE(shown("BAD!"));
    EXPECT_EQ(level, 2);
    run_code([&] { return win_off(--level); });
    // Printing, the print form reports it.
    clear_frames();
    print_into();
    answer(" Print Program Names [N/Y] ? ", 'n');
    answer(" Err -289 Any Key", ' ');
    EXPECT_EQ(list(memory_data(0)), list_print_range);
    EXPECT_TRUE(shown(" Err -289 Any Key"));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(list_ctx.print_indent, -2);
}

TEST_F(ListerTest, ALastFieldThatDrawsNothing) {
    field_desc* last = field_of(94, 0, 2);
    ASSERT_NE(last, nullptr);
    last->b[6] = uint8_t((last->b[6] & 0xF0) | 6); // a layout class without a handler
    add_memory(program_list(94, 2, 3, {}), "Test List");
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), list_nothing_drawn);
    EXPECT_TRUE(shown("list_obj error - did not find object entry"));
    EXPECT_TRUE(shown("(didone=0)"));
}

TEST_F(ListerTest, EscWhilePrintingEndsTheListingAndOtherKeysDoNot) {
    add_memory(bank(80, 12), "Bass");
    print_into();
    pc::script_key_at(pc::now_us(), ';');
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_NE(printed().find("0008 Priority"), std::string::npos);
    print_into();
    pc::script_key_at(pc::now_us(), 27);
    EXPECT_EQ(list(memory_data(0)), list_abort);
    EXPECT_EQ(level, 1);
    EXPECT_FALSE(shown(" Err -27"));
    EXPECT_EQ(printed().find("0001 Volume"), std::string::npos);
}

// ---- field mode

// The object listed whole for an edit, its window left open.
class FieldModeTest : public ListerTest {
  protected:
    void open_edit(uint8_t* data) {
        list_ctx.edit_mode = 1;
        list_ctx.value = no_value;
        ASSERT_EQ(list(data), 0);
        ASSERT_EQ(level, 2);
    }
    int16_t store(uint8_t* data, int16_t h, int16_t value) {
        list_ctx.value = value;
        list_ctx.highlight = 1;
        list_ctx.field_shown = 1;
        return list(data, h);
    }
};

TEST_F(FieldModeTest, StoresByLayout) {
    add_memory(bank(66, 16), "Master Table");
    uint8_t* mt = memory_data(0);
    open_edit(mt);
    EXPECT_EQ(store(mt, 2, 50), 0);
    EXPECT_EQ(mt[8], 50);
    EXPECT_EQ(list_ctx.value, 50);
    EXPECT_EQ(list_ctx.byte_offset, 8);
    EXPECT_EQ(list_ctx.length, 1);
    // A reference to the Master Table takes no value.
    uint8_t before = mt[1];
    EXPECT_EQ(store(mt, 16, 3), 0);
    EXPECT_EQ(mt[1], before);
    EXPECT_TRUE(shown("Not Allowed"));
    list_ctx.edit_mode = 0; // the last drawing closes the window
    list_ctx.value = no_value;
    EXPECT_EQ(list(mt, 1), 0);
    EXPECT_EQ(level, 1);

    // One channel of a 16-channel row.
    common('w', 2, 1);
    open_edit(mt);
    list_ctx.channel = 3;
    EXPECT_EQ(store(mt, 2, 99), 0);
    EXPECT_EQ(mt[48 + 3], 99);
    EXPECT_EQ(list_ctx.extra_offset, 3);
    common('w', 2, 0);
}

TEST_F(FieldModeTest, StoresAByteListEntry) {
    add_memory(program_list(94, 2, 20, {10, 11}), "Test List");
    uint8_t* d = memory_data(0);
    open_edit(d);
    EXPECT_EQ(list_ctx.last_entry, 20);
    list_ctx.entry = 5;
    EXPECT_EQ(store(d, 2, 42), 0);
    EXPECT_EQ(d[26 + 5], 42);
    EXPECT_EQ(list_ctx.byte_offset, 31);
    list_ctx.entry = 21; // past the last entry: passed over
    list_ctx.field_shown = 1;
    EXPECT_EQ(store(d, 2, 1), 0);
    EXPECT_EQ(list_ctx.field_shown, 0);
}

TEST_F(FieldModeTest, ATwoBitZoneModeSpreadsOverTwoBytes) {
    Bytes setup = bank(92, 1);
    setup[27] = 0xF0;
    setup[28] = 0xF0;
    add_memory(setup, "Split Setup");
    uint8_t* d = memory_data(0);
    open_edit(d);
    EXPECT_EQ(store(d, 10, 3), 0);
    EXPECT_EQ(d[27], 0xF1);
    EXPECT_EQ(d[28], 0xF1);
    EXPECT_EQ(list_ctx.length, 2);
    EXPECT_EQ(list_ctx.value, 3);
    EXPECT_EQ(store(d, 10, 2), 0);
    EXPECT_EQ(d[27], 0xF0);
    EXPECT_EQ(d[28], 0xF1);
}

// ---- images shorter than their fields

TEST_F(ListerTest, FieldsPastTheObjectsEndAreNotRead) {
    // A Master Table of 20 bytes, as a damaged file could bring it.
    Bytes mt = bank(66, 16);
    mt.resize(20);
    mt[2] = 0;
    mt[3] = 20;
    add_memory(mt, "Short");
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_TRUE(shown("0011 RxPMap"));
    EXPECT_FALSE(shown("0007 Engine Ver"));
    // A list whose last index says more than it holds shows what it holds.
    Bytes pl = program_list(94, 2, 9, {1, 2, 3});
    pl[7] = 99;
    memory = nullptr;
    add_memory(pl, "Short List");
    clear_frames();
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), 0);
    EXPECT_TRUE(shown("109-"));
    EXPECT_FALSE(shown("110-"));
}

// A program's records but the ENV record carry no length word: bytes 2-3 of
// an EFX record are two of its parameters, and one listed by itself ends at
// its 16 bytes whatever they say.
TEST_F(ListerTest, ARecordListedByItselfEndsAtItsOwnSize) {
    Bytes efx(16, 20);
    efx[0] = 85;
    efx[1] = 2;
    efx[2] = 0;
    efx[3] = 7;
    answer("(didone=0)", ' ');
    print_into();
    EXPECT_EQ(list(efx.data()), 0);
    std::string out = printed();
    EXPECT_NE(out.find("0006 "), std::string::npos) << out;
    EXPECT_FALSE(shown("did not find object entry"));
}

TEST_F(ListerTest, TheFrontEndsImageBoundsTheTopObject) {
    // The length word says 192; the memory block holds 30 bytes.
    Bytes mt = bank(66, 16);
    mt.resize(30);
    add_memory(mt, "Short");
    list_top_image(memory_data(0), 30);
    hpc.keys(" ");
    EXPECT_EQ(list(memory_data(0)), 0);
    list_top_image(nullptr, 0);
    EXPECT_TRUE(shown("0008 Engine Rev"));
    EXPECT_FALSE(shown("0009 Setup Ver")) << "its byte is past the image";
}

// An image whose record holds fewer bytes than its length word says, as a
// cut file brings it: the held bytes lie in a larger block whose rest is a
// fence, and every field of every layout, listed whole and stored into at
// every channel and entry, leaves the fence as it was.
class HeldBytesTest : public FieldModeTest {
  protected:
    static constexpr uint8_t fence = 0xA5;
    // The block: the image's first `held` bytes, its length word kept, the
    // fence behind them.
    Bytes block(const Bytes& image, size_t held) {
        Bytes b(image.size() + 64, fence);
        std::memcpy(b.data(), image.data(), held);
        return b;
    }
    // The image printed whole, then every field stored into at channels and
    // entries 0 to 15, the edit's window closed again.
    void print_and_store(uint8_t* target) {
        frame_record().answers.clear();
        answer("Print Program Names", 'n');
        print_into();
        list_ctx.edit_mode = 0;
        list_ctx.value = no_value;
        list(target);
        printed();
        list_ctx.print_depth = 0;
        open_edit(target);
        int16_t fields = list_ctx.field_count;
        for (int16_t h = 1; h <= fields; h++)
            for (int16_t k = 0; k < 16; k++)
                for (int16_t v : {int16_t(5), int16_t(66)}) {
                    list_ctx.channel = k;
                    list_ctx.entry = k;
                    store(target, h, v);
                }
        run_code([] {
            win_off(1);
            return 0;
        });
        level = 1;
    }
};

// The offset of the first ENV record of a program image.
size_t first_env(const Bytes& p) {
    for (size_t at = 0; at + 4 <= p.size();) {
        uint8_t letter = p[at];
        if (letter == 'T') return at;
        auto named = [&](size_t name_at) {
            size_t len = strnlen(reinterpret_cast<const char*>(p.data() + at + name_at), 32);
            return name_at + len + 1 + ((len + 1) & 1);
        };
        size_t n = letter == 'P' ? named(16) : letter == 'Q' ? named(32) : letter == 'U' ? 16 : 8;
        at += n;
    }
    return 0;
}

TEST_F(HeldBytesTest, NoFieldReachesPastTheBytesHeld) {
    Bytes program = bank(80, 10);
    size_t env = first_env(program);
    ASSERT_GT(env, 0u);
    struct Case {
        const char* what;
        Bytes image;
        size_t held;
        size_t target; // the record edited, from the image's start
    } cases[] = {
        {"bins: a bin map of 90 bytes holding 40", bank(95, 1), 40, 0},
        {"pairs: an ENV record cut after its first pair", program, env + 8, env},
        {"16-channel arrays cut after channel 3", bank(66, 16), 52, 0},
        {"a byte list holding 4 of 21 entries", program_list(94, 2, 20, {10, 11}), 30, 0},
        {"a program cut in its name", program, 20, 0},
        {"sub-records: a program cut in its first layer", program, 60, 0},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.image.size(), c.held) << c.what;
        Bytes b = block(c.image, c.held);
        const Bytes before = b;
        list_top_image(b.data(), int32_t(c.held));
        print_and_store(b.data() + c.target);
        list_top_image(nullptr, 0);
        EXPECT_TRUE(std::equal(b.begin() + long(c.held), b.end(), before.begin() + long(c.held)))
            << c.what;
    }
}

TEST_F(HeldBytesTest, BinsPastTheBytesHeldShowNothing) {
    // Bank A's bins lie in the 40 bytes held; banks B and C do not.
    Bytes b = block(bank(95, 1), 40);
    list_top_image(b.data(), 40);
    print_into();
    list_ctx.edit_mode = 0;
    EXPECT_EQ(list(b.data()), 0);
    std::string s = printed();
    list_top_image(nullptr, 0);
    EXPECT_NE(s.find("B0 "), std::string::npos) << s;
    EXPECT_EQ(count_of(s, "B0 "), 1u) << "one bank of bins only\n" << s;
}

} // namespace
