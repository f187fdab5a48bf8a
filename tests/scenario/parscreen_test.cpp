// The parameter screen on its own: moving through the rows, entries and their
// limits in both forms, and the row remembered for each table.
#include "scenario/scenario.h"

#include <climits>
#include <filesystem>

#include "pc/keyboard.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/window.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

class ParScreen : public Scenario {
  protected:
    // The main table in its own window, as NEW runs it.
    int16_t main_form() {
        int16_t r = -9;
        run_body([&] { r = new_par(1, 3, 0, param_table, par_end_row, type_row, "tavro.par"); });
        return r;
    }
    // The play table inline, as the audition runs it.
    int16_t inline_form() {
        int16_t r = -9;
        run_body([&] {
            win_on(1, 20, 14, 80, 24, 3, 0);
            r = new_par(-1, 0, 0, play_table, play_end_row, play_end_row + 1, "tavrop.par");
        });
        return r;
    }
};

TEST_F(ParScreen, ArrowsWrapAndPageKeysStopAtRowTwelve) {
    using namespace pc::scan;
    struct Case {
        std::vector<int> scans;
        int16_t row;
    };
    const std::vector<int> to_30(30, down);
    const Case cases[] = {
        {{up}, 49},         {{up, down}, 0},   {{pgdn}, 12},
        {{pgdn, pgdn}, 49}, {{pgdn, pgup}, 0}, {{pgdn, pgdn, pgup, pgup}, 0},
        {{down, pgdn}, 12}, {{pgup}, 0},
    };
    for (const Case& c : cases) {
        restart();
        for (int s : c.scans)
            pc.ext(s);
        pc.key(27);
        EXPECT_EQ(main_form(), 0);
        EXPECT_EQ(par_cursor, c.row);
        if (c.row == par_end_row) {
            EXPECT_TRUE(shown("End of List  (DO NOT CHANGE)"));
        }
    }
    restart();
    for (int s : to_30)
        pc.ext(s);
    pc.ext(pgup);
    pc.key(27);
    EXPECT_EQ(main_form(), 0);
    EXPECT_EQ(par_cursor, 12);
    // An object-type row: enable, type and name offset.
    EXPECT_TRUE(shown("0         73 0     Edit Menu Group       (set 1 to enable)"));
}

TEST_F(ParScreen, LettersActAsTheScanCodesTheyEqual) {
    pc.keys("PPPPP"); // Down five times: row 5
    pc.ext(pc::scan::pgdn);
    pc.keys("I"); // PgUp from 12: row 0
    pc.keys("H"); // Up from 0: the last row
    pc.key(27);
    EXPECT_EQ(main_form(), 0);
    EXPECT_TRUE(shown("5  Device Memory windows text color"));
    EXPECT_TRUE(shown("12 MIDI 0=MPU"));
    EXPECT_TRUE(shown("5=SB1, 6=SB2, 7=SBASP16, 8=Media Vision"));
    EXPECT_EQ(par_cursor, par_end_row);
}

constexpr int32_t kept = INT32_MIN; // the row keeps its built-in value

struct EntryCase {
    int row;
    const char* typed;
    int32_t stored; // the row's value afterwards
    bool refused;
};

