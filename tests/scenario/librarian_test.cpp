// The librarian from the main screen: SELECT, COPY both ways with the
// duplicate questions, PUT and GET of object files, and MORE on both lists,
// the memory list with MIDI off and the device list against the simulated
// instrument.
#include "scenario/scenario.h"

#include <algorithm>
#include <cstring>

#include "objects/more.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "app/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

constexpr uint32_t ram = 0x5052414D;

void le(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// A program of the given size for a .TAV file: its record, then its image
// with the name at 16, where the program's type row keeps it.
std::string program(int id, const std::string& name, int size) {
    std::string s;
    le(s, 80, 2);
    le(s, uint32_t(id), 2);
    le(s, uint32_t(size), 4);
    le(s, ram, 4);
    std::string n = name;
    n.resize(16, '\0');
    s += n + '\0' + '-' + std::string(2, '\0');
    std::string d(size_t(size), '\x11');
    d[0] = 80;
    d[1] = char(id);
    d[2] = char(size >> 8);
    d[3] = char(size);
    d.replace(16, name.size() + 1, name + '\0');
    return s + d;
}

class Librarian : public Scenario {
  protected:
    void SetUp() override {
        Scenario::SetUp();
        more_reset();
    }
    // Keys that move the SELECT cursor down n entries and select there.
    void down_select(int n) {
        for (int i = 0; i < n; ++i)
            pc.ext(pc::scan::down);
        pc.ext(pc::scan::right);
    }
    // The banner's key, then EXPD/KBD with ID 0: the cursor goes to SELECT.
    void open() { pc.keys(" \r0\r"); }
    // A memory list of four programs, loaded with two GETs (MIDI off); the
    // second adds a program of the first one's type and id.
    void get_bank() {
        pc.write_file("BANK.TAV", program(1, "One", 40) + program(2, "Two", 50) +
                                      program(3, "Three", 60) + std::string(8, '\0'));
        pc.write_file("AGAIN.TAV", program(1, "Again", 70) + std::string(8, '\0'));
        pc.keys(" gBANK\rgAGAIN\rNA");
    }
    // A list's rows as shown, trimmed, from its top: the device list from
    // column 1, the memory list from column 51.
    std::vector<std::string> list_rows(int left) const {
        std::vector<std::string> v;
        for (int r = 5; r <= 25; ++r) {
            std::string s = pc.row(r).substr(size_t(left - 1), 29);
            s.erase(s.find_last_not_of(' ') + 1);
            if (s.empty()) break;
            v.push_back(s);
        }
        return v;
    }
    // All zones listed: program 5 in RAM, over the factory's program 5,
    // renumbered to 30 with MORE.
    void renumber_program_5_to_30() {
        write_par({{0, 2}});
        open();
        pc.keys("\rd");
        down_select(8);
        pc.keys("\rmdI30\rY");
    }
    std::vector<std::string> memory_rows() const { return list_rows(51); }
    std::vector<std::string> device_rows() const { return list_rows(1); }
    const sim::StoredObject* in_ram(int type, int id) {
        return sim::store_find(instrument.store, type, id, sim::ram_zone);
    }
    std::string ram_name(int type, int id) {
        const sim::StoredObject* o = in_ram(type, id);
        return o ? std::string(o->name, strnlen(o->name, sim::name_length)) : std::string();
    }
};

using Rows = std::vector<std::string>;

// ---- the memory list, MIDI off

TEST_F(Librarian, MemoryMoreActsOnTheSelectedEntry) {
    // The last program shares type and id with the first; it is the one selected.
    const struct {
        const char* what;
        const char* keys;
        Rows rows;
    } cases[] = {
        {"rename",
         "NLast One\rY",
         {"-Pr   1   40 One", "-Pr   2   50 Two", "-Pr   3   60 Three", "-Pr+  1   74 Last One"}},
        {"renumber",
         "I9\rY",
         {"-Pr   1   40 One", "-Pr   2   50 Two", "-Pr   3   60 Three", "-Pr+  9   70 Again"}},
        {"delete", "DY", {"-Pr   1   40 One", "-Pr   2   50 Two", "-Pr   3   60 Three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        midi_off({{6, 0}}); // the selected colour as the text's: a '+' marks the selection
        get_bank();
        pc.keys("sm");
        down_select(3);
        pc.keys("\rmm");
        pc.keys(c.keys);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_EQ(memory_rows(), c.rows);
        EXPECT_EQ(pc.keys_left(), 0);
    }
}

TEST_F(Librarian, MemoryBlockDeleteAndDeleteAll) {
    midi_off();
    get_bank();
    pc.keys("sm");
    pc.ext(pc::scan::right);
    down_select(2);
    pc.keys("\rmmBY");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("DELETE ALL SELECTED OBJECTS [N/Y] ?"));
    EXPECT_EQ(memory_rows(), (Rows{"-Pr   2   50 Two", "-Pr   1   70 Again"}));

    restart();
    midi_off();
    get_bank();
    pc.keys("mmCY");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("ALL Deleted!!"));
    EXPECT_TRUE(pc.screen_has("No objects in memory"));
    EXPECT_EQ(shell.memory_filled, 0);
}

TEST_F(Librarian, MemoryListPrintedToAFile) {
    midi_off();
    get_bank();
    pc.keys("mmPFLIST.TXT\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    std::string text = pc.read_file("LIST.TXT");
    EXPECT_EQ(text.find("\r\nMemory Object List  (Tavro, Tessaly Midiware) "), 0u) << text;
    EXPECT_NE(text.find(" - Pr Ty 80 Id   3 Sz   60   Three\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST_F(Librarian, PutThenGetAsksAboutTheInformationHeader) {
    midi_off();
    get_bank();
    pc.keys("pTEST\rFirst line\rSecond line\r");
    pc.keys("mmCY");
    pc.keys("gTEST\rYA"); // the file's second program 1 is added
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("FILE WRITTEN !"));
    EXPECT_EQ(pc.read_file("TEST.TAV").substr(0, 12), "11First line");
    EXPECT_TRUE(shown("File Info=> First line"));
    EXPECT_TRUE(shown("            Second line"));
    EXPECT_TRUE(shown("Correct File ? [Y/N]"));
    EXPECT_EQ(memory_rows(), (Rows{"-Pr   1   40 One", "-Pr   2   50 Two", "-Pr   3   60 Three",
                                   "-Pr   1   70 Again"}));
    EXPECT_STREQ(shell.open_file_name, "C:\\TEST.TAV");
}

TEST_F(Librarian, GetIntoAFilledListAsksAboutDuplicates) {
    const struct {
        const char* keys;
        Rows rows;
    } cases[] = {
        {"NS", {"-Pr   1   40 One", "-Pr   5   40 Five"}},
        {"NA", {"-Pr   1   40 One", "-Pr   1   44 New One", "-Pr   5   40 Five"}},
        {"NR", {"-Pr   1   44 New One", "-Pr   5   40 Five"}},
        {"Y", {"-Pr   1   44 New One", "-Pr   5   40 Five"}},
        {"N\x1b", {"-Pr   1   40 One"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        midi_off();
        pc.write_file("ONE.TAV", program(1, "One", 40) + std::string(8, '\0'));
        pc.write_file("MORE.TAV",
                      program(1, "New One", 44) + program(5, "Five", 40) + std::string(8, '\0'));
        pc.keys(" gONE\rgMORE\r");
        pc.keys(c.keys);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_EQ(memory_rows(), c.rows);
    }
}

// ---- against the simulated instrument

TEST_F(Librarian, SelectedDeviceObjectsGoToAFileAndComeBack) {
    write_par({});
    open();
    pc.keys("\rd");
    down_select(1); // the MIDI program list
    down_select(1); // the velocity map
    pc.keys("\rcd");
    pc.keys("pTEST\rFirst line\rSecond line\r");
    pc.keys("mmCY");
    pc.keys("gTEST\rY");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown(" PL   1  154 MIDI Prog Map"));
    EXPECT_TRUE(shown("FILE WRITTEN !"));
    EXPECT_TRUE(shown("ALL Deleted!!"));
    EXPECT_TRUE(shown("File Info=> First line"));
    EXPECT_EQ(memory_rows(), (Rows{"-PL   1  154 MIDI Prog Map", "-VM   1  156 Soft Touch"}));
}

TEST_F(Librarian, CopyToTheDeviceWithEachAnswer) {
    // The program list renamed in memory shows where the copy went.
    const struct {
        const char* answers;
        const char* in_instrument;
        const char* last_device_row;
        const char* message;
    } cases[] = {
        {"NR", "Copied", "*PL   1  148 Copied", "Skip or Replace [S/R]"},
        {"Y", "Copied", "*PL   1  148 Copied", "Replace All Duplicates [N/Y] ?"},
        {"NS", "MIDI Prog Map", "*PL   2  126 User List", "OBJECT ALREADY EXISTS IN EXPANDER!"},
        {"NA", "MIDI Prog Map", "*PL   2  126 User List", "Type=PL[71]  Id=1  (MIDI Prog Map)"},
        {"N\x1b", "MIDI Prog Map", "*PL   2  126 User List", "aborted!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        restart();
        write_par({});
        open();
        pc.keys("\rd");
        down_select(1);
        pc.keys("\rcd");
        pc.keys("sm");
        pc.ext(pc::scan::right);
        pc.keys("\rmmNCopied\rY");
        pc.keys("cm");
        pc.keys(c.answers);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(ram_name(71, 1), c.in_instrument);
        Rows rows = device_rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), c.last_device_row);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "*PL   1  154 MIDI Prog Map"),
                  c.in_instrument[0] == 'C' ? 0 : 1);
    }
}

TEST_F(Librarian, DeviceMoreRenameRenumberDelete) {
    // Programs 11 and 12 are on rows 6 and 7; no MIDI channel plays them.
    const struct {
        const char* what;
        int down;
        const char* keys;
        const char* row;
        int gone_id, new_id;
    } cases[] = {
        {"rename", 5, "NCold Pad\rY", "*Pr  11  222 Cold Pad", 0, 11},
        {"renumber", 6, "I20\rY", "*Pr  20  120 Bass", 12, 20},
        {"delete", 5, "DY", "*Pr  12  120 Bass", 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        write_par({});
        open();
        pc.keys("\rd");
        down_select(c.down);
        pc.keys("\rmd");
        pc.keys(c.keys);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        Rows rows = device_rows();
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.row), rows.end()) << pc.screen();
        if (c.gone_id) {
            EXPECT_EQ(in_ram(80, c.gone_id), nullptr);
        }
        if (c.new_id) {
            EXPECT_NE(in_ram(80, c.new_id), nullptr);
        }
        if (c.keys[0] == 'N') {
            EXPECT_EQ(ram_name(80, 11), "Cold Pad");
        }
    }
}

