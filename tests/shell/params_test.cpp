// Parameter files: the default files as file_update writes them from the
// built-in tables, get_parm over malformed files with its messages, and a
// rewrite that fails leaving the old file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/msgtime.h"
#include "shell/params.h"

namespace {

using Lines = std::vector<std::string>;

// Cuts at CR LF only. A last piece without a line end is kept, and a final CR LF adds no empty
// line: "a\r\nb" and "a\r\nb\r\n" both give two lines.
Lines split_lines(const std::string& s) {
    Lines out;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(s.substr(at));
            break;
        }
        out.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Ends every line, the last one included, with CR LF. It restores exactly what split_lines took
// apart only if the text ended with CR LF.
std::string join_lines(const Lines& v) {
    std::string s;
    for (const auto& l : v)
        s += l + "\r\n";
    return s;
}

// Leaves the text field out on purpose: the texts in a file may differ without changing a setting.
bool same_values(const param_rec* a, const param_rec* b, int rows) {
    for (int i = 0; i < rows; i++)
        if (a[i].value != b[i].value || a[i].min != b[i].min || a[i].max != b[i].max) return false;
    return true;
}

// Room for a byte copy of both global tables, which the tests change in place.
struct Saved {
    param_rec main[param_rows];
    param_rec play[play_rows];
};

class ParamsTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;
    Saved built_in;

    // The tables are global and outlive a test, so params_reset must come before the copies are
    // made. Otherwise built_in would hold what an earlier test left behind.
    void SetUp() override {
        pc.reset();
        alloc_log_reset();
        msgtime_reset();
        params_reset();
        install_handler();
        std::memcpy(built_in.main, param_table, sizeof param_table);
        std::memcpy(built_in.play, play_table, sizeof play_table);
        pc::con_window(1, 1, 80, 25);
        pc::con_clrscr();
    }

    std::string file(const char* name) {
        std::string s = pc.read_file(name);
        return s;
    }

    // Runs file_update as the program on the main table. 0 means it ended without an error, which
    // includes the user declining to write; -2 means the old file was kept.
    int16_t write_main() {
        int16_t rc = -99;
        pc.run([&] { rc = file_update(param_table, par_end_row, type_row, "tavro.par"); });
        return rc;
    }

    // The default tavro.par, as file_update writes it.
    Lines default_main() {
        // Writes whatever param_table holds at this moment, so a test that wants the true defaults
        // must call this before it changes the table.
        EXPECT_EQ(write_main(), 0);
        Lines l = split_lines(file("tavro.par"));
        // Removes the messages of the write, so that later checks of the screen see only what the
        // test itself caused.
        pc::con_clrscr();
        return l;
    }

    // If no message appears the queued key stays unread, and several tests use keys_left() to tell
    // whether get_parm waited.
    void read_main() {
        pc.keys("x"); // for a message's key wait
        pc.run([] { get_parm("tavro.par", par_terminator, param_table); });
    }
};

TEST_F(ParamsTest, DefaultMainFileLayout) {
    EXPECT_EQ(write_main(), 0);
    EXPECT_TRUE(pc.screen_has("FILE WRITTEN !")) << pc.screen();
    Lines l = split_lines(file("tavro.par"));
    ASSERT_EQ(l.size(), 51u); // 24 numeric lines, the extra line, 26 type lines
    EXPECT_EQ(l[0], "1347567949 0__Mode_0=MIDI_OFF,_1=Get_RAM,_2=Get_ROM+RAM ");
    EXPECT_EQ(l[12], "0          12_MIDI_0=MPU_1=C1_2=KEY_3=PCMF_4=MPU/UART   ");
    EXPECT_EQ(l[13], "              5=SB1,_6=SB2,_7=SBASP16,_8=Media_Vision___");
    // The text of row 12 takes two lines in the main file. From here on a row stands one line
    // further down than its number: row 13 is l[14].
    EXPECT_EQ(l[14], "330        13_MIDI_Loc(HEX)_(normMPU=$330,SndBlstr=$330)");
    EXPECT_EQ(l[21], "220        20_Snd_Blstr_Loc__(HEX)_ie_$220,$240...");
    EXPECT_EQ(l[23], "10         22_Midi_Timeout_(10=1.0_sec)           ");
    EXPECT_EQ(l[24], "0          List_Terminator                        ");
    // Type lines put value, min and max into the same 11 columns that the single number fills in
    // the lines above.
    EXPECT_EQ(l[25], "1 66 0     Master_Table__________(set_1_to_enable)");
    EXPECT_EQ(l[50], "0 0  0     End_of_List__(DO_NOT_CHANGE)           ");
    // Checked on the raw text because split_lines gives 51 lines with or without the last CR LF.
    EXPECT_EQ(file("tavro.par").substr(file("tavro.par").size() - 2), "\r\n");
}