TEST_F(ParScreen, EntriesInTheWindowFormAreTestedAgainstTheLimits) {
    params_reset();
    const EntryCase cases[] = {
        {13, "340\r", 0x340, false}, // hexadecimal rows
        {13, "0A0\r", kept, true},   // A0h is below the row's minimum
        {12, "16\r", kept, true},    // 16h = 22, beyond 9
        {12, "7\r", 7, false},
        // Beyond 16 bits a hexadecimal entry is refused, not cut to its low bits.
        {13, "10340\r", kept, true},
        {20, "10220\r", kept, true},
        {12, "10005\r", kept, true},
        {13, "100000340\r", kept, true},
        {13, "0FFFF\r", kept, true}, // -1 as 16 bits
        {13, "2fff\r", 0x2fff, false},
        {22, "5\r", kept, true}, // below the minimum of 10
        {22, "12x", 12, false},
        {30, "2\r", kept, true}, // an object-type row takes 0 or 1
        {30, "1\r", 1, false},   // and 1 enables it
        {49, "1\r", kept, true}, // the end row never changes
        {1, "-0\r", 0, false},
        {1, "99999999999\r", kept, true},
        // Beyond 32 bits a number is refused, not wrapped into the row's range.
        {1, "4294967299\r", kept, true},
        {0, "4294967298\r", kept, true},
        {0, "2147483647\r", 2147483647, false},
        {10, "-2000\r", -2000, false},
        {10, "-4294969296\r", kept, true},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.typed);
        restart();
        for (int i = 0; i < c.row; ++i)
            pc.ext(pc::scan::down);
        pc.keys(c.typed);
        int16_t r = -9;
        int32_t after = 0, before = 0;
        run_body([&] {
            before = param_table[c.row].value;
            r = new_par(1, 3, 0, param_table, par_end_row, type_row, "tavro.par");
            after = param_table[c.row].value;
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(after, c.stored == kept ? before : c.stored);
        EXPECT_EQ(shown("Out of range!"), c.refused);
    }
}

TEST_F(ParScreen, ALetterAloneStartsNoEntryAndASignAloneIsABadEntry) {
    pc.keys("x-\r");
    EXPECT_EQ(main_form(), 1);
    EXPECT_TRUE(shown("Bad entry!"));
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(ParScreen, TheInlineFormStaysUntilEnterButABadEntryEndsIt) {
    pc.keys("200\r"); // row 0, velocity: out of range, stays
    pc.ext(pc::scan::down);
    pc.keys("40\r"); // row 1, note length
    pc.key('\r');
    EXPECT_EQ(inline_form(), 0);
    EXPECT_TRUE(shown(" Value    [Enter] => Change"));
    EXPECT_FALSE(shown("Change and Test"));
    EXPECT_TRUE(shown(" [Ctrl]+[F]       => Update Parameter File tavrop.par"));

    restart();
    pc.keys("+\r");
    pc.keys("\r");
    EXPECT_EQ(inline_form(), 1);
    EXPECT_EQ(pc.keys_left(), 1);
}

TEST_F(ParScreen, CtrlFWritesThePlayTableToTavropParOnlyOnY) {
    struct Case {
        const char* answer;
        bool blocked; // a folder of the file's name: the write fails
        bool written;
        const char* message;
    };
    const Case cases[] = {
        {"n", false, false, nullptr},
        {"y", false, true, "FILE WRITTEN !"},
        {"y ", true, false, "Error updating  tavrop.par, Check file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        restart();
        std::filesystem::remove_all(pc.host_path("tavrop.par"));
        if (c.blocked) std::filesystem::create_directory(pc.host_path("tavrop.par"));
        pc.ext(pc::scan::down);
        pc.keys("40\r\x06"); // row 1, the note length, then Ctrl+F
        pc.keys(c.answer);
        pc.key(27);
        EXPECT_EQ(inline_form(), 0);
        EXPECT_TRUE(shown("Update tavrop.par File? [N/Y]"));
        // The whole screen is drawn again after the question.
        EXPECT_EQ(showings("====== PARAMETER CHANGE ======"), 2);
        EXPECT_EQ(pc.keys_left(), 0);
        std::string file = c.blocked ? "" : pc.read_file("tavrop.par");
        EXPECT_EQ(!file.empty(), c.written);
        if (c.written) {
            size_t row1 = file.find("\r\n") + 2;
            EXPECT_EQ(file.substr(row1, 3), "40 ");
        }
        if (c.message) {
            EXPECT_TRUE(shown(c.message));
        }
    }
}

TEST_F(ParScreen, EachTableKeepsItsOwnRow) {
    int16_t main_row = -1, play_row = -1, main_again = -1;
    for (int i = 0; i < 7; ++i)
        pc.ext(pc::scan::down);
    pc.key(27);             // main table left on row 7
    pc.ext(pc::scan::down); // play table: row 1
    pc.key(27);
    pc.key(27); // main table again
    run_body([&] {
        parscreen_reset();
        new_par(1, 3, 0, param_table, par_end_row, type_row, "tavro.par");
        main_row = par_cursor;
        new_par(-1, 0, 0, play_table, play_end_row, play_end_row + 1, "tavrop.par");
        play_row = par_cursor;
        new_par(1, 3, 0, param_table, par_end_row, type_row, "tavro.par");
        main_again = par_cursor;
    });
    EXPECT_EQ(main_row, 7);
    EXPECT_EQ(play_row, 1);
    EXPECT_EQ(main_again, 7);
}

} // namespace
