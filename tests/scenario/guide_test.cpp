// The first session of docs/using.md, key for key, on the simulated
// instrument: the start without tavro.par and the settings written with
// Ctrl+F, the instrument opened with ID 0, every object backed up to
// BACKUP.TAV, one renamed, everything restored from the file, the list
// printed to a file, and QUIT.
#include "scenario/scenario.h"

#include "editions/editions.h"
#include "pc/keyboard.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

class Guide : public Scenario {
  protected:
    // SELECT, the list, Shift+PgDn from the top entry, Enter.
    void select_all(char list) {
        pc.keys(std::string("s") + list);
        pc.shift(pc::shift_right);
        pc.ext(pc::scan::pgdn);
        pc.shift(0);
        pc.keys("\r");
    }
    // The device list's line of an object, as the last open screen showed it.
    bool device_list_shows(const std::string& line) const {
        const scenario::Frame* f = last_frame_with("DEVICE ID   0");
        return f && f->has(line);
    }
};

TEST_F(Guide, TheFirstSessionBacksUpRenamesRestoresPrintsAndQuits) {
    // Start: the "No Setup file" page, the banner; NEW, Ctrl+F, Y, Esc.
    pc.keys("  n");
    pc.key(6);
    pc.keys("y");
    pc.key(27);
    // Open the instrument with ID 0.
    pc.keys("e0\r");
    // Back up: select all, copy to memory, PUT backup with two lines.
    select_all('d');
    pc.keys("cd");
    pc.keys("pbackup\rMy first backup\rwhole bank\r");
    // Rename: unselect the four entries before Pr 10, MORE, D, N.
    pc.keys("sd");
    pc.ext(pc::scan::left);
    for (int i = 0; i < 3; ++i) {
        pc.ext(pc::scan::down);
        pc.ext(pc::scan::left);
    }
    pc.keys("\rmdnGrand Piano\ry");
    // Restore: empty memory, GET the file, select all, copy back, Y, A.
    pc.keys("mmcy");
    pc.keys("g\t\ry");
    select_all('m');
    pc.keys("cmya");
    // Print the device list to a file; quit.
    pc.keys("mdpflist.txt\r");
    pc.keys("qy");

    EXPECT_EQ(run_tavro(), HeadlessPc::returned);
    EXPECT_TRUE(shown("No Setup file ->  tavro.par"));
    EXPECT_TRUE(shown("FILE WRITTEN !"));
    EXPECT_TRUE(pc.file_exists("tavro.par"));
    EXPECT_TRUE(shown("*Pr  10  324 Bright Piano"));
    EXPECT_TRUE(shown("\xB3 Pr  10  324 Bright Piano")); // copied: a blank mark
    EXPECT_TRUE(pc.file_exists("BACKUP.TAV"));
    EXPECT_TRUE(shown("New Name    =   Grand Piano CHANGE ? [N/Y]"));
    EXPECT_TRUE(shown("*Pr  10  322 Grand Piano"));
    EXPECT_TRUE(shown("ALL Deleted!!"));
    EXPECT_TRUE(shown("Correct File ? [Y/N]"));
    EXPECT_TRUE(shown("-Pr  10  324 Bright Piano"));
    EXPECT_TRUE(shown("Replace All Duplicates [N/Y] ?"));
    EXPECT_TRUE(shown("Requires `Soft Reset'"));
    EXPECT_TRUE(device_list_shows("*Pr  10  324 Bright Piano"));
    EXPECT_FALSE(device_list_shows("Grand Piano"));
    std::string list = pc.read_file("list.txt");
    EXPECT_NE(list.find("Ormeland Object List"), std::string::npos);
    EXPECT_NE(list.find("Id  10 Sz  324   Bright Piano"), std::string::npos);
    EXPECT_TRUE(shown("ARE YOU SURE [N/Y]"));
    EXPECT_EQ(pc.keys_left(), 0);
}

} // namespace