TEST_F(ParamsTest, DefaultFilesReadBackAsWritten) {
    default_main();
    int16_t rc = -99;
    pc.run([&] { rc = file_update(play_table, play_end_row, play_rows, "tavrop.par"); });
    EXPECT_EQ(rc, 0);
    Lines play = split_lines(file("tavrop.par"));
    // The play file has no extra line, so its line numbers and row numbers agree.
    ASSERT_EQ(play.size(), 19u);
    EXPECT_EQ(play[0], "70         Note_Velocity______(1_->_127)        ");
    EXPECT_EQ(play[9], "8191       `RtShift'_On__(AT_0->127)(PB_+-_8191)");
    // Numeric rows give only their value; type rows all three numbers.
    for (int i = 0; i < param_rows; i++) {
        // Overwrites what the file should bring back, so that a row get_parm skipped would still
        // show 4444 and fail the comparison.
        param_table[i].value = 4444;
        // Only type rows have their min and max in the file. In the rows before them these fields
        // are limits that no file supplies, so spoiling them would break the reading.
        if (i >= type_row) param_table[i].min = param_table[i].max = 4444;
    }
    for (auto& r : play_table)
        r.value = 4444;
    read_main();
    pc.run([] { get_parm("tavrop.par", play_end_row, play_table); });
    EXPECT_TRUE(same_values(param_table, built_in.main, param_rows));
    EXPECT_TRUE(same_values(play_table, built_in.play, play_rows));
    EXPECT_FALSE(pc.screen_has("Defaults Will Be Used")) << pc.screen();
    // The single "x" queued by read_main is still there, so neither file caused a message that
    // waits.
    EXPECT_EQ(pc.keys_left(), 1);
}

TEST_F(ParamsTest, BuiltInDefaultsLieInsideTheirRanges) {
    // Stops before the type rows, where min and max are not limits but data: "1 66 0" stores 1, 66
    // and 0 and would fail a range test.
    for (int i = 0; i < type_row; i++) {
        EXPECT_GE(param_table[i].value, param_table[i].min) << "row " << i;
        EXPECT_LE(param_table[i].value, param_table[i].max) << "row " << i;
    }
    EXPECT_EQ(param_table[par_midi_timeout].value, 10);
}

TEST_F(ParamsTest, MissingFileKeepsDefaults) {
    // A value that is not the built-in one shows that the "defaults" of the message are whatever
    // the table held before the call; get_parm does not reset it.
    for (auto& r : param_table)
        r.value = 123;
    std::memcpy(built_in.main, param_table, sizeof param_table);
    read_main();
    EXPECT_TRUE(pc.screen_has("No Setup file ->  tavro.par       ")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("Defaults Will Be Used!! [Any Key]")) << pc.screen();
    // The message took the queued key, so it did wait.
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_TRUE(same_values(param_table, built_in.main, param_rows));
}

TEST_F(ParamsTest, DriveProblemKeepsDefaults) {
    default_main();
    pc::inject_file_error("TAVRO.PAR", EIO, 1000);
    // The file just written holds 1 in this row. Finding 6 afterwards shows that nothing was read
    // over the table.
    param_table[1].value = 6;
    read_main();
    pc::inject_file_error(nullptr, 0, -1);
    EXPECT_TRUE(pc.screen_has("Drive problem, file   tavro.par")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("Defaults Will Be Used!! [Any Key]")) << pc.screen();
    EXPECT_EQ(param_table[1].value, 6);
}

// A malformed tavro.par: the default file changed line by line.
struct BadFileCase {
    const char* name;
    std::function<void(Lines&)> change;
    const char* message; // "" when the file reads without one
    std::function<void(const param_rec* t, const param_rec* def)> check;
};

class BadFileTest : public ParamsTest, public ::testing::WithParamInterface<BadFileCase> {};

