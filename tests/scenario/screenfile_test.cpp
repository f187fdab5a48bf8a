// The screen files of data/: printed into their windows they never scroll,
// and they leave room for what the screens write over them.
#include "scenario/scenario.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "pc/console.h"
#include "shell/chain.h"
#include "shell/window.h"

namespace {

using scenario::Scenario;

// Reads from the source tree, not the PC's folder. A file that cannot be opened gives an empty
// string.
std::string data_file(const std::string& name) {
    std::ifstream in(std::string(TAVRO_SOURCE_DIR "/data/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Drops every '\r' and splits at '\n', so a final line end leaves an empty last entry:
// "a\r\nb\r\n" gives "a", "b" and "".
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (char c : bytes) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Where each screen is printed: the window's inner size.
struct ScreenCase {
    const char* name;
    int left, top, right, bottom; // the window printed into
    // A frame takes one column or row from each side of the window.
    bool framed;
};

const ScreenCase screens[] = {
    {"tavrom.scr", 1, 1, 80, 25, false}, {"bristanm.scr", 1, 1, 80, 25, false},
    {"tavrou.scr", 1, 1, 80, 25, true},  {"bristanu.scr", 1, 1, 80, 25, true},
    {"tavrop.scr", 8, 5, 72, 23, true},  {"bristanp.scr", 8, 5, 72, 23, true},
};

TEST_F(Scenario, ScreenFilesFitTheirWindowsWithoutScrolling) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(c.name);
        std::string bytes = data_file(c.name);
        ASSERT_FALSE(bytes.empty());
        int inner = c.framed ? 2 : 0;
        // The corners are inclusive: 8,5 to 72,23 with a frame gives 65 - 2 = 63 columns and 19 -
        // 2 = 17 rows.
        int width = c.right - c.left + 1 - inner, height = c.bottom - c.top + 1 - inner;
        std::vector<std::string> lines = lines_of(bytes);
        // A line end on the last row would scroll the window.
        if (bytes.back() == '\n') lines.pop_back();
        EXPECT_LE(int(lines.size()), height);
        // Strictly less, so the last column stays free: at most 62 characters in a window 63 wide.
        for (const std::string& l : lines)
            EXPECT_LT(int(l.size()), width) << l;

        restart();
        pc.write_file("screen.scr", bytes);
        run_body([&] {
            // Window 0 covers the whole screen; a framed case opens its own window over it, an
            // unframed one only sets the console's print area.
            win_on(0, 1, 1, 80, 25, 1, 14);
            if (c.framed)
                win_on(1, c.left, c.top, c.right, c.bottom, 1, 14);
            else
                pc::con_window(c.left, c.top, c.right, c.bottom);
            dispchain(inpchain(chain_screen_file, "screen.scr", screen_line_size));
        });
        // Screen position of the file's first character, counted from 1: 9,6 for the framed window
        // at 8,5. Had the window scrolled, the lines would stand higher and the comparison below
        // would fail.
        int x0 = c.left + (c.framed ? 1 : 0), y0 = c.top + (c.framed ? 1 : 0);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(pc.row(y0 + int(i)).substr(x0 - 1, lines[i].size()), lines[i]) << i;
    }
}

TEST_F(Scenario, ScreenFilesLeaveRoomForWhatIsWrittenOverThem) {
    for (const char* name : {"tavrom.scr", "bristanm.scr"}) {
        std::vector<std::string> l = lines_of(data_file(name));
        // Padding to the full 25 by 80 keeps every substr below in range and makes short lines
        // count as blank. Indexes here count from 0, so l[1].substr(31, 8) is row 2, columns 32 to
        // 39, where the main screen puts OPEN.
        l.resize(25);
        for (std::string& s : l)
            s.resize(80, ' ');
        EXPECT_EQ(l[0], std::string(80, ' ')) << name; // the menu
        EXPECT_EQ(l[1].substr(1, 8), std::string(8, ' '));
        EXPECT_EQ(l[1].substr(31, 8), std::string(8, ' '));
        EXPECT_EQ(l[2].substr(3, 24), std::string(24, ' '));
        EXPECT_EQ(l[2].substr(49, 30), std::string(30, ' '));
        for (int y : {4, 6, 8})
            EXPECT_EQ(l[y - 1].substr(36, 8), std::string(8, ' ')) << y;
        for (int y : {15, 18, 20, 24})
            EXPECT_EQ(l[y - 1].substr(31, 18), std::string(18, ' ')) << y;
    }
    for (const char* name : {"tavrou.scr", "bristanu.scr"}) {
        std::vector<std::string> l = lines_of(data_file(name));
        // These files go into a framed full-screen window, 78 by 23 inside, of which the width
        // check above leaves 77 columns for text.
        l.resize(23);
        for (std::string& s : l)
            s.resize(77, ' ');
        for (int y = 6; y <= 19; ++y)
            EXPECT_EQ(l[y - 1].substr(3, 9), std::string(9, ' ')) << name << y;
        EXPECT_EQ(l[1], std::string(77, ' '));
        EXPECT_EQ(l[2], std::string(77, ' '));
    }
    for (const char* name : {"tavrop.scr", "bristanp.scr"}) {
        std::vector<std::string> l = lines_of(data_file(name));
        // Checked before the resize below, which would add missing rows and hide a short file; the
        // next line also needs row 8 to exist.
        ASSERT_GE(l.size(), 8u);
        EXPECT_EQ(l[7][1], 'P') << name;
        // The inner size of the window at 8,5 to 72,23, less its free last column.
        l.resize(17);
        for (std::string& s : l)
            s.resize(62, ' ');
        // The button rows and the display, status and hint rows.
        for (int y : {1, 2, 3, 12, 17})
            EXPECT_EQ(l[y - 1].substr(0, 60).find_first_not_of(' '), std::string::npos)
                << name << y;
        EXPECT_EQ(l[13].substr(20, 30), std::string(30, ' ')); // ^F, ^U, ^Y
        EXPECT_EQ(l[3].substr(9, 39), std::string(39, ' '));   // the digits
    }
}

} // namespace