TEST_F(Librarian, DeviceBlockDeletePassesOverTheMasterTable) {
    write_par({});
    open();
    pc.keys("\rd");
    pc.ext(pc::scan::right); // the Master Table
    down_select(5);          // programs 11 and 12
    down_select(1);
    pc.keys("\rmdBY");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(in_ram(80, 11), nullptr);
    EXPECT_EQ(in_ram(80, 12), nullptr);
    EXPECT_NE(in_ram(66, 16), nullptr);
    EXPECT_FALSE(shown("Delete Main Obj stopped"));
    EXPECT_EQ(device_rows().size(), 8u);
}

TEST_F(Librarian, DeletingARamObjectOverARomObjectListsTheRomObject) {
    // All zones listed: program 5 in RAM hides the factory's program 5.
    const struct {
        const char* what;
        const char* keys;
    } cases[] = {{"delete", "DY"}, {"block delete", "BY"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        write_par({{0, 2}, {6, 0}});
        open();
        pc.keys("\rd");
        down_select(8); // program 5
        down_select(2); // program 11
        pc.keys("\rmd");
        pc.keys(c.keys);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        Rows rows = device_rows();
        bool block = c.keys[0] == 'B';
        EXPECT_EQ(rows[8], block ? ">Pr   5  120 Choir" : ">Pr+  5  120 Choir") << pc.screen();
        EXPECT_EQ(in_ram(80, 5), nullptr);
        EXPECT_EQ(in_ram(80, 11) == nullptr, block);
        EXPECT_FALSE(shown("stopped"));
    }
}

TEST_F(Librarian, RenumberingARamObjectOverARomObject) {
    renumber_program_5_to_30();
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    Rows rows = device_rows();
    EXPECT_EQ(rows[8], ">Pr   5  120 Choir");
    EXPECT_EQ(rows.back(), "*Pr  30  222 My Choir");
    EXPECT_NE(in_ram(80, 30), nullptr);
    EXPECT_EQ(in_ram(80, 5), nullptr);
}

// The directory reply after the delete names another program: the old entry
// is not rewritten from it (it would list program 4 twice), as a delete's
// would not be; the renumbered program goes to the memory list.
sim::Instrument* misreply = nullptr;
void misreply_after_delete() {
    const sim::ReplyStream& s = misreply->stream;
    if (s.payloads.empty() || s.payloads[0].size() < 2 || s.payloads[0][1] != 9) return;
    misreply->faults.wrong_id = 2; // both tries of the directory request
    misreply = nullptr;
    pc::remove_service_hook(misreply_after_delete);
}

TEST_F(Librarian, ARenumberOverARomObjectTakesNoReplyForAnotherObject) {
    renumber_program_5_to_30();
    pc.keys("  ");
    misreply = &instrument;
    pc::add_service_hook(misreply_after_delete);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    pc::remove_service_hook(misreply_after_delete);
    EXPECT_EQ(misreply, nullptr) << "no delete reply seen";
    EXPECT_TRUE(shown("Error dir_req lv Rom dir, del Ramover"));
    EXPECT_TRUE(shown("It is in the Memory List!"));
    EXPECT_EQ(memory_rows(), (Rows{" Pr  30  222 My Choir"}));
    Rows rows = device_rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& r) { return r.find("Pr   4 ") != r.npos; }),
              1)
        << pc.screen();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& r) { return r.find("My Choir") != r.npos; }),
              0)
        << "the deleted RAM program is not listed";
}

