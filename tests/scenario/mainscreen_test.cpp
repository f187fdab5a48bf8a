// The main screen's pieces on their own: the object-list line, the lists and
// their top index, the open file's name, the RAM bar and the MIDI status.
#include "scenario/scenario.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/chain.h"
#include "app/main.h"
#include "app/mainscreen.h"
#include "shell/params.h"

namespace {

using scenario::Scenario;

obj_dir entry(int16_t type, int16_t id, int32_t size, const char* name, uint8_t mark) {
    obj_dir e{};
    e.type = type;
    e.id = id;
    e.size = size;
    std::memcpy(e.name, name, std::min<size_t>(std::strlen(name), obj_name_size));
    e.mark = mark;
    return e;
}

// A list of entries in the dev_dir way: a link and a record apart.
struct TestList {
    std::vector<obj_dir> entries;
    std::vector<chain_link> links;
    chain_link* root() {
        links.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            links[i].data = &entries[i];
            links[i].next = i + 1 < entries.size() ? &links[i + 1] : nullptr;
            links[i].previous = i ? &links[i - 1] : nullptr;
        }
        return entries.empty() ? nullptr : &links[0];
    }
};

class MainScreenPieces : public Scenario {
  protected:
    std::string line_of(const obj_dir& e, int16_t text = 0, int16_t selected = 15) {
        run_body([&] {
            pc::con_window(1, 5, 30, 25);
            obj_line(&e, text, selected);
        });
        return pc.row(5).substr(0, 30);
    }
};

TEST_F(MainScreenPieces, ObjLineKeepsWithinTwentyNineColumns) {
    struct Case {
        obj_dir e;
        int16_t text, selected;
        const char* line;
    };
    const Case cases[] = {
        {entry(80, 5, 345, "Grand Piano", '*'), 0, 15, "*Pr   5  345 Grand Piano"},
        {entry(66, 16, 230, "Master Table", '>'), 0, 15, ">MT  16  230 Master Table"},
        // Selected: '+' only when the selected colour is the text colour.
        {entry(94, 2, 60, "List", ' ' | 0x80), 0, 15, " PL   2   60 List"},
        {entry(94, 2, 60, "List", ' ' | 0x80), 7, 7, " PL+  2   60 List"},
        // A five-digit size with a full name drops the blank after the id.
        {entry(80, 200, 12345, "ABCDEFGHIJKLMNOP", '-'), 0, 15, "-Pr 20012345 ABCDEFGHIJKLMNOP"},
        {entry(80, 200, 12345, "ABCDEFGHIJKLMNO", '-'), 0, 15, "-Pr 200 12345 ABCDEFGHIJKLMNO"},
        // A garbled size is cut at the 29th column.
        {entry(70, 1, 1234567890, "ABCDEFGHIJKLMNOP", '#'), 0, 15, "#70   11234567890 ABCDEFGHIJK"},
    };
    for (const Case& c : cases) {
        restart();
        std::string got = line_of(c.e, c.text, c.selected);
        EXPECT_EQ(got.substr(0, std::strlen(c.line)), c.line);
        EXPECT_EQ(got.find_last_not_of(' ') < 29, true) << got;
    }
}

TEST_F(MainScreenPieces, ListsShowTwentyOneLinesFromTheirTop) {
    TestList list;
    for (int i = 1; i <= 30; ++i)
        list.entries.push_back(entry(80, int16_t(i), 100, "P", '*'));
    list.entries[3].mark = '>'; // not in RAM
    int16_t top = 1;
    int32_t used = 0;
    run_body([&] { used = draw_list(list.root(), device_list_left, &top); });
    EXPECT_EQ(pc.row(5).substr(0, 8), "*Pr   1 ");
    EXPECT_EQ(pc.row(25).substr(0, 8), "*Pr  21 ");
    EXPECT_EQ(used, 29 * 100); // every RAM entry, shown or not
    EXPECT_EQ(top, 1);

    // Fewer entries than the top: the last one alone on the first row.
    restart();
    list.entries.resize(5);
    top = 9;
    run_body([&] { draw_list(list.root(), memory_list_left, &top); });
    EXPECT_EQ(top, 5);
    EXPECT_EQ(pc.row(5).substr(50, 8), "*Pr   5 ");
    EXPECT_EQ(pc.row(6).substr(50, 30), std::string(30, ' '));
}