// Reading stores row by row. When a line is refused, the rows before it keep what the file gave
// and the rows after it keep their former values, which is what most checks compare.
TEST_P(BadFileTest, MessageAndWhatWasRead) {
    const BadFileCase& c = GetParam();
    Lines l = default_main();
    c.change(l);
    pc.write_file("tavro.par", join_lines(l));
    read_main();
    if (*c.message == '\0') {
        EXPECT_FALSE(pc.screen_has("Defaults Will Be Used")) << pc.screen();
    } else {
        EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
        EXPECT_TRUE(pc.screen_has("Defaults Will Be Used!! [Any Key]")) << pc.screen();
    }
    c.check(param_table, built_in.main);
}

// Line index of a row in the main file (the extra line follows row 12).
int line_of(int row) {
    return row <= 12 ? row : row + 1;
}

void set_line(Lines& l, int row, const std::string& text) {
    l[line_of(row)] = text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFileCase{"TerminatorNotZero",
                    [](Lines& l) {
                        set_line(l, 1, "5 x");
                        // The terminator row must hold 0. Its 5 is stored before it is found
                        // wrong, so the check sees the 5 in the table together with the message.
                        set_line(l, 23, "5 List_Terminator");
                        set_line(l, 25, "1 68 6 LFO_Shape");
                    },
                    "File format error (SP), file   tavro.par",
                    [](const param_rec* t, const param_rec* d) {
                        EXPECT_EQ(t[1].value, 5);
                        EXPECT_EQ(t[23].value, 5);
                        EXPECT_EQ(t[25].value, d[25].value);
                    }},
        BadFileCase{"EndsAfterRowTen",
                    [](Lines& l) {
                        set_line(l, 10, "20 timing");
                        l.resize(11);
                    },
                    "File format error (SP), file   tavro.par",
                    [](const param_rec* t, const param_rec* d) {
                        EXPECT_EQ(t[10].value, 20);
                        EXPECT_EQ(t[11].value, d[11].value);
                        EXPECT_EQ(t[22].value, d[22].value);
                    }},
        BadFileCase{"TypeLineShort", [](Lines& l) { set_line(l, 24, "0 67 Master_Table"); },
                    "File format error (OT), file    tavro.par",
                    [](const param_rec* t, const param_rec* d) {
                        // The numbers of a short line are stored as far as they go: 0 and 67
                        // arrive, the text stands where the third number should be, and max keeps
                        // its former value.
                        EXPECT_EQ(t[24].value, 0);
                        EXPECT_EQ(t[24].min, 67);
                        EXPECT_EQ(t[24].max, d[24].max);
                        EXPECT_EQ(t[25].min, d[25].min);
                    }},
        BadFileCase{"OneSixtySix", [](Lines& l) { set_line(l, 25, "1 66"); },
                    "File format error (OT), file    tavro.par",
                    [](const param_rec* t, const param_rec*) {
                        // Here the third number and the text are both missing. The two numbers
                        // that are present are stored all the same.
                        EXPECT_EQ(t[25].value, 1);
                        EXPECT_EQ(t[25].min, 66);
                    }},
        BadFileCase{"HexadecimalPort", [](Lines& l) { set_line(l, 13, "220 port"); }, "",
                    [](const param_rec* t, const param_rec*) { EXPECT_EQ(t[13].value, 0x220); }},
        // As "%lx" reads them; the rows after keep their places.
        BadFileCase{"HexadecimalWithPrefix",
                    [](Lines& l) {
                        // Both port rows are read as hexadecimal, with or without a prefix. The
                        // rows after them are checked too, because a prefix only half consumed
                        // would shift everything that follows.
                        set_line(l, 13, "0x330 port");
                        set_line(l, 20, "0X240 port");
                    },
                    "",
                    [](const param_rec* t, const param_rec* d) {
                        EXPECT_EQ(t[13].value, 0x330);
                        EXPECT_EQ(t[14].value, d[14].value);
                        EXPECT_EQ(t[20].value, 0x240);
                        EXPECT_EQ(t[21].value, d[21].value);
                    }},
        BadFileCase{"OtherTexts",
                    [](Lines& l) {
                        // Trailing padding must go first. Otherwise the last blank found in the
                        // next loop would lie in the padding, and the "X" would be added after the
                        // text instead of replacing it.
                        for (auto& s : l)
                            s = s.substr(0, s.find_last_not_of(' ') + 1);
                        for (auto& s : l)
                            s = s.substr(0, s.rfind(' ') + 1) + "X";
                    },
                    "",
                    [](const param_rec* t, const param_rec* d) {
                        EXPECT_TRUE(same_values(t, d, param_rows));
                    }},
        BadFileCase{"RowsAfterTheEndRowIgnored",
                    [](Lines& l) {
                        // A type row whose numbers are all 0 ends the table, so the line put after
                        // it must not reach row 31.
                        set_line(l, 30, "0 0 0 End");
                        set_line(l, 31, "1 99 9 More");
                    },
                    "",
                    [](const param_rec* t, const param_rec* d) {
                        EXPECT_EQ(t[30].min, 0);
                        EXPECT_EQ(t[31].min, d[31].min);
                    }},
        BadFileCase{"LongWordForTheExtraLine", [](Lines& l) { l[13] = std::string(5000, 'w'); }, "",
                    [](const param_rec* t, const param_rec* d) {
                        // The extra line carries no setting. Even a word of 5000 characters there
                        // must be skipped whole, or its remainder would be taken for row 13.
                        EXPECT_TRUE(same_values(t, d, param_rows));
                    }},
        BadFileCase{
            "NotANumber", [](Lines& l) { set_line(l, 5, "abc text"); },
            "Data Error, file   tavro.par",
            [](const param_rec* t, const param_rec* d) { EXPECT_EQ(t[5].value, d[5].value); }},
        BadFileCase{"MoreTypeRowsThanTheTable",
                    [](Lines& l) {
                        // Row 49 is the end row, so this turns the end line into one more type
                        // row, and two lines follow it.
                        set_line(l, 49, "1 90 0 Extra");
                        l.push_back("1 93 0 Extra");
                        l.push_back("0 0 0 End");
                    },
                    "",
                    [](const param_rec* t, const param_rec*) {
                        // The extra rows are dropped without a message, and the end row stays zero
                        // so that the table is still terminated.
                        EXPECT_EQ(t[par_end_row].min, 0);
                        EXPECT_EQ(t[par_end_row].value, 0);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A setting outside its row's limits: the row's built-in value, named in one
// message after the file is read; the limits themselves are values of the row.
struct LimitCase {
    // The row in the table, which is also the number that the message shows after "Parm".
    int row;
    const char* written;
    int32_t read;
    const char* line; // of the message, or nullptr for none
};

// A row at its exact limit is accepted, as -2000 and 2fff show. Row 13 is read and reported in
// hexadecimal: "10340" is 0x10340, above 0x2fff, so the message gives limits and default in that
// base as well.
TEST_F(ParamsTest, SettingsOutsideTheirLimitsGiveWayToTheDefaults) {
    const LimitCase cases[] = {
        {10, "99999", 10, "  Parm 10 = 99999 (-2000 to 100) => 10"},
        {10, "-2000000000", 10, "  Parm 10 = -2000000000 (-2000 to 100) => 10"},
        {22, "0", 10, "  Parm 22 = 0 (10 to 999) => 10"},
        {22, "-5", 10, "  Parm 22 = -5 (10 to 999) => 10"},
        {1, "8", 1, "  Parm  1 = 8 (0 to 7) => 1"},
        {2, "16", 14, "  Parm  2 = 16 (0 to 15) => 14"},
        {3, "-1", 15, "  Parm  3 = -1 (0 to 15) => 15"},
        {13, "10340", 0x330, "  Parm 13 = 10340 (200 to 2fff) => 330"},
        {0, "-1", ram_marker, "  Parm  0 = -1 (0 to 2147483647) => 1347567949"},
        {10, "-2000", -2000, nullptr},
        {22, "999", 999, nullptr},
        {13, "2fff", 0x2fff, nullptr},
        {0, "0", 0, nullptr},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.written);
        // Needed in each round, since default_main writes the current table and an accepted value
        // such as -2000 would otherwise get into the next file.
        params_reset();
        pc::con_clrscr();
        Lines l = default_main();
        set_line(l, c.row, std::string(c.written) + " setting");
        pc.write_file("tavro.par", join_lines(l));
        // Counts the key that read_main is about to queue as well as those left from earlier
        // rounds. A round without a message leaves its key unread, so the number can grow.
        int waiting = pc.keys_left() + 1;
        read_main();
        EXPECT_EQ(param_table[c.row].value, c.read);
        EXPECT_FALSE(pc.screen_has("Defaults Will Be Used")) << pc.screen();
        if (c.line) {
            EXPECT_TRUE(pc.screen_has("Out of range in tavro.par, defaults used:")) << pc.screen();
            EXPECT_TRUE(pc.screen_has(c.line)) << pc.screen();
            EXPECT_EQ(pc.keys_left(), waiting - 1) << "the message waits for a key";
        } else {
            EXPECT_FALSE(pc.screen_has("Out of range")) << pc.screen();
            EXPECT_EQ(pc.keys_left(), waiting);
        }
    }
}

TEST_F(ParamsTest, OneMessageNamesEveryReplacedRowAndTheFileIsWrittenValid) {
    Lines l = default_main();
    set_line(l, 1, "9 back");
    set_line(l, 10, "99999 timing");
    set_line(l, 22, "0 timeout");
    set_line(l, 23, "7 List_Terminator"); // a format error, and no setting
    pc.write_file("tavro.par", join_lines(l));
    // Two messages wait here, the format error and then the list of replaced rows. This key and
    // the one from read_main serve them both.
    pc.keys("x"); // the format error's key
    read_main();
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_TRUE(pc.screen_has("File format error (SP)")) << pc.screen();
    // The second message must start three rows below the first, which shows that it follows and
    // does not overwrite it.
    EXPECT_EQ(pc.find_row("Out of range in tavro.par"), pc.find_row("File format error") + 3)
        << pc.screen();
    EXPECT_TRUE(pc.screen_has("  Parm  1 = 9 (0 to 7) => 1")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("  Parm 10 = 99999 (-2000 to 100) => 10")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("  Parm 22 = 0 (10 to 999) => 10")) << pc.screen();
    // The terminator's 7 is a format error and not a setting, so it is missing from the list and,
    // unlike the other three, is left in the table.
    EXPECT_FALSE(pc.screen_has("Parm 23")) << pc.screen();
    EXPECT_EQ(param_table[par_terminator].value, 7);
    // Put back by hand because the range check does not replace this row, and a file written with
    // 7 here would be refused again.
    param_table[par_terminator].value = 0;
    EXPECT_EQ(write_main(), 0);
    Lines after = split_lines(file("tavro.par"));
    EXPECT_EQ(after[line_of(1)].substr(0, 2), "1 ");
    EXPECT_EQ(after[line_of(10)].substr(0, 3), "10 ");
    EXPECT_EQ(after[line_of(22)].substr(0, 3), "10 ");
}

TEST_F(ParamsTest, PlayFileSettingsAreCheckedToo) {
    int16_t rc = -99;
    pc.run([&] { rc = file_update(play_table, play_end_row, play_rows, "tavrop.par"); });
    ASSERT_EQ(rc, 0);
    Lines l = split_lines(file("tavrop.par"));
    // Without an extra line in this file the row constants serve directly as line numbers, and
    // line_of is not needed.
    l[play_velocity] = "0 velocity";
    l[play_channel] = "17 channel";
    pc.write_file("tavrop.par", join_lines(l));
    pc::con_clrscr();
    pc.keys("x");
    pc.run([] { get_parm("tavrop.par", play_end_row, play_table); });
    EXPECT_EQ(play_table[play_velocity].value, 70);
    EXPECT_EQ(play_table[play_channel].value, 1);
    EXPECT_TRUE(pc.screen_has("Out of range in tavrop.par, defaults used:")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("  Parm  0 = 0 (1 to 127) => 70")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("  Parm 11 = 17 (1 to 16) => 1")) << pc.screen();
}

// Whatever the name, a table takes no more rows than it has: the play table
// has none after its end row.
TEST_F(ParamsTest, PlayTableFromAMainFileTakesNoTypeRows) {
    // Builds text in the shape of a main file for the play table: values 40, 41 and so on, an
    // extra line after row 12, and 0 in the end row as terminator.
    std::string text;
    for (int i = 0; i <= play_end_row; i++) {
        text += std::to_string(i == play_end_row ? 0 : 40 + i) + " row\r\n";
        if (i == 12) text += "extra\r\n";
    }
    // Forty well-formed type lines, which a main table would accept. The play table must take none
    // of them.
    for (int i = 0; i < 40; i++)
        text += "1 66 7 Type\r\n";
    pc.write_file("tavro.par", text);
    pc.run([] { get_parm("tavro.par", play_end_row, play_table); });
    EXPECT_FALSE(pc.screen_has("Defaults Will Be Used")) << pc.screen();
    // 40 + 12. This row and the next one together show that the extra line was skipped and not
    // read as row 13.
    EXPECT_EQ(play_table[12].value, 52);
    EXPECT_EQ(play_table[13].value, 0x53); // row 13 of a main file is hexadecimal
    EXPECT_EQ(play_table[play_end_row].value, 0);
    EXPECT_EQ(play_table[play_end_row].min, 0);
    // Reading a file named like the main one must still fill only the table that was passed in.
    EXPECT_TRUE(same_values(param_table, built_in.main, param_rows));
}

TEST_F(ParamsTest, HexRowsWriteBackInHexadecimal) {
    Lines l = default_main();
    set_line(l, 13, "300 port");
    pc.write_file("tavro.par", join_lines(l));
    read_main();
    // "300" read as hexadecimal is 768. Writing it back in decimal would put "768" into the file,
    // and the next read would make that 0x768.
    EXPECT_EQ(param_table[par_midi_loc].value, 0x300);
    EXPECT_EQ(write_main(), 0);
    EXPECT_EQ(split_lines(file("tavro.par"))[14].substr(0, 11), "300        ");
}

TEST_F(ParamsTest, ValuesFillingTheirFieldsReadBackAsWritten) {
    // Written as a difference because 2147483648 does not fit an int and so cannot simply be
    // negated. Its 11 characters fill the whole number field, and a blank must still follow.
    param_table[par_mode].value = -2147483647 - 1;
    param_table[type_row].value = 10;
    // With 10 and 666 the three numbers need more room than the usual "1 66 0", so the padding
    // after them has to shrink.
    param_table[type_row].min = 666;
    param_table[type_row + 1].max = 123456;
    std::memcpy(built_in.main, param_table, sizeof param_table);
    EXPECT_EQ(write_main(), 0);
    Lines l = split_lines(file("tavro.par"));
    EXPECT_EQ(l[0].substr(0, 12), "-2147483648 ");
    EXPECT_EQ(l[25].substr(0, 12), "10 666 0    ");
    // Puts the built-in values back, so that the special numbers can only come from the file.
    params_reset();
    read_main();
    // Row 0's number reads back whole, and then gives way to its default.
    EXPECT_TRUE(pc.screen_has("  Parm  0 = -2147483648 (0 to 2147483647) => 1347567949"))
        << pc.screen();
    // The lowest 32-bit number is below row 0's limit of 0, so the default is expected there. The
    // odd type rows must come back unchanged, since no limits apply to them.
    built_in.main[par_mode].value = ram_marker;
    EXPECT_TRUE(same_values(param_table, built_in.main, param_rows));
    EXPECT_FALSE(pc.screen_has("Defaults Will Be Used")) << pc.screen();
}

TEST_F(ParamsTest, OtherTextsWriteBackAsTheBuiltInOnes) {
    std::string built = join_lines(default_main());
    Lines l = split_lines(built);
    for (auto& s : l)
        s = s.substr(0, s.find_first_of(' ')) + " Changed_text";
    pc.write_file("tavro.par", join_lines(l));
    read_main();
    EXPECT_EQ(write_main(), 0);
    // Compares the whole file and not just the numbers: the texts written come from the table, and
    // those in the file read before leave no trace.
    EXPECT_EQ(file("tavro.par"), built);
}

// A line beyond 80 characters with its CR LF is refused whole.
TEST_F(ParamsTest, RecordTooLongKeepsTheOldFile) {
    pc.write_file("tavro.par", "the old file\r\n");
    // Each of the three numbers takes 11 characters, so together with a full text the line goes
    // past the allowed length.
    param_table[type_row + 2].value = -2147483647;
    param_table[type_row + 2].min = -2147483647;
    param_table[type_row + 2].max = -2147483647;
    // Fills all but the last byte and leaves the terminator in place.
    std::memset(param_table[type_row + 2].text, 'T', param_text_size - 1);
    EXPECT_EQ(write_main(), -2);
    EXPECT_TRUE(pc.screen_has("ERROR.. Record too Long in tavro.par Parm 26")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("Old file kept")) << pc.screen();
    EXPECT_FALSE(pc.screen_has("FILE DESTROYED")) << pc.screen();
    EXPECT_FALSE(pc.screen_has("FILE WRITTEN !")) << pc.screen();
    // The old content is intact although the rows before the bad one would have fitted, so a
    // refused record must not leave a half-written file.
    EXPECT_EQ(file("tavro.par"), "the old file\r\n");
}

// A file that cannot be made: the old one is not touched, and says so.
TEST_F(ParamsTest, CannotCreateKeepsTheOldFile) {
    // A directory under the file's own name makes creating the file fail without an injected
    // error.
    std::filesystem::create_directory(pc.host_path("TAVRO.PAR"));
    EXPECT_EQ(write_main(), -2);
    EXPECT_TRUE(pc.screen_has("ERROR.. CAN NOT CREATE NEW tavro.par")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("Old file kept")) << pc.screen();
    EXPECT_FALSE(pc.screen_has("Restore Backup files")) << pc.screen();
    // The failed attempt must not remove or replace what already has this name.
    EXPECT_TRUE(std::filesystem::is_directory(pc.host_path("TAVRO.PAR")));
}

TEST_F(ParamsTest, RamzoneZeroAsksFirst) {
    pc.write_file("tavro.par", "old");
    // A 0 in the mode row switches midi off, so file_update asks before it writes such a file.
    param_table[par_mode].value = 0;
    pc.keys("n");
    // Declining also gives 0. The result alone does not tell whether the file was written; the
    // unchanged "old" does.
    EXPECT_EQ(write_main(), 0);
    EXPECT_TRUE(pc.screen_has("Ramzone = 0 (disable midi)")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("CONTINUE [N/Y]? ")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("NO ACTION TAKEN!")) << pc.screen();
    EXPECT_EQ(file("tavro.par"), "old");
    pc::con_clrscr();
    pc.keys("y");
    EXPECT_EQ(write_main(), 0);
    EXPECT_EQ(split_lines(file("tavro.par"))[0].substr(0, 2), "0 ");
}

// The same 0 in row 0 of the play table is an ordinary number there and is written without a
// question. It lies below that row's minimum of 1, but limits are applied on reading, not on
// writing.
TEST_F(ParamsTest, PlayFileNeverAsks) {
    play_table[0].value = 0;
    int16_t rc = -99;
    pc.run([&] { rc = file_update(play_table, play_end_row, play_rows, "tavrop.par"); });
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(pc.screen_has("Ramzone")) << pc.screen();
    EXPECT_EQ(split_lines(file("tavrop.par"))[0].substr(0, 2), "0 ");
}

struct FailCase {
    const char* name;
    // The errno value that the injected fault reports.
    int err;
    const char* message;
};

class FailingWriteTest : public ParamsTest, public ::testing::WithParamInterface<FailCase> {};

// Whatever the error, the caller gets -2, the old file is untouched and no success message
// appears. Only the message differs from case to case.
TEST_P(FailingWriteTest, OldFileStaysAndMinusTwo) {
    const FailCase& c = GetParam();
    pc.write_file("tavro.par", "the old file\r\n");
    pc::inject_file_error("TAVRO.PAR", c.err, 1000);
    EXPECT_EQ(write_main(), -2);
    pc::inject_file_error(nullptr, 0, -1);
    EXPECT_EQ(file("tavro.par"), "the old file\r\n");
    EXPECT_FALSE(pc.screen_has("FILE WRITTEN !")) << pc.screen();
    EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
}

// A full disk is reported as a failed write of this file, while a faulty drive and a read-only one
// give the message that names the drive.
INSTANTIATE_TEST_SUITE_P(Errors, FailingWriteTest,
                         ::testing::Values(FailCase{"DiskFull", ENOSPC,
                                                    "ERROR.. CAN NOT WRITE tavro.par"},
                                           FailCase{"DriveFault", EIO, "Disk error, drive C"},
                                           FailCase{"ReadOnly", EROFS, "Disk error, drive C"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