TEST_F(Librarian, ARenumberTheInstrumentRefusesGoesToMemory) {
    write_par({});
    // Room for nothing once program 11 is gone: the create is refused.
    instrument.store.ram_capacity = sim::store_ram_used(instrument.store) - 122;
    open();
    pc.keys("\rd");
    down_select(5); // program 11
    pc.keys("\rmdI30\rY");
    pc.keys("  ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("ERROR, ID NOT CREATED"));
    EXPECT_TRUE(shown("It is in the Memory List!"));
    EXPECT_EQ(in_ram(80, 11), nullptr);
    EXPECT_EQ(in_ram(80, 30), nullptr);
    EXPECT_EQ(memory_rows(), (Rows{" Pr  30  222 Warm Pad"}));
    Rows rows = device_rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& r) { return r.find("Warm Pad") != r.npos; }),
              0);
}

TEST_F(Librarian, RamCopyOfARomObject) {
    write_par({{0, 2}});
    open();
    pc.keys("mdR80\r3\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    ASSERT_NE(in_ram(80, 3), nullptr);
    Rows rows = device_rows();
    EXPECT_EQ(rows.back(), "*Pr   3  120 Brass");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), ">Pr   3  120 Brass"), 0);
}

TEST_F(Librarian, RamCopyOfWhatIsInRamAlready) {
    write_par({});
    open();
    pc.keys("mdR80\r5\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Already in RAM!"));
}

TEST_F(Librarian, DeviceListPrintedToAFile) {
    write_par({});
    open();
    pc.keys("mdPFDEV.TXT\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    std::string text = pc.read_file("DEV.TXT");
    EXPECT_EQ(text.find("\r\nOrmeland Object List (Tavro, Tessaly Midiware) "), 0u) << text;
    EXPECT_NE(text.find(" * MT Ty 66 Id  16 Sz  192   Master Table\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
}

} // namespace