TEST_F(MainScreenPieces, OpenFileNameIsCentredOrCutAndLosesItsExtension) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"NO FILE OPEN.tav", "        NO FILE OPEN"},
        {"C:\\DATA\\SOUNDS.TAV", "       C:\\DATA\\SOUNDS"},
        {"C:\\A\\B\\C\\DEEPER\\FOLDERS\\BANK1.TAV", "C:\\A\\B\\C\\DEEPER\\FOLDERS\\BANK1"},
        {"C:\\X\\A\\B\\C\\DEEPER\\FOLDERS\\BANK1.TAV", "... B\\C\\DEEPER\\FOLDERS\\BANK1"},
        {"C:\\A\\B\\C\\DEEPER\\FOLDERS\\BANK.ONE\\BANK1.TAV", "... R\\FOLDERS\\BANK"},
    };
    for (const Case& c : cases) {
        restart();
        run_body([&] {
            pc::con_gotoxy(50, 3);
            pc::con_puts("##############################");
            show_file_name(c.name);
        });
        std::string row = pc.row(3);
        EXPECT_EQ(row.substr(49, std::strlen(c.shown)), c.shown) << c.name;
        EXPECT_EQ(row.substr(49 + std::strlen(c.shown)),
                  std::string(31 - std::strlen(c.shown), ' '))
            << "blanks to column 79, the last column untouched: " << c.name;
    }
}

TEST_F(MainScreenPieces, RamBarShowsFreeRamAndBlinksWhenNoneIsLeft) {
    struct Case {
        int32_t size, used;
        int shade;
        bool blink;
    };
    const Case cases[] = {
        {23500, 0, 18, false},         {23500, 22800, 1, true},
        {23500, 50000, 0, false},      {23500, 11750, 10, false}, // q = 9: cells 0 to 9
        {64000, 2000000000, 0, false},
    };
    for (const Case& c : cases) {
        restart();
        run_body([&] { show_ram_bar(c.size, c.used); });
        std::string bar = pc.row(15).substr(31, 18);
        int shade = 0;
        for (char ch : bar)
            shade += uint8_t(ch) == 0xB2;
        EXPECT_EQ(shade, c.shade) << c.used;
        EXPECT_EQ(bar.substr(shade), std::string(18 - shade, '-'));
        EXPECT_EQ((pc.attr(32, 15) & pc::attr_blink) != 0, c.blink && shade > 0);
    }
}

TEST_F(MainScreenPieces, MidiStatusNamesTheKindOrBlinksMidiOff) {
    const char* const names[] = {
        "  MPU401 MIDI ON  ", "  YAMAHA MIDI ON  ", " KEY ELEC MIDI ON ", " IBM M.F. MIDI ON ",
        " MPU401 UART  ON  ", " SBC 1.5- MIDI ON ", " SBC MIDI UART ON ", "  SBC MPU 401 ON  ",
        "                  ", "                  ",
    };
    for (int16_t kind = 0; kind < 10; ++kind) {
        restart();
        run_body([&] { show_midi_status(true, kind); });
        EXPECT_EQ(pc.row(20).substr(31, 18), names[kind]);
    }
    restart();
    run_body([&] { show_midi_status(false, 0); });
    EXPECT_EQ(pc.row(20).substr(31, 13), "     MIDI OFF");
    EXPECT_TRUE(pc.attr(40, 20) & pc::attr_blink);
}

TEST_F(MainScreenPieces, RamzoneFollowsMode) {
    EXPECT_EQ(ramzone_of(0), 0);
    EXPECT_EQ(ramzone_of(1), ram_marker);
    EXPECT_EQ(ramzone_of(2), all_zones_filter);
    EXPECT_EQ(ramzone_of(ram_marker), ram_marker);
    EXPECT_EQ(ramzone_of(7), 7);
}

} // namespace

// The RAM bar's row is fixed (row 15, under the display box of rows 11 to 14,
// which every pass clears), so its caption stands on the divider right below
// it and points up at it; nothing else stands between them.
TEST_F(MainScreenPieces, TheFreeRamCaptionPointsAtTheBarItHeads) {
    for (bool tavro : {true, false}) {
        restart();
        midi_off();
        pc.keys("Q");
        tavro ? run_tavro() : run_bristan();
        const scenario::Frame* main = first_frame_with("MIDI OFF");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->rows[14].substr(31, 18), std::string(18, '-')) << main->text();
        EXPECT_EQ(main->rows[15].substr(30, 20).find("\x1e FREE RAM \x1e"), 2u) << main->text();
    }
}
