// Console output rules: controls, wrap, scrolling on the last cell and on \n
// in the last row, window clipping, line insert/delete, rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/console.h"
#include "pc/console_internal.h"

namespace {

using harness::HeadlessPc;

// Drives the console calls on a headless PC and reads the resulting screen back cell by cell.
// Cursor positions given to and got from the console count from 1 inside the current window, while
// the PC's row, ch and attr take absolute screen positions. Window, attribute, cursor and screen
// are state that one call leaves for the next, so the order of calls within a test matters. The
// fixture gives each test its own PC.
class ConsoleTest : public ::testing::Test {
  protected:
    HeadlessPc pc;
};

struct OutputCase {
    const char* name;
    int left, top, right, bottom; // window
    int x, y;                     // start inside it
    std::string text;
    // Where the cursor ends, counted inside the window like x and y.
    int want_x, want_y;
    // Absolute rows expected afterwards (row number, trimmed text).
    std::vector<std::pair<int, std::string>> rows;
};

TEST_F(ConsoleTest, OutputTable) {
    // The window 11,5,15,6 has 5 columns and 2 rows, so "1234567890" fills it exactly. Writing the
    // 0 into the last cell scrolls at once: 67890 moves up to row 5, row 6 is blank and the cursor
    // stands at 1,2. With the start at column 79 of row 25 the last cell stays unwritten and
    // nothing scrolls.
    const std::vector<OutputCase> cases = {
        {"cr returns to column 1", 1, 1, 80, 25, 5, 3, "ab\rX", 2, 3, {{3, "X   ab"}}},
        {"lf keeps the column", 1, 1, 80, 25, 3, 1, "a\nb", 5, 2, {{1, "  a"}, {2, "   b"}}},
        {"bs moves left", 1, 1, 80, 25, 1, 1, "abc\b\bX", 3, 1, {{1, "aXc"}}},
        {"bs stops at column 1", 1, 1, 80, 25, 1, 2, "\b\bZ", 2, 2, {{2, "Z"}}},
        {"bell writes nothing", 1, 1, 80, 25, 1, 1, "a\ab", 3, 1, {{1, "ab"}}},
        {"other controls are glyphs", 1, 1, 80, 25, 1, 1, "\t\x01\x1b", 4, 1, {{1, "\t\x01\x1b"}}},
        {"wrap at the window edge",
         11,
         5,
         15,
         8,
         1,
         1,
         "abcdefg",
         3,
         2,
         {{5, "          abcde"}, {6, "          fg"}}},
        {"last cell of the window scrolls",
         11,
         5,
         15,
         6,
         1,
         1,
         "1234567890",
         1,
         2,
         {{5, "          67890"}, {6, ""}}},
        {"lf on the last row scrolls",
         11,
         5,
         15,
         6,
         1,
         1,
         "abc\r\nxyz\n",
         4,
         2,
         {{5, "          xyz"}, {6, ""}}},
        {"lf above the last row does not",
         11,
         5,
         15,
         7,
         1,
         1,
         "abc\r\nxyz\n",
         4,
         3,
         {{5, "          abc"}, {6, "          xyz"}, {7, ""}}},
        {"last cell of the screen scrolls",
         1,
         1,
         80,
         25,
         80,
         25,
         "X",
         1,
         25,
         {{24, std::string(79, ' ') + "X"}, {25, ""}}},
        {"cell before the last does not",
         1,
         1,
         80,
         25,
         79,
         25,
         "X",
         80,
         25,
         {{25, std::string(78, ' ') + "X"}}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's PC, so without this the window and text of one case would
        // carry over into the next.
        pc.reset();
        pc::con_window(c.left, c.top, c.right, c.bottom);
        pc::con_gotoxy(c.x, c.y);
        pc::con_puts(c.text.c_str());
        EXPECT_EQ(pc::con_wherex(), c.want_x);
        EXPECT_EQ(pc::con_wherey(), c.want_y);
        for (const auto& [r, text] : c.rows)
            EXPECT_EQ(pc.row_trimmed(r), text) << "row " << r;
    }
}

TEST_F(ConsoleTest, BellIsCounted) {
    pc::con_puts("\a\a");
    EXPECT_EQ(pc.bells(), 2);
    EXPECT_EQ(pc.row_trimmed(1), "");
}

TEST_F(ConsoleTest, ScrollKeepsOutsideAndFillsWithCurrentAttribute) {
    // The rows are written with the full screen as window and the default attribute 0x07, which
    // the checks outside the small window rely on.
    for (int r = 1; r <= 25; r++) {
        pc::con_gotoxy(1, r);
        pc::con_printf("row%02d", r);
    }
    pc::con_window(3, 10, 8, 12);
    // Set after the rows are written, so 0x1E can appear only in cells that the scroll fills.
    pc::con_textattr(0x1E);
    pc::con_gotoxy(1, 3);
    // The cursor is on the window's last row, so the line feed scrolls columns 3 to 8 of rows 10
    // to 12 and nothing else.
    pc::con_puts("\n");
    EXPECT_EQ(pc.row_trimmed(9), "row09");
    EXPECT_EQ(pc.row_trimmed(10), "row11"); // columns 3 on moved up inside the window
    EXPECT_EQ(pc.row_trimmed(11), "row12");
    // Columns 1 and 2 lie outside the window and keep "ro"; the window's part of the row is the
    // blank line that the scroll brought in.
    EXPECT_EQ(pc.row_trimmed(12), "ro");
    EXPECT_EQ(pc.row_trimmed(13), "row13");
    EXPECT_EQ(pc.attr(3, 12), 0x1E);
    EXPECT_EQ(pc.attr(8, 12), 0x1E);
    // Columns 9 and 2 are the direct neighbours of the window's edges.
    EXPECT_EQ(pc.attr(9, 12), 0x07);
    EXPECT_EQ(pc.attr(2, 12), 0x07);
}

TEST_F(ConsoleTest, TextTakesTheCurrentAttribute) {
    pc::con_textattr(0x70 | pc::attr_blink);
    pc::con_putch('A');
    pc::con_textattr(0x0F);
    pc::con_putch('B');
    EXPECT_EQ(pc::con_attr(), 0x0F);
    // 0x70 with the blink bit gives 0xF0. The later change to 0x0F leaves the cell already written
    // as it was.
    EXPECT_EQ(pc.attr(1, 1), 0xF0);
    EXPECT_EQ(pc.attr(2, 1), 0x0F);
    EXPECT_EQ(pc.ch(1, 1), 'A');
}

TEST_F(ConsoleTest, WindowRejectsBadCornersAndGotoxyStaysInside) {
    pc::con_window(10, 5, 20, 10);
    struct Bad {
        int l, t, r, b;
    };
    // In turn: column 0, row 0, column 81, row 26, left beyond right, top beyond bottom. Each call
    // has to leave the 10,5,20,10 window in force.
    for (Bad w : {Bad{0, 1, 10, 10}, Bad{1, 0, 10, 10}, Bad{1, 1, 81, 10}, Bad{1, 1, 10, 26},
                  Bad{20, 1, 10, 10}, Bad{1, 10, 10, 5}})
        pc::con_window(w.l, w.t, w.r, w.b);
    pc::con_gotoxy(12, 1); // beyond the width: ignored
    pc::con_gotoxy(1, 7);  // beyond the height: ignored
    pc::con_gotoxy(0, 1);
    EXPECT_EQ(pc::con_wherex(), 1);
    EXPECT_EQ(pc::con_wherey(), 1);
    pc::con_putch('*');
    // The star at absolute 10,5 shows two things: the window is still the first one, and the
    // ignored moves left the cursor in its corner.
    EXPECT_EQ(pc.ch(10, 5), '*');
    EXPECT_EQ(pc.ch(9, 5), ' ');
    // The window's last cell: written, then the window scrolls.
    pc::con_gotoxy(11, 6);
    pc::con_putch('#');
    // The window has 11 columns and 6 rows, so the '#' went to absolute 20,10 and the scroll
    // lifted it to row 9.
    EXPECT_EQ(pc.ch(20, 9), '#');
    EXPECT_EQ(pc.ch(20, 10), ' ');
    EXPECT_EQ(pc::con_wherex(), 1);
    EXPECT_EQ(pc::con_wherey(), 6);
}

TEST_F(ConsoleTest, ClearsStayInTheWindow) {
    for (int r = 1; r <= 25; r++) {
        pc::con_gotoxy(1, r);
        pc::con_puts("XXXXXXXXXX");
    }
    pc::con_window(3, 2, 6, 4);
    pc::con_textattr(0x4F);
    pc::con_clrscr();
    EXPECT_EQ(pc.row_trimmed(1), "XXXXXXXXXX");
    // The window covers columns 3 to 6, so four X's become blanks and those on both sides stay.
    EXPECT_EQ(pc.row_trimmed(2), "XX    XXXX");
    EXPECT_EQ(pc.row_trimmed(4), "XX    XXXX");
    EXPECT_EQ(pc.attr(3, 2), 0x4F);
    EXPECT_EQ(pc.attr(7, 2), 0x07);
    pc::con_window(1, 6, 8, 6);
    pc::con_gotoxy(4, 1);
    // From column 4 to the window's right edge at 8 is blanked. The X's in columns 9 and 10 stay,
    // and the cursor does not move.
    pc::con_clreol();
    EXPECT_EQ(pc.row_trimmed(6), "XXX     XX");
    EXPECT_EQ(pc::con_wherex(), 4);
}

TEST_F(ConsoleTest, InsertAndDeleteLineMoveOnlyWindowRows) {
    for (int r = 1; r <= 6; r++) {
        pc::con_gotoxy(1, r);
        pc::con_puts(std::string(5, static_cast<char>('a' + r - 1)).c_str());
    }
    // Three columns of rows 2 to 5. The letters in columns 4 and 5 never move, which makes the
    // shifted parts visible.
    pc::con_window(1, 2, 3, 5);
    pc::con_gotoxy(2, 2);
    pc::con_insline();
    // The insert is at window row 2, which is screen row 3. "ccc" and "ddd" move down one row
    // each, and the "eee" of row 5 falls out of the window.
    const char* after_insert[] = {"aaaaa", "bbbbb", "   cc", "cccdd", "dddee", "fffff"};
    for (int r = 1; r <= 6; r++)
        EXPECT_EQ(pc.row_trimmed(r), after_insert[r - 1]) << "row " << r;
    EXPECT_EQ(pc::con_wherex(), 2);
    EXPECT_EQ(pc::con_wherey(), 2);
    // The cursor is still on the inserted line. Deleting it brings "ccc" and "ddd" back up, but
    // "eee" is lost and the last window row stays blank.
    pc::con_delline();
    const char* after_delete[] = {"aaaaa", "bbbbb", "ccccc", "ddddd", "   ee", "fffff"};
    for (int r = 1; r <= 6; r++)
        EXPECT_EQ(pc.row_trimmed(r), after_delete[r - 1]) << "row " << r;
}

TEST_F(ConsoleTest, InsertLineAtRowOneMovesItToTheLastRow) {
    // The window frame is drawn this way: bottom line first, then a line is
    // inserted at row 1 which pushes it down to the last row.
    pc::con_window(10, 3, 14, 6);
    // The line is as wide as the window. Written on the last row, its fifth character would fill
    // the last cell and scroll; on row 3 of 4 it only moves the cursor on to row 4.
    pc::con_gotoxy(1, 3);
    pc::con_puts("\xC8\xCD\xCD\xCD\xBC");
    pc::con_gotoxy(1, 1);
    pc::con_insline();
    EXPECT_EQ(pc.row_trimmed(6), "         \xC8\xCD\xCD\xCD\xBC");
    EXPECT_EQ(pc.row_trimmed(5), "");
}

TEST_F(ConsoleTest, RectangleSaveAndRestore) {
    for (int r = 1; r <= 25; r++) {
        pc::con_gotoxy(1, r);
        // The attribute is the row number, so each saved cell tells which row it came from.
        pc::con_textattr(r);
        pc::con_printf("%02d abcdefghijklmnopqrstuvwxyz", r);
    }
    // Two bytes a cell, character then attribute, for 5 columns and 3 rows. The rows follow each
    // other, so the second one starts at byte 10.
    std::vector<uint8_t> cells(2 * 5 * 3);
    ASSERT_TRUE(pc::con_gettext(4, 10, 8, 12, cells.data()));
    EXPECT_EQ(cells[0], 'a');
    EXPECT_EQ(cells[1], 10);
    EXPECT_EQ(cells[2 * 5], 'a');
    EXPECT_EQ(cells[2 * 5 + 1], 11);
    pc::con_window(1, 1, 80, 25);
    pc::con_clrscr();
    ASSERT_TRUE(pc::con_puttext(4, 10, 8, 12, cells.data()));
    EXPECT_EQ(pc.row_trimmed(10), "   abcde");
    EXPECT_EQ(pc.attr(4, 11), 11);
    // Writing the copy to another place moves it whole.
    ASSERT_TRUE(pc::con_puttext(76, 23, 80, 25, cells.data()));
    // The copy ends on the screen's last cell and is still in place: unlike con_putch, con_puttext
    // does not scroll there.
    EXPECT_EQ(pc.row(25).substr(75), "abcde");
    EXPECT_EQ(pc.attr(80, 25), 12);
}

TEST_F(ConsoleTest, RectangleOffTheScreenFails) {
    uint8_t cells[2 * 80 * 26] = {};
    struct Rect {
        int l, t, r, b;
    };
    // One edge off the screen in each of the first four, and left beyond right in the last. The
    // full screen, checked after the loop, is accepted.
    for (Rect r : {Rect{0, 1, 5, 5}, Rect{1, 0, 5, 5}, Rect{76, 1, 81, 5}, Rect{1, 20, 5, 26},
                   Rect{5, 1, 4, 5}}) {
        EXPECT_FALSE(pc::con_gettext(r.l, r.t, r.r, r.b, cells));
        EXPECT_FALSE(pc::con_puttext(r.l, r.t, r.r, r.b, cells));
    }
    EXPECT_TRUE(pc::con_gettext(1, 1, 80, 25, cells));
}

TEST_F(ConsoleTest, TextModeClearsAndResetsWindowAndAttribute) {
    pc::con_window(5, 5, 10, 10);
    pc::con_textattr(0x1F);
    pc::con_puts("abc");
    pc::con_textmode(pc::mode_mono);
    EXPECT_EQ(pc::con_mode(), pc::mode_mono);
    EXPECT_EQ(pc::con_attr(), 0x07);
    EXPECT_EQ(pc.row_trimmed(5), "");
    // Column 80 can be reached only if the mode change also put the window back to the full
    // screen; in the old one the move would be ignored.
    pc::con_gotoxy(80, 25);
    EXPECT_EQ(pc::con_wherex(), 80);
    // An unknown mode changes nothing, whereas -1 is accepted and leads from mono to mode_c80.
    pc::con_textmode(99);
    EXPECT_EQ(pc::con_mode(), pc::mode_mono);
    pc::con_textmode(-1);
    EXPECT_EQ(pc::con_mode(), pc::mode_c80);
}

TEST_F(ConsoleTest, PrintfFormatsWithoutTranslatingNewline) {
    pc::con_gotoxy(3, 1);
    // The count takes in the newline. Four characters from column 3 lead to column 7, and the bare
    // line feed keeps that column on row 2.
    EXPECT_EQ(pc::con_printf("%d-%s\n", 42, "x"), 5);
    EXPECT_EQ(pc.row_trimmed(1), "  42-x");
    EXPECT_EQ(pc::con_wherex(), 7);
    EXPECT_EQ(pc::con_wherey(), 2);
}

TEST_F(ConsoleTest, PrintfWritesEverythingItFormats) {
    // A NUL from "%c" is a cell like any other; long output is not cut.
    EXPECT_EQ(pc::con_printf("%c%s", 0, "rest"), 5);
    EXPECT_EQ(pc.ch(1, 1), 0);
    EXPECT_EQ(pc.row_trimmed(1).substr(1), "rest");
    pc::con_gotoxy(1, 3);
    std::string line(79, '-');
    // Three times 80 characters fill rows 3 to 5 exactly and leave the cursor at the start of row
    // 6, where the next output begins.
    EXPECT_EQ(pc::con_printf("%s|%s|%s|", line.c_str(), line.c_str(), line.c_str()), 240);
    EXPECT_EQ(pc.row(5), line + "|");
    EXPECT_EQ(pc::con_printf("%0*d", 1500, 7), 1500);
    // 1500 characters from row 6 on are 18 full rows, 6 to 23, and 60 more. The 7 comes last, in
    // column 60 of row 24, so nothing has scrolled.
    EXPECT_EQ(pc.ch(59, 24), '0');
    EXPECT_EQ(pc.ch(60, 24), '7');
}

} // namespace

namespace {

// The first row of what console_last_words gives, trailing blanks cut; "-" for none.
std::string last_words_row(bool failed) {
    const pc::Cell* cells = pc::console_last_words(failed);
    if (!cells) return "-";
    std::string row;
    for (int x = 0; x < pc::screen_cols; ++x)
        row += static_cast<char>(cells[x].ch);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the result is "" and stays
    // distinct from "-".
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(ConsoleTest, TheLastWordsAreTheScreenOrWhatAFailedProgramClearedLast) {
    pc::con_puts("Quellon: No action!");
    EXPECT_EQ(last_words_row(false), "Quellon: No action!");
    pc::con_clrscr();
    EXPECT_EQ(last_words_row(false), "-") << "a clear screen at a good end leaves nothing";
    // The screen is already blank here, so the text comes from what the full-screen clear set
    // aside.
    EXPECT_EQ(last_words_row(true), "Quellon: No action!") << "a failed end keeps it";
    pc::con_window(10, 5, 30, 8);
    pc::con_puts("pop-up");
    pc::con_clrscr(); // a window's clear is no clear of the screen
    // Still the earlier text and not "pop-up": the clear inside the small window replaced nothing.
    EXPECT_EQ(last_words_row(true), "Quellon: No action!");
}

} // namespace
